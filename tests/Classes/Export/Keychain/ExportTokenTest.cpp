// The export plug-in's uploads with the token in the secret store, driven as the host drives them:
// the export begun on the main thread, the images written on an export thread while the main thread
// runs its event loop. These run inside a private D-Bus session with a keyring daemon of their own.
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include "ExportFixture.h"
#include "FlickrTokenStore.h"

namespace {

using exporttest::ExportFixture;
using uplorratest::FlickrTestServer;

struct ExportTokenTest : ExportFixture {
    void SetUp() override
    {
        // The token store must be the private one of the test launcher, never the user's own.
        if (qgetenv("ORVELLE_PRIVATE_SECRET_SESSION") != "1")
            GTEST_FAIL() << "run through tests/Uplorra/with-secret-service";
        ExportFixture::SetUp();
        tokenStoreService = QStringLiteral("OrvelleTest-%1").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override
    {
        ExportFixture::TearDown();
        if (!tokenStoreService.isEmpty())
            FlickrTokenStore(tokenStoreService).deleteToken();
    }
};

TEST_F(ExportTokenTest, ATokenTheServiceRejectsLeavesTheStoreAndEveryImageIsStillWritten)
{
    FlickrTokenStore store(tokenStoreService);
    ASSERT_TRUE(store.writeToken(QStringLiteral("OLD-TOKEN")));
    const QStringList names{QStringLiteral("Harbour"), QStringLiteral("Boats"), QStringLiteral("Dunes")};
    for (const QString& name : names)
        addImage(name);
    makePlugIn();
    chooseService(true);
    server.setReply(QStringLiteral("flickr.upload"), FlickrTestServer::errorReply(98, "Invalid auth token"));
    begin();
    std::unique_ptr<QThread> exportThread(QThread::create([&] {
        for (unsigned i = 0; i < unsigned(names.size()); ++i)
            EXPECT_FALSE(write(i, names.at(int(i)) + QStringLiteral(".jpg")));
    }));
    exportThread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportThread->isFinished(); }, 60000));
    plugIn->exportManagerDidFinishExport();

    EXPECT_EQ(exported(), (QStringList{"Boats.jpg", "Dunes.jpg", "Harbour.jpg"}));
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.first().parameters.value(QStringLiteral("auth_token")), QStringLiteral("OLD-TOKEN"));
    EXPECT_EQ(progress().message, QStringLiteral("3 of 3 images could not be written or uploaded."));
    EXPECT_EQ(host.finishRequests, 1);
    EXPECT_TRUE(shown->openedAddresses.isEmpty());
    // The next export finds no token and asks for a sign-in.
    EXPECT_EQ(store.readToken(nullptr), FlickrTokenStore::ReadResult::NotFound);
}

}  // namespace
