/*
 * Checks the token store against a real secret service, from writing and replacing a token to
 * deleting it, and then its behaviour when no service can be reached. The first two tests need the
 * private session that the wrapper script provides; the last one points a child process at a dead
 * bus address instead. Service names built from the process id keep the items apart.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "FlickrTokenStore.h"
#include "LogCapture.h"

namespace {

// A service name of this test process's own, so runs side by side never share items.
QString testServiceName(const char* suffix)
{
    // Process 4711 with the suffix "empty" gets OrvelleTest-4711-empty.
    return QStringLiteral("OrvelleTest-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
}

TEST(FlickrTokenStoreTest, KeepsReplacesAndForgetsTheToken)
{
    // Stops the test before its first write, so that running the binary directly does not put test
    // items into the developer's own secret store.
    ASSERT_EQ(qgetenv("ORVELLE_PRIVATE_SECRET_SESSION"), "1") << "run through tests/Uplorra/with-secret-service";
    FlickrTokenStore store(testServiceName("roundtrip"));
    QString token;
    EXPECT_EQ(store.readToken(&token), FlickrTokenStore::ReadResult::NotFound);
    ASSERT_TRUE(store.writeToken(QStringLiteral("72157-first")));
    ASSERT_EQ(store.readToken(&token), FlickrTokenStore::ReadResult::Found);
    EXPECT_EQ(token, QStringLiteral("72157-first"));

    ASSERT_TRUE(store.writeToken(QStringLiteral("72157-second")));
    ASSERT_EQ(store.readToken(&token), FlickrTokenStore::ReadResult::Found);
    EXPECT_EQ(token, QStringLiteral("72157-second"));

    // Another application's items are not this one's.
    FlickrTokenStore other(testServiceName("other"));
    // Asked while the first store still holds its token, so NotFound shows that items are
    // separated by service name.
    EXPECT_EQ(other.readToken(&token), FlickrTokenStore::ReadResult::NotFound);

    ASSERT_TRUE(store.deleteToken());
    EXPECT_EQ(store.readToken(&token), FlickrTokenStore::ReadResult::NotFound);
    EXPECT_TRUE(store.deleteToken()) << "removing what is not there is no failure";
}

TEST(FlickrTokenStoreTest, WritingNoTokenRemovesTheItem)
{
    ASSERT_EQ(qgetenv("ORVELLE_PRIVATE_SECRET_SESSION"), "1") << "run through tests/Uplorra/with-secret-service";
    FlickrTokenStore store(testServiceName("empty"));
    ASSERT_TRUE(store.writeToken(QStringLiteral("72157-x")));
    // Writing a null string counts as success and removes the stored item, leaving no empty token
    // behind.
    ASSERT_TRUE(store.writeToken(QString()));
    // Passing a null pointer is allowed here, where only the result matters.
    EXPECT_EQ(store.readToken(nullptr), FlickrTokenStore::ReadResult::NotFound);
}

// Without a secret store every operation fails with a log line; nothing falls back to plain text.
// It runs in a child process of its own, whose session bus address leads nowhere.
TEST(FlickrTokenStoreDeathTest, WithoutASecretStoreEveryOperationFails)
{
    // In this style the child starts the test binary afresh and runs this test up to the statement
    // below, so it does not inherit a bus connection the parent may already have opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvelle-no-bus");
    // The child reports through its exit code: 0 only if reading, writing and deleting all fail,
    // exactly three lines are logged, and none of them contains the token.
    EXPECT_EXIT(
        {
            testsupport::LogCapture log;
            FlickrTokenStore store(testServiceName("unreachable"));
            QString token;
            const bool readFailed = store.readToken(&token) == FlickrTokenStore::ReadResult::Failed;
            const bool writeFailed = !store.writeToken(QStringLiteral("72157-secret"));
            const bool deleteFailed = !store.deleteToken();
            const QString logged = log.captured().join(QLatin1Char('\n'));
            const bool logged3 = log.captured().size() == 3 && !logged.contains(QStringLiteral("72157-secret"));
            std::exit(readFailed && writeFailed && deleteFailed && logged3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
}

}  // namespace
