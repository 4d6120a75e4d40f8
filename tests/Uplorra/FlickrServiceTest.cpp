/*
 * Runs whole FlickrService conversations against the local test server: checking a token, signing
 * in through the browser, uploading, and photoset calls. In many of them the reply to one request
 * starts the next, so the tests compare the order of methods the server saw with the reports the
 * delegate got, which are fewer than the requests. The token lives both in the shared FlickrAuth
 * and in the token store, and several tests follow it through the two. The tests write and delete
 * stored tokens, so they need the private secret session that the launcher provides.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

#include "FlickrError.h"
#include "FlickrKeys.h"
#include "FlickrRequest.h"
#include "FlickrService.h"
#include "FlickrServiceDelegate.h"
#include "FlickrTestServer.h"
#include "FlickrTokenStore.h"
#include "LogCapture.h"
#include "MD5Hash.h"

namespace {

using uplorratest::CannedReply;
using uplorratest::FlickrTestServer;

// These three replies make up a complete validation: the fixture sets them as defaults, and a test
// replaces just the ones it is about.
const QByteArray kCheckToken = FlickrTestServer::okReply(
    "<auth><token>TOK</token><perms>write</perms><user nsid=\"12037949754@N01\" username=\"Bees\" fullname=\"Cal H\" /></auth>");
// The remaining sets are given as a word and not a number, which is why the tests read the
// account's limits as strings.
const QByteArray kUploadStatus = FlickrTestServer::okReply(
    "<user id=\"12037949754@N01\" ispro=\"1\"><username>Bees</username><bandwidth maxkb=\"2097152\" usedkb=\"1024\" />"
    "<filesize maxkb=\"10240\" /><sets created=\"2\" remaining=\"lots\" /></user>");
// The second photoset has no title, to show that such an entry is kept and not dropped.
const QByteArray kPhotosets = FlickrTestServer::okReply(
    "<photosets cancreate=\"1\"><photoset id=\"5\" primary=\"2483\" photos=\"4\"><title>Test</title><description>foo</description></photoset>"
    "<photoset id=\"4\" primary=\"1234\" photos=\"3\"><description>no title</description></photoset></photosets>");

// Keeps every report in the list for its kind. Since reports() adds up all the lists, a total of
// one proves both that the expected report came and that no other kind came with it.
struct RecordingServiceDelegate : FlickrServiceDelegate {
    void flickrServiceDidReceiveAuthorizationChallenge(FlickrService*, const QUrl& address) override { challenges.append(address); }
    void flickrServiceDidValidateToken(FlickrService*, const QVariantMap& information) override { validations.append(information); }
    void flickrServiceDidUploadPhotoWithID(FlickrService*, const QString& photoID) override { uploads.append(photoID); }
    // The user info is stored as received, so a completion without any stays distinct from one
    // with an empty map.
    void flickrServiceDidCompleteMethod(FlickrService*, const QString& method, const std::optional<QVariantMap>& userInfo) override
    {
        completions.append({method, userInfo});
    }
    void flickrServiceDidFailWithError(FlickrService*, const FlickrError& error) override { failures.append(error); }
    qsizetype reports() const { return challenges.size() + validations.size() + uploads.size() + completions.size() + failures.size(); }

    QList<QUrl> challenges;
    QList<QVariantMap> validations;
    QStringList uploads;
    QList<QPair<QString, std::optional<QVariantMap>>> completions;
    QList<FlickrError> failures;
};

// The service gets a pointer to the delegate and the server's address, so it is declared last and
// destroyed first. The process ID in the store's name keeps runs that happen at the same time away
// from each other's tokens.
class FlickrServiceTest : public ::testing::Test {
protected:
    FlickrServiceTest()
        : m_server(QStringLiteral("s3cr3t")), m_auth(std::make_shared<FlickrAuth>(QStringLiteral("KEY"), QStringLiteral("s3cr3t"))),
          m_service(m_auth, m_server.baseAddress(), QUrl(QStringLiteral("https://auth.example.test")), &m_delegate,
                    std::make_unique<FlickrTokenStore>(QStringLiteral("OrvelleTest-%1").arg(QCoreApplication::applicationPid())))
    {
        m_service.flickrRequest().setTimeoutInterval(std::chrono::seconds(10));
        m_server.setReply(QStringLiteral("flickr.auth.checkToken"), kCheckToken);
        m_server.setReply(QStringLiteral("flickr.people.getUploadStatus"), kUploadStatus);
        m_server.setReply(QStringLiteral("flickr.photosets.getList"), kPhotosets);
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes to the store
    // outside the private session.
    void SetUp() override
    {
        // The token store must be the private one of the test launcher, never the user's own.
        if (qgetenv("ORVELLE_PRIVATE_SECRET_SESSION") != "1")
            GTEST_FAIL() << "run through tests/Uplorra/with-secret-service";
    }
    // Removes whatever token the test left, so the next one starts with an empty store. The
    // destructor also runs when SetUp has failed, so it has to repeat the check before deleting
    // anything.
    ~FlickrServiceTest() override
    {
        if (qgetenv("ORVELLE_PRIVATE_SECRET_SESSION") == "1")
            m_service.tokenStore()->deleteToken();
    }
    // Waits until the total of reports reaches count, including those from earlier steps of the
    // same test. The short pause afterwards is what gives the later checks for exactly one report
    // their meaning.
    bool waitForReports(qsizetype count = 1)
    {
        const bool reached = QTest::qWaitFor([&] { return m_delegate.reports() >= count; }, 10000);
        QTest::qWait(20);  // anything further would arrive now
        return reached;
    }
    // Gives an empty string both when no token is stored and when the store cannot be read; tests
    // that need to tell these apart call readToken themselves.
    QString storedToken()
    {
        QString token;
        return m_service.tokenStore()->readToken(&token) == FlickrTokenStore::ReadResult::Found ? token : QString();
    }
    // Checks every request received so far, not just the latest. It is true for an empty list, so
    // the tests compare the methods as well.
    bool allSigned() const
    {
        return std::all_of(m_server.requests().cbegin(), m_server.requests().cend(), [](const auto& r) { return r.signatureValid; });
    }

    FlickrTestServer m_server;
    std::shared_ptr<FlickrAuth> m_auth;
    RecordingServiceDelegate m_delegate;
    FlickrService m_service;
};

TEST_F(FlickrServiceTest, AStoredTokenIsCheckedAndTheAccountRead)
{
    // One call starts three requests: the token check, then the account's limits, then its
    // photosets. The delegate hears of it once, after the last reply.
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK")));
    ASSERT_TRUE(waitForReports());
    EXPECT_EQ(m_server.methods(), (QStringList{"flickr.auth.checkToken", "flickr.people.getUploadStatus", "flickr.photosets.getList"}));
    EXPECT_TRUE(allSigned());
    for (const auto& request : m_server.requests())
        EXPECT_EQ(request.parameters.value(QStringLiteral("auth_token")), QStringLiteral("TOK"));

    ASSERT_EQ(m_delegate.validations.size(), 1);
    EXPECT_EQ(m_delegate.reports(), 1);
    const QVariantMap& information = m_delegate.validations.first();
    EXPECT_EQ(information.value(kFlickrInfoUsername).toString(), QStringLiteral("Bees"));
    // The pro flag is turned into an integer, while the limits keep the text of the reply.
    EXPECT_EQ(information.value(kFlickrIsPro).typeId(), QMetaType::Int);
    EXPECT_EQ(information.value(kFlickrIsPro).toInt(), 1);
    EXPECT_EQ(information.value(kFlickrMaxKB).toString(), QStringLiteral("2097152"));
    EXPECT_EQ(information.value(kFlickrUsedKB).toString(), QStringLiteral("1024"));
    EXPECT_EQ(information.value(kFlickrSetsCreated).toString(), QStringLiteral("2"));
    EXPECT_EQ(information.value(kFlickrSetsRemaining).toString(), QStringLiteral("lots"));
    // Each photoset is reduced to its title and ID; the description and the photo count are not
    // passed on.
    const QVariantList photosets = information.value(kFlickrPhotosets).toList();
    ASSERT_EQ(photosets.size(), 2);
    EXPECT_EQ(photosets[0].toMap(), (QVariantMap{{kFlickrPhotosetTitle, QStringLiteral("Test")}, {kFlickrPhotosetID, QStringLiteral("5")}}));
    // A missing title becomes an empty string, and the reply's order is kept.
    EXPECT_EQ(photosets[1].toMap(), (QVariantMap{{kFlickrPhotosetTitle, QString()}, {kFlickrPhotosetID, QStringLiteral("4")}}));
    EXPECT_EQ(m_auth->nsid(), QStringLiteral("12037949754@N01"));
    EXPECT_EQ(m_service.userInfoDictionary(), information);
}

TEST_F(FlickrServiceTest, BrowserAuthorisationGetsAndStoresANewToken)
{
    // Starts with an empty store, so the token found there at the end must come from this sign-in.
    ASSERT_TRUE(m_service.tokenStore()->deleteToken());
    m_server.setReply(QStringLiteral("flickr.auth.getFrob"), FlickrTestServer::okReply("<frob>746563215463214621</frob>"));
    m_server.setReply(QStringLiteral("flickr.auth.getToken"),
                      FlickrTestServer::okReply("<auth><token>45-76598454353455</token><perms>write</perms>"
                                                "<user nsid=\"12037949754@N01\" username=\"Bees\" /></auth>"));
    testsupport::LogCapture log;
    // With an empty token there is nothing to check, so the service asks for a frob and hands the
    // delegate an address for the browser. It then stops until completeAuthorization() is called.
    ASSERT_TRUE(m_service.validateToken(QString()));
    ASSERT_TRUE(waitForReports());
    ASSERT_EQ(m_delegate.challenges.size(), 1);
    const QUrl challenge = m_delegate.challenges.first();
    EXPECT_EQ(challenge.toString(QUrl::RemoveQuery), QStringLiteral("https://auth.example.test/services/auth/"));
    // The signed text has the names in sorted order, with frob before perms, while the address
    // lists perms first. The order in the address does not affect the signature.
    const QString signature = md5HexHash(QStringLiteral("s3cr3tapi_keyKEYfrob746563215463214621permswrite"));
    EXPECT_EQ(challenge.query(QUrl::FullyEncoded), QStringLiteral("api_key=KEY&perms=write&frob=746563215463214621&api_sig=") + signature);
    EXPECT_FALSE(m_server.requests().first().parameters.contains(QStringLiteral("auth_token")));

    // Stands for the user coming back from the browser: the frob is now exchanged for a token.
    ASSERT_TRUE(m_service.completeAuthorization());
    ASSERT_TRUE(waitForReports(2));
    // No checkToken call follows getToken, because the new token's reply already holds the user.
    EXPECT_EQ(m_server.methods(),
              (QStringList{"flickr.auth.getFrob", "flickr.auth.getToken", "flickr.people.getUploadStatus", "flickr.photosets.getList"}));
    const auto& getToken = m_server.requests()[1];
    EXPECT_EQ(getToken.parameters.value(QStringLiteral("frob")), QStringLiteral("746563215463214621"));
    EXPECT_FALSE(getToken.parameters.contains(QStringLiteral("auth_token")));
    // The calls after getToken have to use the new token at once.
    EXPECT_EQ(m_server.requests()[2].parameters.value(QStringLiteral("auth_token")), QStringLiteral("45-76598454353455"));
    EXPECT_TRUE(allSigned());
    ASSERT_EQ(m_delegate.validations.size(), 1);
    EXPECT_EQ(m_auth->authToken(), QStringLiteral("45-76598454353455"));
    EXPECT_EQ(storedToken(), QStringLiteral("45-76598454353455"));
    // The token and the frob both passed through the replies, and neither may show up in the log.
    EXPECT_FALSE(log.captured().join(QString()).contains(QStringLiteral("45-76598454353455")));
    EXPECT_FALSE(log.captured().join(QString()).contains(QStringLiteral("746563215463214621")));
}

TEST_F(FlickrServiceTest, ARejectedTokenEndsTheConversationAndLeavesTheStore)
{
    ASSERT_TRUE(m_service.tokenStore()->writeToken(QStringLiteral("OLD-TOKEN")));
    // Copies the token from the store into the shared FlickrAuth; it makes no check with the
    // service.
    ASSERT_TRUE(m_service.restoreStoredToken());
    EXPECT_EQ(m_auth->authToken(), QStringLiteral("OLD-TOKEN"));
    m_server.setReply(QStringLiteral("flickr.auth.checkToken"), FlickrTestServer::errorReply(98, "Invalid auth token"));
    ASSERT_TRUE(m_service.validateToken(m_auth->authToken()));
    ASSERT_TRUE(waitForReports());
    ASSERT_EQ(m_delegate.failures.size(), 1);
    EXPECT_EQ(m_delegate.reports(), 1);
    EXPECT_TRUE(m_delegate.failures.first().isServiceError(98));
    // The rejection ends the chain, so the account and the photosets are not asked for.
    EXPECT_EQ(m_server.methods(), QStringList{"flickr.auth.checkToken"});
    // Error 98 clears both copies, the one in memory and the stored one. If the stored one stayed,
    // the next start would try the rejected token again.
    EXPECT_FALSE(m_auth->hasAuthToken());
    EXPECT_EQ(m_service.tokenStore()->readToken(nullptr), FlickrTokenStore::ReadResult::NotFound);
}

// The export plug-in reads the token on the main thread (its sign-in, the export's start) and uploads
// on an export thread: a token the service rejects there leaves the store, every later upload is
// still tried and reported, and both threads carry on.
TEST_F(FlickrServiceTest, ATokenRejectedOnAnUploadThreadLeavesTheStoreAndTheUploadsGoOn)
{
    ASSERT_TRUE(m_service.tokenStore()->writeToken(QStringLiteral("OLD-TOKEN")));
    ASSERT_TRUE(m_service.restoreStoredToken());
    m_server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::errorReply(98, "Invalid auth token"));
    // A plain int is enough: the upload thread alone changes it, and the test reads it after that
    // thread has finished.
    int started = 0;
    std::unique_ptr<QThread> uploads(QThread::create([&] {
        for (int i = 0; i < 3; ++i)
            started += m_service.uploadPhotoWithFilename(QStringLiteral("a.jpg"), QByteArray("\xff\xd8\xff", 3), {}) ? 1 : 0;
    }));
    uploads->start();
    // The main thread runs its event loop meanwhile, as the host's does during an export.
    ASSERT_TRUE(QTest::qWaitFor([&] { return uploads->isFinished(); }, 20000));
    // All three count as started, since the result tells whether an upload was begun and not
    // whether the service accepted it.
    EXPECT_EQ(started, 3);
    ASSERT_EQ(m_delegate.failures.size(), 3);
    EXPECT_TRUE(m_delegate.failures.first().isServiceError(98));
    EXPECT_EQ(m_delegate.reports(), 3);
    ASSERT_EQ(m_server.methods(), (QStringList{"flickr.upload", "flickr.upload", "flickr.upload"}));
    EXPECT_EQ(m_server.requests().first().parameters.value(QStringLiteral("auth_token")), QStringLiteral("OLD-TOKEN"));
    // The first rejection has removed the token from memory, so by the third upload there is none
    // to send. The call is still made and reported.
    EXPECT_FALSE(m_server.requests().last().parameters.contains(QStringLiteral("auth_token")));
    EXPECT_FALSE(m_auth->hasAuthToken());
    // The next sign-in starts afresh: no token is left to try.
    QTest::qWait(50);
    EXPECT_EQ(m_service.tokenStore()->readToken(nullptr), FlickrTokenStore::ReadResult::NotFound);
    // The store has to go on working on the main thread after a rejection that came up on another
    // one.
    EXPECT_TRUE(m_service.tokenStore()->writeToken(QStringLiteral("NEW-TOKEN")));
    EXPECT_EQ(storedToken(), QStringLiteral("NEW-TOKEN"));
}

TEST_F(FlickrServiceTest, OtherFailuresKeepTheTokenAndStopLaterSteps)
{
    ASSERT_TRUE(m_service.tokenStore()->writeToken(QStringLiteral("TOK")));
    // Error 105 says nothing about the token, unlike 98, so neither copy of the token may be
    // dropped.
    m_server.setReply(QStringLiteral("flickr.people.getUploadStatus"), FlickrTestServer::errorReply(105, "Service currently unavailable"));
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK")));
    ASSERT_TRUE(waitForReports());
    ASSERT_EQ(m_delegate.failures.size(), 1);
    EXPECT_EQ(m_delegate.reports(), 1);
    EXPECT_TRUE(m_delegate.failures.first().isServiceError(105));
    // The photosets are not asked for once the account step has failed.
    EXPECT_EQ(m_server.methods(), (QStringList{"flickr.auth.checkToken", "flickr.people.getUploadStatus"}));
    EXPECT_EQ(m_auth->authToken(), QStringLiteral("TOK"));
    EXPECT_EQ(storedToken(), QStringLiteral("TOK"));
}

TEST_F(FlickrServiceTest, SigningOutForgetsTheTokenEverywhere)
{
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK")));
    ASSERT_TRUE(waitForReports());
    // Writes the token held in memory to the store, so that signing out has something to remove in
    // both places.
    ASSERT_TRUE(m_service.storeToken());
    EXPECT_EQ(storedToken(), QStringLiteral("TOK"));
    // Has to clear four things: the token in memory, the user's ID, the collected account
    // information and the stored token.
    m_service.signOut();
    EXPECT_FALSE(m_auth->hasAuthToken());
    EXPECT_TRUE(m_auth->nsid().isEmpty());
    EXPECT_TRUE(m_service.userInfoDictionary().isEmpty());
    EXPECT_EQ(m_service.tokenStore()->readToken(nullptr), FlickrTokenStore::ReadResult::NotFound);
    // Storing with no token removes the item rather than writing an empty one.
    ASSERT_TRUE(m_service.storeToken());
    EXPECT_EQ(m_service.tokenStore()->readToken(nullptr), FlickrTokenStore::ReadResult::NotFound);
}

TEST_F(FlickrServiceTest, AnAccountWithoutPhotosetsIsStillValidated)
{
    m_server.setReply(QStringLiteral("flickr.photosets.getList"), FlickrTestServer::okReply("<photosets cancreate=\"1\" />"));
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK")));
    ASSERT_TRUE(waitForReports());
    ASSERT_EQ(m_delegate.validations.size(), 1);
    // The entry must be there with an empty list; a missing entry would look as if the photosets
    // had never been read.
    ASSERT_TRUE(m_delegate.validations.first().contains(kFlickrPhotosets));
    EXPECT_TRUE(m_delegate.validations.first().value(kFlickrPhotosets).toList().isEmpty());
}

// The account information is added to and not rebuilt. The second replies leave out usedkb and the
// sets, so 1024 and lots stay from the first account, while the name, the pro flag and maxkb are
// replaced.
TEST_F(FlickrServiceTest, ASecondValidationOverwritesOnlyWhatItsRepliesHold)
{
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK")));
    ASSERT_TRUE(waitForReports());
    m_server.setReply(QStringLiteral("flickr.auth.checkToken"),
                      FlickrTestServer::okReply("<auth><token>TOK2</token><user nsid=\"99@N01\" username=\"Wasps\" /></auth>"));
    m_server.setReply(QStringLiteral("flickr.people.getUploadStatus"),
                      FlickrTestServer::okReply("<user ispro=\"0\"><bandwidth maxkb=\"4096\" /></user>"));
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK2")));
    ASSERT_TRUE(waitForReports(2));
    const QVariantMap& second = m_delegate.validations.last();
    EXPECT_EQ(second.value(kFlickrInfoUsername).toString(), QStringLiteral("Wasps"));
    EXPECT_EQ(second.value(kFlickrIsPro).toInt(), 0);
    EXPECT_EQ(second.value(kFlickrMaxKB).toString(), QStringLiteral("4096"));
    EXPECT_EQ(second.value(kFlickrUsedKB).toString(), QStringLiteral("1024")) << "kept from the first validation";
    EXPECT_EQ(second.value(kFlickrSetsRemaining).toString(), QStringLiteral("lots"));
    // The second account reply has no user ID, so this value can come from nowhere but the
    // checkToken reply.
    EXPECT_EQ(m_auth->nsid(), QStringLiteral("99@N01"));
}

// Once the photo is up, the upload counts as a success, whatever happens to the photoset step. A
// refusal or a time-out there must not be reported as a failure, since the photo has already been
// stored under its ID.
TEST_F(FlickrServiceTest, UploadsReportOnceWithThePhotoID)
{
    const struct {
        const char* name;
        const char* photoset;
        CannedReply addPhotoReply;
        QStringList methods;
    } cases[] = {
        {"without a photoset", "", CannedReply(200, ""), {"flickr.upload"}},
        {"with a photoset", "72157", CannedReply(200, FlickrTestServer::okReply("")), {"flickr.upload", "flickr.photosets.addPhoto"}},
        {"with a photoset the service refuses", "72157", CannedReply(200, FlickrTestServer::errorReply(1, "Photoset not found")),
         {"flickr.upload", "flickr.photosets.addPhoto"}},
        {"with a photoset step that times out", "72157", CannedReply(200, "", false), {"flickr.upload", "flickr.photosets.addPhoto"}},
    };
    m_server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::okReply("<photoid>1234</photoid>"));
    // Kept short because the last case waits for an answer that never comes and has to run out.
    m_service.flickrRequest().setTimeoutInterval(std::chrono::milliseconds(300));
    m_auth->setAuthToken(QStringLiteral("TOK"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new value empties the lists in place; the service goes on using the same
        // delegate object.
        m_delegate = RecordingServiceDelegate();
        // The server's record grows from case to case, so this offset picks out the calls of the
        // current one.
        const qsizetype before = m_server.requests().size();
        m_server.setReply(QStringLiteral("flickr.photosets.addPhoto"), c.addPhotoReply);
        testsupport::LogCapture log;
        ASSERT_TRUE(m_service.uploadPhotoWithFilename(QStringLiteral("a.jpg"), QByteArray("\xff\xd8\xff", 3), {}, QString::fromLatin1(c.photoset)));
        // The upload call returns only after the outcome was reported.
        EXPECT_EQ(m_delegate.uploads, QStringList{QStringLiteral("1234")});
        EXPECT_EQ(m_delegate.reports(), 1);
        // The service must be ready for the next photo as soon as the call returns, even after the
        // photoset step failed.
        EXPECT_FALSE(m_service.isUploadingPhoto());
        EXPECT_EQ(m_server.methods().mid(before), c.methods);
        // Two methods mean that a photoset was given, so the second request must link the new
        // photo's ID to it.
        if (c.methods.size() == 2) {
            const auto& addPhoto = m_server.requests().last();
            EXPECT_EQ(addPhoto.verb, "POST");
            EXPECT_EQ(addPhoto.parameters.value(QStringLiteral("photo_id")), QStringLiteral("1234"));
            EXPECT_EQ(addPhoto.parameters.value(QStringLiteral("photoset_id")), QStringLiteral("72157"));
            EXPECT_TRUE(addPhoto.signatureValid);
            EXPECT_EQ(log.captured().first(), QStringLiteral("Add photo 1234 to photoset: 72157"));
        }
        // A late second report, for instance from the photoset step, would arrive in this time.
        QTest::qWait(20);
        EXPECT_EQ(m_delegate.reports(), 1);
    }
}

// A photo that never got an ID ends in one failure and no further step. A reply with stat ok but
// without a photo ID counts as such a failure too.
TEST_F(FlickrServiceTest, AFailedUploadIsReportedOnce)
{
    const struct {
        const char* name;
        CannedReply reply;
    } cases[] = {
        {"a service error", CannedReply(200, FlickrTestServer::errorReply(5, "Filetype was not recognised"))},
        {"a reply without a photo id", CannedReply(200, FlickrTestServer::okReply(""))},
        {"no reply", CannedReply(200, "", false)},
    };
    m_service.flickrRequest().setTimeoutInterval(std::chrono::milliseconds(300));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_delegate = RecordingServiceDelegate();
        m_server.setReply(QStringLiteral("flickr.upload"), c.reply);
        // A photoset is named on purpose, so that the check after the loop can show that no failed
        // upload goes on to it.
        ASSERT_TRUE(m_service.uploadPhotoWithFilename(QStringLiteral("a.png"), QByteArray("x"), {}, QStringLiteral("72157")));
        EXPECT_EQ(m_delegate.failures.size(), 1);
        EXPECT_EQ(m_delegate.reports(), 1);
        EXPECT_FALSE(m_service.isUploadingPhoto());
        // No ID may be left behind that a later step could take for this photo.
        EXPECT_TRUE(m_service.uploadedPhotoID().isEmpty());
    }
    EXPECT_FALSE(m_server.methods().contains(QStringLiteral("flickr.photosets.addPhoto")));
}

// Outside an upload these calls end in a completion report that names the method. A created
// photoset's ID comes as user info; if the reply has none, the call still completes, without user
// info.
TEST_F(FlickrServiceTest, PhotosetCallsOutsideAnUploadReportTheirCompletion)
{
    m_auth->setAuthToken(QStringLiteral("TOK"));
    const struct {
        const char* reply;
        std::optional<QVariantMap> userInfo;
    } creates[] = {
        {"<photoset id=\"1234\" url=\"x\" />", QVariantMap{{kFlickrCreatedPhotosetID, QStringLiteral("1234")}}},
        {"", std::nullopt},
    };
    for (const auto& c : creates) {
        m_delegate = RecordingServiceDelegate();
        m_server.setReply(QStringLiteral("flickr.photosets.create"), FlickrTestServer::okReply(c.reply));
        // The description is empty here, and the check after the loop shows that it is left out
        // instead of being sent as an empty value.
        ASSERT_TRUE(m_service.photoSetCreateWithTitle(QStringLiteral("Trip"), QString(), QStringLiteral("55")));
        ASSERT_TRUE(waitForReports());
        ASSERT_EQ(m_delegate.completions.size(), 1);
        EXPECT_EQ(m_delegate.completions.first().first, QStringLiteral("flickr.photosets.create"));
        EXPECT_EQ(m_delegate.completions.first().second, c.userInfo);
    }
    const auto& create = m_server.requests().last();
    EXPECT_EQ(create.parameters.value(QStringLiteral("title")), QStringLiteral("Trip"));
    EXPECT_EQ(create.parameters.value(QStringLiteral("primary_photo_id")), QStringLiteral("55"));
    EXPECT_FALSE(create.parameters.contains(QStringLiteral("description")));

    m_delegate = RecordingServiceDelegate();
    m_server.setReply(QStringLiteral("flickr.photosets.addPhoto"), FlickrTestServer::okReply(""));
    // The same method also runs as the second step of an upload. No upload is under way now, so it
    // must be reported as a completion and not as an uploaded photo.
    ASSERT_TRUE(m_service.addPhotoWithID(QStringLiteral("9"), QStringLiteral("1234")));
    ASSERT_TRUE(waitForReports());
    ASSERT_EQ(m_delegate.completions.size(), 1);
    EXPECT_EQ(m_delegate.completions.first().first, QStringLiteral("flickr.photosets.addPhoto"));
    EXPECT_FALSE(m_delegate.completions.first().second);
    EXPECT_TRUE(m_delegate.uploads.isEmpty());
}

// Both calls go straight to the request object. Neither reply belongs to a conversation of the
// service, so the delegate hears nothing: the getInfo reply leaves no trace at all, and the echo
// reply is written to the log.
TEST_F(FlickrServiceTest, OtherRepliesAreOnlyLogged)
{
    m_server.setReply(QStringLiteral("flickr.people.getInfo"), FlickrTestServer::okReply("<person nsid=\"1\" />"));
    m_server.setReply(QStringLiteral("flickr.test.echo"), FlickrTestServer::okReply("<auth><token>SECRET-T</token></auth>"));
    testsupport::LogCapture log;
    ASSERT_TRUE(m_service.flickrRequest().callMethod(QStringLiteral("flickr.people.getInfo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requests().size() == 1; }, 5000));
    // The request has arrived, but its reply may still be on the way; the pause lets it be handled
    // before the log is checked.
    QTest::qWait(100);
    EXPECT_TRUE(log.captured().isEmpty());
    ASSERT_TRUE(m_service.flickrRequest().callMethod(QStringLiteral("flickr.test.echo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.captured().isEmpty(); }, 5000));
    EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Response: ")));
    // The reply's text is logged without the token it holds.
    EXPECT_FALSE(log.captured().first().contains(QStringLiteral("SECRET-T")));
    EXPECT_EQ(m_delegate.reports(), 0);
}

}  // namespace

namespace {

// The export thread uploads with a service made on the main thread; the outcome arrives on the
// export thread, inside its upload call.
TEST_F(FlickrServiceTest, AnUploadRunsOnTheThreadThatCallsIt)
{
    m_server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::okReply("<photoid>77</photoid>"));
    m_server.setReply(QStringLiteral("flickr.photosets.addPhoto"), FlickrTestServer::okReply(""));
    // Notes the thread on which the report arrives, then records the report as usual.
    struct ThreadRecordingDelegate : RecordingServiceDelegate {
        void flickrServiceDidUploadPhotoWithID(FlickrService* service, const QString& photoID) override
        {
            thread = QThread::currentThread();
            RecordingServiceDelegate::flickrServiceDidUploadPhotoWithID(service, photoID);
        }
        QThread* thread = nullptr;
    } delegate;
    // Set before the export thread starts, so the delegate does not change while an upload is
    // running.
    m_service.setDelegate(&delegate);
    bool started = false;
    QStringList reportedInsideTheCall;
    std::unique_ptr<QThread> exportThread(QThread::create([&] {
        started = m_service.uploadPhotoWithFilename(QStringLiteral("a.jpg"), QByteArray("\xff\xd8\xff", 3), {}, QStringLiteral("9"));
        // Copied on the export thread right after the call returns. If the report had been put off
        // to a later event loop, this list would be empty.
        reportedInsideTheCall = delegate.uploads;
    }));
    exportThread->start();
    // The main thread keeps handling events while it waits, instead of blocking until the export
    // thread ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportThread->isFinished(); }, 10000));
    EXPECT_TRUE(started);
    EXPECT_EQ(reportedInsideTheCall, QStringList{QStringLiteral("77")});
    // The report must come on the thread that called, not on the main thread where the service was
    // made.
    EXPECT_EQ(delegate.thread, exportThread.get());
    EXPECT_EQ(m_server.methods(), (QStringList{"flickr.upload", "flickr.photosets.addPhoto"}));

    // The main thread can still talk to the service afterwards.
    m_service.setDelegate(&m_delegate);
    // The fixture's delegate is back in place by now, because the local one is destroyed at the
    // end of the test, before the service.
    ASSERT_TRUE(m_service.validateToken(QStringLiteral("TOK")));
    ASSERT_TRUE(waitForReports());
    EXPECT_EQ(m_delegate.validations.size(), 1);
}

}  // namespace
