/*
 * Drives FlickrRequest against a local FlickrTestServer, which answers each method with a canned
 * reply and records what it received. A test sets a reply, makes a call, runs the event loop until
 * the delegate has an outcome, then compares both ends: the request as sent and the document or
 * error delivered. Calls made with callMethod finish later through the event loop, while
 * uploadPhotoWithFilename returns after its outcome, so upload tests need no wait. A result of
 * false means the call was refused, with nothing sent and nothing delivered; later failures go to
 * the delegate.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "FlickrError.h"
#include "FlickrKeys.h"
#include "FlickrRequest.h"
#include "FlickrTestServer.h"
#include "LogCapture.h"
#include "MD5Hash.h"
#include "RecordingRequestDelegate.h"
#include "ScopedEnvironment.h"

namespace {

using uplorratest::CannedReply;
using uplorratest::FlickrTestServer;
using uplorratest::RecordingRequestDelegate;

// Fixed boundaries, handed in through setBoundaryGenerator, let the tests compare whole bodies
// byte for byte.
constexpr const char* kPhotosetsBoundary = "----------123456789ABCDEF";
constexpr const char* kUploadBoundary = "----------123456789";
// The photo holds a line break followed by two dashes, so it resembles a delimiter without
// containing the boundary. It must pass through unchanged.
const QByteArray kPNGBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("pixels\r\n--not a delimiter");

// Builds the bytes expected for one plain form field: delimiter line, disposition header, empty
// line, value, line break. Tests join these in parameter order and add the closing delimiter
// themselves.
QByteArray formPart(const QByteArray& boundary, const QByteArray& name, const QByteArray& value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// The member order matters. The request takes the server's address and a pointer to the delegate,
// so both are declared before it, and it is destroyed first while they still exist.
class FlickrRequestTest : public ::testing::Test {
protected:
    FlickrRequestTest()
        : m_server(QStringLiteral("s3cr3t")), m_auth(std::make_shared<FlickrAuth>(QStringLiteral("KEY"), QStringLiteral("s3cr3t"))),
          m_request(m_auth, m_server.baseAddress(), &m_delegate)
    {
        m_request.setTimeoutInterval(std::chrono::seconds(10));
    }
    // Runs the event loop until the delegate holds at least count outcomes, and gives false after
    // ten seconds. The count goes on from earlier calls unless the delegate's lists are cleared,
    // so a second call in the same test has to wait for a higher number.
    bool waitForOutcomes(qsizetype count = 1) { return QTest::qWaitFor([&] { return m_delegate.outcomes() >= count; }, 10000); }

    FlickrTestServer m_server;
    std::shared_ptr<FlickrAuth> m_auth;
    RecordingRequestDelegate m_delegate;
    FlickrRequest m_request;
};

TEST_F(FlickrRequestTest, CheckTokenGoesByGETWithItsParameters)
{
    m_auth->setAuthToken(QStringLiteral("TOK"));
    m_server.setReply(QStringLiteral("flickr.auth.checkToken"), FlickrTestServer::okReply("<auth><token>TOK</token><perms>write</perms></auth>"));
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.auth.checkToken")));
    ASSERT_TRUE(waitForOutcomes());

    ASSERT_EQ(m_server.requests().size(), 1);
    const auto& sent = m_server.requests().first();
    // The query lists the parameters in sorted order with api_sig last. The signature is the one
    // FlickrAuthTest expects for the same key, secret and token.
    EXPECT_TRUE(sent.raw.startsWith("GET /services/rest/?api_key=KEY&auth_token=TOK&method=flickr.auth.checkToken"
                                    "&api_sig=00ef5a016a101ac0e45d670374bdc276 HTTP/1.1\r\n"))
        << sent.raw.constData();
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_TRUE(sent.body.isEmpty());
    ASSERT_EQ(m_delegate.documents.size(), 1);
    EXPECT_EQ(m_delegate.documents.first().elementStringValueForXPath(QStringLiteral("/rsp/auth/perms")), QStringLiteral("write"));
    EXPECT_EQ(m_request.flickrMethod(), QStringLiteral("flickr.auth.checkToken"));
}

TEST_F(FlickrRequestTest, TheTokenRequestCarriesTheFrobInsteadOfTheToken)
{
    // An old token is held on purpose, to show that it is left out of the call that asks for a new
    // one.
    m_auth->setAuthToken(QStringLiteral("OLDTOKEN"));
    m_auth->setFrob(QStringLiteral("FROB-1"));
    m_server.setReply(QStringLiteral("flickr.auth.getToken"), FlickrTestServer::okReply("<auth><token>NEW</token></auth>"));
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.auth.getToken")));
    ASSERT_TRUE(waitForOutcomes());

    const auto& sent = m_server.requests().first();
    EXPECT_EQ(sent.verb, "GET");
    // Comparing the whole list of names also proves that auth_token is absent.
    EXPECT_EQ(sent.parameters.keys(), (QStringList{"api_key", "api_sig", "frob", "method"}));
    EXPECT_EQ(sent.parameters.value(QStringLiteral("frob")), QStringLiteral("FROB-1"));
    // Searching the raw request covers the headers as well as the query.
    EXPECT_FALSE(sent.raw.contains("OLDTOKEN"));
    EXPECT_TRUE(sent.signatureValid);
}

TEST_F(FlickrRequestTest, QueryValuesAreSignedRawAndSentPercentEncoded)
{
    m_server.setReply(QStringLiteral("flickr.test.echo"), FlickrTestServer::okReply(""));
    const QString text = QStringLiteral("a b&c=d/é~+%");
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.test.echo"), {{QStringLiteral("text"), text}}));
    ASSERT_TRUE(waitForOutcomes());
    const auto& sent = m_server.requests().first();
    // The space becomes %20 rather than a plus sign, é becomes its two UTF-8 bytes, and ~ stays as
    // it is. The & on both sides holds because text sorts after method and is followed by api_sig.
    EXPECT_TRUE(sent.target.contains("&text=a%20b%26c%3Dd%2F%C3%A9~%2B%25&")) << sent.target.constData();
    EXPECT_EQ(sent.parameters.value(QStringLiteral("text")), text);
    EXPECT_TRUE(sent.signatureValid);
}

TEST_F(FlickrRequestTest, MethodsThatChangeDataGoByPOST)
{
    // The size pins the set: adding or removing a method that needs POST means changing this
    // number too.
    EXPECT_EQ(FlickrRequest::requiresPOSTSet().size(), 33);
    const struct {
        const char* method;
        const char* verb;
    } cases[] = {{"flickr.photosets.addPhoto", "POST"}, {"flickr.photos.setTags", "POST"}, {"flickr.photosets.getList", "GET"},
                 {"flickr.people.getUploadStatus", "GET"}, {"flickr.auth.getFrob", "GET"}};
    for (const auto& c : cases) {
        m_server.setReply(QString::fromLatin1(c.method), FlickrTestServer::okReply(""));
        // The delegate is not cleared between cases, so each round waits for one outcome more than
        // it started with.
        const qsizetype before = m_delegate.outcomes();
        ASSERT_TRUE(m_request.callMethod(QString::fromLatin1(c.method)));
        ASSERT_TRUE(waitForOutcomes(before + 1));
        EXPECT_EQ(m_server.requests().last().verb, c.verb) << c.method;
        EXPECT_EQ(m_server.requests().last().method(), QString::fromLatin1(c.method));
        EXPECT_TRUE(m_server.requests().last().signatureValid) << c.method;
    }
    // One document per case shows that none of the five calls ended in an error.
    EXPECT_EQ(m_delegate.documents.size(), 5);
}

TEST_F(FlickrRequestTest, APostBodyHasOnePartPerParameterAndNoLineBreakAfterTheLastDelimiter)
{
    m_auth->setAuthToken(QStringLiteral("TOK"));
    m_request.setBoundaryGenerator([] { return QByteArray(kPhotosetsBoundary); });
    m_server.setReply(QStringLiteral("flickr.photosets.create"), FlickrTestServer::okReply("<photoset id=\"77\" />"));
    const QString title = QStringLiteral("Été à Zürich");
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.photosets.create"), {{QStringLiteral("title"), title}}));
    ASSERT_TRUE(waitForOutcomes());

    const QByteArray boundary(kPhotosetsBoundary);
    // The title is signed as raw text, and md5HexHash digests it as UTF-8, the same bytes that go
    // into the body.
    const QString signature = md5HexHash(QStringLiteral("s3cr3tapi_keyKEYauth_tokenTOKmethodflickr.photosets.createtitle") + title);
    // Unlike in the query string, api_sig takes its sorted place among the parts here, between
    // api_key and auth_token. The body stops right after the two closing dashes.
    const QByteArray expected = formPart(boundary, "api_key", "KEY") + formPart(boundary, "api_sig", signature.toLatin1()) +
                                formPart(boundary, "auth_token", "TOK") + formPart(boundary, "method", "flickr.photosets.create") +
                                formPart(boundary, "title", title.toUtf8()) + "--" + boundary + "--";
    const auto& sent = m_server.requests().first();
    EXPECT_EQ(sent.verb, "POST");
    EXPECT_EQ(sent.path, "/services/rest/");
    EXPECT_EQ(sent.body, expected);
    EXPECT_FALSE(sent.body.endsWith("\r\n"));
    EXPECT_EQ(sent.headers.value("content-length").toLongLong(), expected.size());
    // This checks the test's own data: É, é, à and ü take two bytes each, so the body has four
    // more bytes than characters. With a plain ASCII title the length check above could not tell
    // the two counts apart.
    EXPECT_NE(expected.size(), QString::fromUtf8(expected).size()) << "the length counts bytes, not characters";
    EXPECT_EQ(sent.headers.value("content-type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_TRUE(sent.signatureValid);
}

TEST_F(FlickrRequestTest, AnUploadBodyEndsWithThePhotoPartAndOneClosingDelimiter)
{
    m_auth->setAuthToken(QStringLiteral("TOK"));
    m_request.setBoundaryGenerator([] { return QByteArray(kUploadBoundary); });
    m_server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::okReply("<photoid>1234</photoid>"));
    const FlickrParameters parameters{{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("is_public"), QStringLiteral("1")}};
    // The folders in the path must not be sent: the expected body names the file as Holiday.PNG,
    // with its case kept.
    ASSERT_TRUE(m_request.uploadPhotoWithFilename(QStringLiteral("/tmp/export/Holiday.PNG"), kPNGBytes, parameters));
    // The upload call returns once its outcome has been delivered.
    ASSERT_EQ(m_delegate.documents.size(), 1);
    EXPECT_EQ(m_delegate.documents.first().elementStringValueForXPath(QStringLiteral("/rsp/photoid")), QStringLiteral("1234"));

    const QByteArray boundary(kUploadBoundary);
    // An upload signs no method name, so the text goes from auth_token straight to is_public.
    const QString signature = md5HexHash(QStringLiteral("s3cr3tapi_keyKEYauth_tokenTOKis_public1titleT"));
    const QByteArray expected = formPart(boundary, "api_key", "KEY") + formPart(boundary, "api_sig", signature.toLatin1()) +
                                formPart(boundary, "auth_token", "TOK") + formPart(boundary, "is_public", "1") +
                                formPart(boundary, "title", "T") + "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"Holiday.PNG\"\r\n"
                                "Content-Type: image/png\r\n\r\n" +
                                kPNGBytes + "\r\n--" + boundary + "--";
    const auto& sent = m_server.requests().first();
    EXPECT_EQ(sent.path, "/services/upload/");
    EXPECT_EQ(sent.body, expected);
    // The dashes inside the photo must not be taken for a second closing delimiter.
    EXPECT_EQ(sent.body.count("--" + boundary + "--"), 1);
    EXPECT_EQ(sent.headers.value("content-length").toLongLong(), expected.size());
    // The line break before the closing delimiter belongs to the delimiter, so the photo arrives
    // without it.
    EXPECT_EQ(sent.photo, kPNGBytes);
    // The name flickr.upload identifies the call to the test server and in flickrMethod(), but it
    // is not sent as a parameter.
    EXPECT_FALSE(sent.parameters.contains(QStringLiteral("method")));
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(m_request.flickrMethod(), QStringLiteral("flickr.upload"));
}

TEST_F(FlickrRequestTest, EveryBodyHasItsOwnRandomBoundary)
{
    m_server.setReply(QStringLiteral("flickr.photos.setTags"), FlickrTestServer::okReply(""));
    // No generator is set here, so both bodies use the boundary the request makes for itself.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.photos.setTags"), {{QStringLiteral("tags"), QStringLiteral("sea")}}));
        ASSERT_TRUE(waitForOutcomes(i + 1));
    }
    const QByteArray first = m_server.requests()[0].headers.value("content-type");
    const QByteArray second = m_server.requests()[1].headers.value("content-type");
    EXPECT_NE(first, second);
    // The boundary has to be at least 32 characters long, which makes a chance match with photo
    // data very unlikely.
    EXPECT_GE(first.size(), QByteArray("multipart/form-data; boundary=").size() + 32);
    EXPECT_TRUE(m_server.requests()[0].signatureValid);
}

TEST_F(FlickrRequestTest, ABoundaryFoundInTheDataOrALineBreakInAFileNameIsRefused)
{
    testsupport::LogCapture log;
    m_request.setBoundaryGenerator([] { return QByteArray(kPhotosetsBoundary); });
    // A value that contains the delimiter would end its part early, so the call has to fail before
    // anything is sent.
    EXPECT_FALSE(m_request.callMethod(QStringLiteral("flickr.photosets.create"),
                                      {{QStringLiteral("title"), QStringLiteral("x--") + QLatin1String(kPhotosetsBoundary)}}));
    m_request.setBoundaryGenerator([] { return QByteArray(kUploadBoundary); });
    // The same rule for photo bytes, here with a complete closing delimiter inside the data.
    EXPECT_FALSE(m_request.uploadPhotoWithFilename(QStringLiteral("a.jpg"), QByteArray("\r\n--") + kUploadBoundary + "--", {}));
    m_request.setBoundaryGenerator({});
    // A line break in the file name would end the Content-Disposition line and let the rest pass
    // as a header of its own.
    EXPECT_FALSE(m_request.uploadPhotoWithFilename(QStringLiteral("evil\r\nX-Injected: 1.jpg"), kPNGBytes, {}));
    // Gives a request sent by mistake time to arrive; without the pause the checks below could
    // pass too early.
    QTest::qWait(50);
    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_EQ(m_delegate.outcomes(), 0);
    // Each refusal leaves one line. The carriage return and the line feed of the last name are
    // logged as two spaces, so a file name cannot start a log line of its own.
    EXPECT_EQ(log.captured(), (QStringList{"callPOSTMethod: flickr.photosets.create failed!", "uploadPhotoWithFilename: a.jpg failed",
                                           "uploadPhotoWithFilename: evil  X-Injected: 1.jpg failed"}));
}

TEST_F(FlickrRequestTest, QuotesInAFileNameAreEscaped)
{
    m_server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::okReply("<photoid>1</photoid>"));
    // The name is say "cheese\".jpg, with one backslash. Each quote and the backslash gain a
    // backslash in the header, so the name cannot close its quoted string early.
    ASSERT_TRUE(m_request.uploadPhotoWithFilename(QStringLiteral("say \"cheese\\\".jpg"), QByteArray("\xff\xd8\xff\xe0", 4), {}));
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_server.requests().first().photoHeaders.contains("filename=\"say \\\"cheese\\\\\\\".jpg\""))
        << m_server.requests().first().photoHeaders.constData();
}

TEST_F(FlickrRequestTest, TheBodyOfTheReplyDecidesItsOutcome)
{
    // Each level repeats the one below ten times, so the title would expand to 1000 characters.
    // That is far below the size limit, so the refusal comes from the entity definitions and not
    // from the length.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rsp [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<rsp stat=\"ok\"><title>&c;</title></rsp>";
    const QByteArray huge = FlickrTestServer::okReply("<title>" + QByteArray(2 * 1024 * 1024, 'x') + "</title>");
    // The HTTP status has no say: a 500 with an ok body succeeds, and a 404 with an error body
    // reports the service's own code 1. A body that cannot be read as a reply is a reply error,
    // and one that is too large is a connection error. The last row declares no length, so the
    // limit has to hold for the bytes as they arrive.
    const struct {
        const char* name;
        CannedReply reply;
        const char* domain;  // nullptr: success
        // A negative code means that the code is not compared, just the domain.
        int code;
    } cases[] = {
        {"status 500 with an ok body", {500, FlickrTestServer::okReply("<user id=\"1\" />")}, nullptr, 0},
        {"status 404 with an error body", {404, FlickrTestServer::errorReply(1, "Not found")}, kFlickrServiceErrorDomain, 1},
        {"an empty body", {200, ""}, kFlickrReplyErrorDomain, -1},
        {"a body that is not XML", {200, "<html><body>Service unavailable"}, kFlickrReplyErrorDomain, -1},
        {"plain text", {200, "ok"}, kFlickrReplyErrorDomain, -1},
        {"a rejected token", {200, FlickrTestServer::errorReply(98, "Invalid auth token")}, kFlickrServiceErrorDomain, 98},
        {"a failure without an error element", {200, "<rsp stat=\"fail\" />"}, kFlickrServiceErrorDomain, 0},
        {"entity definitions", {200, laughs}, kFlickrReplyErrorDomain, -1},
        {"a body over 1 MiB", {200, huge}, kFlickrConnectionErrorDomain, kFlickrReplyTooLargeCode},
        {"a body over 1 MiB of undeclared length", {200, huge, true, false}, kFlickrConnectionErrorDomain, kFlickrReplyTooLargeCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate serves all the cases, so its lists are emptied to let each case expect
        // exactly one outcome.
        m_delegate.documents.clear();
        m_delegate.errors.clear();
        m_server.setReply(QStringLiteral("flickr.test.echo"), c.reply);
        // A new capture in each round keeps the log of one case out of the next.
        testsupport::LogCapture log;
        ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.test.echo")));
        ASSERT_TRUE(waitForOutcomes());
        // Leaves time for a wrong second outcome, such as an error that follows a document.
        QTest::qWait(20);
        ASSERT_EQ(m_delegate.outcomes(), 1);
        if (!c.domain) {
            EXPECT_EQ(m_delegate.documents.size(), 1);
            continue;
        }
        ASSERT_EQ(m_delegate.errors.size(), 1);
        EXPECT_EQ(m_delegate.errors.first().domain, QLatin1String(c.domain));
        if (c.code >= 0) {
            EXPECT_EQ(m_delegate.errors.first().code, c.code);
        }
        // Unreadable replies must also leave a log line, and it has to be the first one of the
        // case.
        if (QLatin1String(c.domain) == QLatin1String(kFlickrReplyErrorDomain)) {
            EXPECT_TRUE(!log.captured().isEmpty() && log.captured().first().startsWith(QStringLiteral("REST failed: ")));
        }
    }
}

TEST_F(FlickrRequestTest, AServiceErrorCarriesItsCodeAndMessage)
{
    m_auth->setAuthToken(QStringLiteral("TOK"));
    m_server.setReply(QStringLiteral("flickr.auth.checkToken"), FlickrTestServer::errorReply(98, "Invalid auth token"));
    testsupport::LogCapture log;
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.auth.checkToken")));
    ASSERT_TRUE(waitForOutcomes());
    ASSERT_EQ(m_delegate.errors.size(), 1);
    // The service's number is kept beside its domain, so callers can pick out a rejected token,
    // 98, from other failures.
    EXPECT_TRUE(m_delegate.errors.first().isServiceError(98));
    EXPECT_EQ(m_delegate.errors.first().localizedDescription, QStringLiteral("Invalid auth token"));
    EXPECT_EQ(log.captured(), QStringList{QStringLiteral("FlickrError: Invalid auth token")});
}

TEST_F(FlickrRequestTest, AServiceThatNeverAnswersTimesOut)
{
    // Much shorter than the ten seconds waitForOutcomes allows, so the request's own limit is what
    // ends the wait.
    m_request.setTimeoutInterval(std::chrono::milliseconds(200));
    m_auth->setAuthToken(QStringLiteral("TOK"));
    // With the third value false, the server takes the request and never answers it.
    m_server.setReply(QStringLiteral("flickr.auth.checkToken"), CannedReply{200, {}, false});
    testsupport::LogCapture log;
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.auth.checkToken")));
    ASSERT_TRUE(waitForOutcomes());
    ASSERT_EQ(m_delegate.errors.size(), 1);
    EXPECT_EQ(m_delegate.errors.first().domain, QLatin1String(kFlickrConnectionErrorDomain));
    EXPECT_EQ(m_delegate.errors.first().code, kFlickrTimedOutCode);
    // The timed-out request has let go of its call and counts as idle again.
    EXPECT_TRUE(m_request.isIdle());
    ASSERT_EQ(log.captured().size(), 1);
    EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("FlickrRequest failed: ")));
}

TEST_F(FlickrRequestTest, ABlockedUploadEndsAtItsTimeOut)
{
    m_request.setTimeoutInterval(std::chrono::milliseconds(200));
    m_server.setReply(QStringLiteral("flickr.upload"), CannedReply{200, {}, false});
    // The result is true although the upload fails: it says that the upload was started, and the
    // time-out reaches the delegate as an error.
    ASSERT_TRUE(m_request.uploadPhotoWithFilename(QStringLiteral("a.jpg"), QByteArray("\xff\xd8\xff", 3), {}));
    ASSERT_EQ(m_delegate.errors.size(), 1);
    EXPECT_EQ(m_delegate.errors.first().code, kFlickrTimedOutCode);
}

TEST_F(FlickrRequestTest, ANewCallCancelsTheOneInFlight)
{
    m_server.setReply(QStringLiteral("flickr.test.slow"), CannedReply{200, {}, false});
    m_server.setReply(QStringLiteral("flickr.test.fast"), FlickrTestServer::okReply("<fast />"));
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.test.slow")));
    // Waits until the slow call has reached the server, so that the next call really interrupts a
    // request in flight and not one that is still to be sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.requests().size() == 1; }, 5000));
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.test.fast")));
    ASSERT_TRUE(waitForOutcomes());
    // An outcome for the cancelled call would show up in this time and raise the count to two.
    QTest::qWait(100);
    ASSERT_EQ(m_delegate.outcomes(), 1);
    ASSERT_EQ(m_delegate.documents.size(), 1);
    // The one document has to be the second call's reply.
    EXPECT_TRUE(m_delegate.documents.first().elementForXPath(QStringLiteral("/rsp/fast")));
}

TEST_F(FlickrRequestTest, ACancelledCallDeliversNothing)
{
    m_server.setReply(QStringLiteral("flickr.test.echo"), FlickrTestServer::okReply(""));
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.test.echo")));
    // The test does not run the event loop between the call and the cancel, so the reply has had
    // no chance to be delivered.
    m_request.cancel();
    EXPECT_TRUE(m_request.isIdle());
    QTest::qWait(150);
    EXPECT_EQ(m_delegate.outcomes(), 0);
}

TEST_F(FlickrRequestTest, AnUploadWaitsForTheCallChainedFromItsReply)
{
    m_server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::okReply("<photoid>55</photoid>"));
    m_server.setReply(QStringLiteral("flickr.photosets.addPhoto"), FlickrTestServer::okReply(""));
    // Starts the second call from inside the first one's callback. The check on the method name
    // matters: without it the reply to addPhoto would start another addPhoto, and so on without
    // end.
    m_delegate.onFinish = [](FlickrRequest* request, const FlickrXMLNode&) {
        if (request->flickrMethod() == QLatin1String(kFlickrUploadMethod))
            request->callMethod(QStringLiteral("flickr.photosets.addPhoto"), {{QStringLiteral("photo_id"), QStringLiteral("55")}});
    };
    ASSERT_TRUE(m_request.uploadPhotoWithFilename(QStringLiteral("a.jpg"), QByteArray("\xff\xd8\xff", 3), {}));
    // No wait is needed: the upload call returned after the chained call's outcome had been
    // delivered as well.
    EXPECT_EQ(m_delegate.documents.size(), 2);
    EXPECT_EQ(m_server.methods(), (QStringList{"flickr.upload", "flickr.photosets.addPhoto"}));
}

TEST_F(FlickrRequestTest, ARedirectToAnAddressThatIsNotAllowedIsRefused)
{
    // The fifth value adds header lines to the reply, here the address to go to next.
    m_server.setReply(QStringLiteral("flickr.test.echo"), CannedReply{302, "", true, true, "Location: http://0.0.0.0:1/services/rest/\r\n"});
    testsupport::LogCapture log;
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.test.echo")));
    ASSERT_TRUE(waitForOutcomes());
    ASSERT_EQ(m_delegate.errors.size(), 1);
    // The refusal has a code of its own, which tells it apart from a connection to that address
    // that was tried and failed.
    EXPECT_EQ(m_delegate.errors.first().code, kFlickrRedirectRefusedCode);
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(FlickrRequestTest, PlainHTTPToAnotherMachineIsNeverTried)
{
    RecordingRequestDelegate delegate;
    FlickrRequest request(m_auth, QUrl(QStringLiteral("http://0.0.0.0:1")), &delegate);
    testsupport::LogCapture log;
    // One call goes by GET and one by POST, so that both ways of sending are covered.
    EXPECT_FALSE(request.callMethod(QStringLiteral("flickr.auth.getFrob")));
    EXPECT_FALSE(request.callMethod(QStringLiteral("flickr.photosets.create")));
    EXPECT_TRUE(request.isIdle());
    QTest::qWait(20);
    EXPECT_EQ(delegate.outcomes(), 0);
    // The two refusals leave three lines between them.
    EXPECT_EQ(log.captured().size(), 3);
}

TEST_F(FlickrRequestTest, ThisMachineIsReachedWithoutTheSystemProxy)
{
    testsupport::ScopedEnvironment environment;
    // A proxy on this machine where nothing listens: going through it would fail.
    environment.set("http_proxy", QStringLiteral("http://127.0.0.1:9"));
    environment.set("HTTP_PROXY", QStringLiteral("http://127.0.0.1:9"));
    // These variables can exempt addresses from the proxy. Left set, they could let the test pass
    // even if the proxy were being used.
    environment.unset("no_proxy");
    environment.unset("NO_PROXY");
    RecordingRequestDelegate delegate;
    // A new request is made after the environment is changed, so a proxy looked up at construction
    // would be noticed as well.
    FlickrRequest request(m_auth, m_server.baseAddress(), &delegate);
    m_server.setReply(QStringLiteral("flickr.test.echo"), FlickrTestServer::okReply(""));
    ASSERT_TRUE(request.callMethod(QStringLiteral("flickr.test.echo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.outcomes() > 0; }, 10000));
    EXPECT_EQ(delegate.documents.size(), 1);
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(FlickrRequestTest, CredentialsNeverReachTheLog)
{
    m_auth->setAuthToken(QStringLiteral("TOKEN-0123"));
    m_auth->setFrob(QStringLiteral("FROB-4567"));
    // The reply breaks off in the middle, so it cannot be parsed and takes the path that writes to
    // the log. Its token differs from the one held, so hiding the known values alone would not be
    // enough.
    m_server.setReply(QStringLiteral("flickr.auth.checkToken"),
                      CannedReply{200, "<rsp stat=\"ok\"><auth><token>TOKEN-9999</token><frob>FROB-4567</frob> api_sig=abcdef"});
    testsupport::LogCapture log;
    ASSERT_TRUE(m_request.callMethod(QStringLiteral("flickr.auth.checkToken")));
    ASSERT_TRUE(waitForOutcomes());
    const QString logged = log.captured().join(QLatin1Char('\n'));
    // Proves that something was logged; with an empty log the checks below would pass without
    // testing anything.
    EXPECT_TRUE(logged.startsWith(QStringLiteral("REST failed: ")));
    // In order: the token held, the token in the reply, the frob, the signature and the shared
    // secret.
    for (const char* secret : {"TOKEN-0123", "TOKEN-9999", "FROB-4567", "abcdef", "s3cr3t"})
        EXPECT_FALSE(logged.contains(QLatin1String(secret))) << secret << " in " << logged.toStdString();
}

}  // namespace
