/*
 * Drives UQUrlConnection against a local test server and compares the callbacks it makes with what
 * the server received, then checks its static helpers on tables. A test sets the server's reply
 * first, then builds a connection and calls fetch, which returns 0 once started and -1 if it
 * cannot start. With no event loop running, fetch blocks until the connection ends; inside a
 * running loop it returns at once and the callbacks follow later. Server and delegate are new for
 * each test, but within one test the delegate's records add up over several connections.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <cerrno>

#include "FlickrTestServer.h"
#include "LogCapture.h"
#include "UQUrlConnection.h"
#include "UQUrlConnectionDelegate.h"

namespace {

using uplorratest::CannedReply;
using uplorratest::FlickrTestServer;

// Body data is collected in received without an entry in events, so the expected event list stays
// the same however many pieces the body arrives in.
struct RecordingConnectionDelegate : UQUrlConnectionDelegate {
    void uqconnectionDidReceiveResponse(UQUrlConnection*) override { events << QStringLiteral("response"); }
    void uqconnectionDidReceiveData(UQUrlConnection*, const QByteArray& data) override { received += data; }
    void uqconnectionDidFailWithError(UQUrlConnection*, const FlickrError& error) override
    {
        events << QStringLiteral("failed");
        errors << error;
    }
    void uqconnectionDidFinishLoading(UQUrlConnection*) override { events << QStringLiteral("finished"); }

    QStringList events;
    QByteArray received;
    QList<FlickrError> errors;
};

class UQUrlConnectionTest : public ::testing::Test {
protected:
    UQUrlConnectionTest() : m_server(QStringLiteral("unused")) {}
    // A path with a leading slash replaces the whole path of the base address, keeping its host
    // and port.
    QUrl address(const char* path = "/upload") const { return m_server.baseAddress().resolved(QUrl(QString::fromLatin1(path))); }

    FlickrTestServer m_server;
    // Connections are handed a pointer to this delegate. As a fixture member it outlasts the local
    // variables of a test body.
    RecordingConnectionDelegate m_delegate;
};

TEST_F(UQUrlConnectionTest, AFetchWithoutARunningEventLoopRunsItUntilTheEnd)
{
    m_server.setReply(QString(), CannedReply(201, "<done/>"));
    UQUrlConnection connection(address(), QStringLiteral("PUT"), &m_delegate);
    // Before a response has arrived there is no status, which reads as -1.
    EXPECT_EQ(connection.responseStatusCode(), -1);
    ASSERT_TRUE(connection.addValue(QStringLiteral("yes"), QStringLiteral("X-Orvelle")));
    ASSERT_TRUE(connection.requestAddHeaders({{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}}));
    connection.setAuthenticationWithUser(QStringLiteral("me"), QStringLiteral("pw"));
    connection.setBody("hello");
    testsupport::LogCapture log;
    ASSERT_EQ(connection.fetch(), 0);

    EXPECT_EQ(m_delegate.events, (QStringList{"response", "finished"}));
    EXPECT_EQ(m_delegate.received, QByteArray("<done/>"));
    // setBody and body are not a pair: the first sets what is sent, here "hello", and the second
    // returns what came back.
    EXPECT_EQ(connection.body(), QByteArray("<done/>"));
    EXPECT_EQ(connection.responseStatusCode(), 201);
    // These two lines show that fetch ran the loop itself, as no loop was active when it was
    // called.
    EXPECT_EQ(log.captured(), (QStringList{"Orvelle: CFRunLoopRun...", "Orvelle: CFRunLoopRun complete."}));
    ASSERT_EQ(m_server.requests().size(), 1);
    const auto& sent = m_server.requests().first();
    EXPECT_EQ(sent.verb, "PUT");
    EXPECT_EQ(sent.path, "/upload");
    EXPECT_EQ(sent.body, "hello");
    EXPECT_EQ(sent.headers.value("x-orvelle"), "yes");
    // Basic authentication joins user and password with a colon and encodes them, so "me:pw" is
    // sent as "bWU6cHc=".
    EXPECT_EQ(sent.headers.value("authorization"), "Basic " + QByteArray("me:pw").toBase64());
}

TEST_F(UQUrlConnectionTest, AFetchInsideARunningEventLoopReturnsAtOnce)
{
    m_server.setReply(QString(), CannedReply(200, "ok"));
    UQUrlConnection connection(address(), QStringLiteral("GET"), &m_delegate);
    // Neither of the fetch results seen in these tests, 0 and -1, so a callback that never ran
    // would show.
    int answer = -2;
    QStringList eventsWhenFetchReturned;
    QEventLoop loop;
    // A zero timer fires only once exec is running, which is what makes fetch see an active loop.
    // The events are copied right after it returns, before the loop can deliver more.
    QTimer::singleShot(0, &loop, [&] {
        answer = connection.fetch();
        eventsWhenFetchReturned = m_delegate.events;
    });
    // Upper bound on the wait: if "finished" never comes, the loop ends after five seconds and the
    // event comparison fails instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_delegate.events.contains(QStringLiteral("finished")))
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(eventsWhenFetchReturned.isEmpty());
    EXPECT_EQ(m_delegate.events, (QStringList{"response", "finished"}));
}

TEST_F(UQUrlConnectionTest, ARequestMadeFromARequestObjectStartsAtOnce)
{
    m_server.setReply(QString(), CannedReply(200, "ok"));
    QNetworkRequest request(address("/form"));
    request.setRawHeader("X-Form", "1");
    // No fetch call follows: making the connection starts it. With no loop running it has also
    // ended by the time this returns, so events and requests can be checked straight away.
    const auto connection = UQUrlConnection::connectionWithRequest(request, QStringLiteral("POST"), "a=1", &m_delegate);
    EXPECT_EQ(m_delegate.events, (QStringList{"response", "finished"}));
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests().first().headers.value("x-form"), "1");
    EXPECT_EQ(m_server.requests().first().body, "a=1");
}

TEST_F(UQUrlConnectionTest, HeadersWithLineBreaksAreRefused)
{
    UQUrlConnection connection(address(), QStringLiteral("GET"), &m_delegate);
    testsupport::LogCapture log;
    // The refused forms are a line break in the value, a line break in the name and a colon in the
    // name. Each would change how the header block is split into names and values.
    EXPECT_FALSE(connection.addValue(QStringLiteral("1\r\nX-Injected: 1"), QStringLiteral("X-A")));
    EXPECT_FALSE(connection.addValue(QStringLiteral("1"), QStringLiteral("X-A\nX-B")));
    EXPECT_FALSE(connection.addValue(QStringLiteral("1"), QStringLiteral("X-A: 2")));
    // One bad entry is enough to make the whole call return false, even with a good one before it.
    // It adds one log line, which brings the total to four.
    EXPECT_FALSE(connection.requestAddHeaders({{QStringLiteral("Good"), QStringLiteral("1")}, {QStringLiteral("Bad"), QStringLiteral("\r")}}));
    EXPECT_EQ(log.captured().size(), 4);
}

TEST_F(UQUrlConnectionTest, FailuresAreReportedAsReadableErrors)
{
    // A port on this machine where nothing listens.
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe is destroyed at the end
        // of this block, so the port is known but closed when the connection tries it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    UQUrlConnection refused(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), QStringLiteral("GET"), &m_delegate);
    testsupport::LogCapture log;
    // A refused connection still counts as started, so fetch returns 0 and the failure arrives
    // through the delegate.
    ASSERT_EQ(refused.fetch(), 0);
    ASSERT_EQ(m_delegate.errors.size(), 1);
    EXPECT_EQ(m_delegate.errors.first().domain, QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_EQ(m_delegate.errors.first().code, ECONNREFUSED);
    EXPECT_TRUE(m_delegate.errors.first().localizedDescription->startsWith(QStringLiteral("Unable to establish a network connection")));

    // The reply is 2 * 1024 * 1024 = 2097152 bytes, which has to exceed kMaximumBodySize for the
    // error below to occur. What is kept of the body must stay within that limit.
    m_server.setReply(QString(), CannedReply(200, QByteArray(2 * 1024 * 1024, 'x')));
    UQUrlConnection huge(address(), QStringLiteral("GET"), &m_delegate);
    ASSERT_EQ(huge.fetch(), 0);
    ASSERT_EQ(m_delegate.errors.size(), 2);
    EXPECT_EQ(m_delegate.errors.last().code, kFlickrReplyTooLargeCode);
    EXPECT_LE(huge.body().size(), UQUrlConnection::kMaximumBodySize);

    // This address is turned down before anything starts: fetch returns -1 and logs a line, but
    // the delegate hears nothing, so its error count stays at 2.
    UQUrlConnection elsewhere(QUrl(QStringLiteral("http://0.0.0.0:1/")), QStringLiteral("GET"), &m_delegate);
    EXPECT_EQ(elsewhere.fetch(), -1);
    EXPECT_EQ(log.captured().last(), QStringLiteral("Error creating readStream"));
    EXPECT_EQ(m_delegate.errors.size(), 2);
}

TEST_F(UQUrlConnectionTest, CancelReportsATimeOut)
{
    m_server.setReply(QString(), CannedReply(200, "", false));
    UQUrlConnection connection(address(), QStringLiteral("GET"), &m_delegate);
    // The timer fires inside the loop that fetch runs, so the captured connection is still alive.
    // The fetch must still be unfinished after 50 ms, or cancel would have nothing to report.
    QTimer::singleShot(50, [&connection] { connection.cancel(); });
    ASSERT_EQ(connection.fetch(), 0);
    ASSERT_EQ(m_delegate.errors.size(), 1);
    EXPECT_EQ(m_delegate.errors.first().domain, QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_EQ(m_delegate.errors.first().code, ETIMEDOUT);
    connection.cancel();
    EXPECT_EQ(m_delegate.errors.size(), 1) << "a finished connection has nothing to cancel";
}

TEST_F(UQUrlConnectionTest, CookiesTheResponseSetAreSentBack)
{
    // Both cookies are joined by "; " in the order received, and attributes such as Path are
    // dropped: the result is "a=1; b=2".
    m_server.setReply(QString(), CannedReply(200, "ok", true, true, "Set-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n"));
    UQUrlConnection connection(address(), QStringLiteral("GET"), &m_delegate);
    EXPECT_FALSE(connection.cookiesFromResponseHeaderFields());
    ASSERT_EQ(connection.fetch(), 0);
    const auto cookies = connection.cookiesFromResponseHeaderFields();
    ASSERT_TRUE(cookies);
    EXPECT_EQ(cookies->first, "Cookie");
    EXPECT_EQ(cookies->second, "a=1; b=2");

    // A reply without cookies gives an absent result rather than an empty header, and the cookies
    // of the earlier connection do not carry over.
    m_server.setReply(QString(), CannedReply(200, "ok"));
    UQUrlConnection plain(address(), QStringLiteral("GET"), &m_delegate);
    ASSERT_EQ(plain.fetch(), 0);
    EXPECT_FALSE(plain.cookiesFromResponseHeaderFields());
}

TEST(UQUrlConnectionStaticTest, FormEncoding)
{
    EXPECT_EQ(UQUrlConnection::dictionaryToUrlEncodedString({}), QString());
    // Pairs keep the order given, b before a. A space becomes %20 rather than a plus sign, é
    // becomes its two UTF-8 bytes C3 A9, and & and = inside a value are escaped so that they
    // cannot be read as separators.
    EXPECT_EQ(UQUrlConnection::dictionaryToUrlEncodedString({{QStringLiteral("b"), QStringLiteral("x y")}, {QStringLiteral("a"), QStringLiteral("é&=")}}),
              QStringLiteral("b=x%20y&a=%C3%A9%26%3D"));
}

TEST(UQUrlConnectionStaticTest, StreamErrors)
{
    // A null description means the error must have none, as for ENOENT. A null log means only the
    // start of the line is checked. A domain outside the known three is named after its number, so
    // 4 gives "ErrorDomain_4".
    const struct {
        int domain;
        int code;
        const char* errorDomain;
        const char* description;
        const char* log;
    } cases[] = {
        {kUQStreamErrorDomainNetDB, 8, "CFStreamErrorDomainNetDB", "Failed to resolve hostname.", "Got NetDB(DNS) error:(7==No Address) 8"},
        {kUQStreamErrorDomainSSL, -9807, "CFStreamErrorDomainSSL", "SSL Problem", "Got SSL error: -9807"},
        {kUQStreamErrorDomainPOSIX, ECONNREFUSED, "NSPOSIXErrorDomain",
         "Unable to establish a network connection, check your network settings, or specify a proxy server.", nullptr},
        {kUQStreamErrorDomainPOSIX, ENOENT, "NSPOSIXErrorDomain", nullptr, nullptr},
        {4, 404, "ErrorDomain_4", nullptr, "Got error: 4 404"},
    };
    for (const auto& c : cases) {
        // A new capture for each row keeps the count at exactly one line per converted error.
        testsupport::LogCapture log;
        const FlickrError error = UQUrlConnection::errorWithStreamError(c.domain, c.code);
        EXPECT_EQ(error.domain, QLatin1String(c.errorDomain));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription.has_value(), c.description != nullptr);
        if (c.description) {
            EXPECT_EQ(*error.localizedDescription, QLatin1String(c.description));
        }
        ASSERT_EQ(log.captured().size(), 1);
        if (c.log) {
            EXPECT_EQ(log.captured().first(), QLatin1String(c.log));
        } else {
            // Only the prefix with the code is compared, leaving the rest of the line open.
            EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Got POSIX error:(%1) ").arg(c.code)));
        }
    }
}

}  // namespace
