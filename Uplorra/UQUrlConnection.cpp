/*
 * Runs one HTTP exchange at a time over QNetworkAccessManager and reports it to a delegate. fetch
 * resets the state, sends the request and connects the reply's signals; readAvailable collects the
 * body, and finished or cancel ends the exchange through detach before the delegate gets its final
 * message. m_reply is the exchange in progress and m_done marks its end, which also stops the loop
 * that fetch runs when the thread has none. Together they keep a late signal from reporting a
 * second outcome.
 */
#include "UQUrlConnection.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <netdb.h>

#include "FlickrAddressPolicy.h"
#include "UQUrlConnectionDelegate.h"
#include "foundation/Log.h"

namespace {

// A line break inside a name or value would end the header line early and turn the rest into
// another header.
bool isHeaderText(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

// The stream error domain and code of a failed transfer.
QPair<int, int> streamError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return {kUQStreamErrorDomainNetDB, EAI_NONAME};
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownNetworkError:
        // Qt's own error number serves as the code here.
        return {kUQStreamErrorDomainSSL, static_cast<int>(error)};
    case QNetworkReply::ConnectionRefusedError:
        return {kUQStreamErrorDomainPOSIX, ECONNREFUSED};
    case QNetworkReply::RemoteHostClosedError:
        return {kUQStreamErrorDomainPOSIX, ECONNRESET};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the transfer time-out; a cancel detaches first
        return {kUQStreamErrorDomainPOSIX, ETIMEDOUT};
    default:
        // Domain 0 is none of the known ones, so errorWithStreamError takes its default branch and
        // names it "ErrorDomain_0".
        return {0, static_cast<int>(error)};
    }
}

}  // namespace

UQUrlConnection::UQUrlConnection(const QUrl& url, const QString& method, UQUrlConnectionDelegate* delegate)
    : m_delegate(delegate), m_request(url), m_method(method.toLatin1())
{
}

// Only the address and the raw headers are taken over from `request`, not its attributes or other
// settings. When the thread runs no event loop, fetch blocks, so the delegate hears the outcome
// before the caller receives the connection.
std::unique_ptr<UQUrlConnection> UQUrlConnection::connectionWithRequest(const QNetworkRequest& request, const QString& method,
                                                                        const QByteArray& body, UQUrlConnectionDelegate* delegate)
{
    auto connection = std::make_unique<UQUrlConnection>(request.url(), method, delegate);
    for (const QByteArray& name : request.rawHeaderList())
        connection->m_request.setRawHeader(name, request.rawHeader(name));
    connection->setBody(body);
    connection->fetch();
    return connection;
}

UQUrlConnection::~UQUrlConnection()
{
    // Cuts off the reply's signals before the manager, which owns the reply, is deleted; the
    // delegate is not told.
    detach();
    delete m_network;
}

bool UQUrlConnection::addValue(const QString& value, const QString& field)
{
    if (field.isEmpty() || field.contains(QLatin1Char(':')) || !isHeaderText(field) || !isHeaderText(value)) {
        // The log line names the field but leaves out the value, which may be a credential.
        // simplified() turns line breaks into spaces, so the entry stays on one line.
        foundation::logMessage("Refused header field %@", {field.simplified()});
        return false;
    }
    m_request.setRawHeader(field.toUtf8(), value.toUtf8());
    return true;
}

bool UQUrlConnection::requestAddHeaders(const QMap<QString, QString>& headers)
{
    bool allAdded = true;
    // addValue stands first in the expression so that it still runs for the remaining headers
    // after one was refused.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        allAdded = addValue(it.value(), it.key()) && allAdded;
    return allAdded;
}

// Joins the two with a colon and encodes the UTF-8 bytes as Base64: user "a" with password "b"
// gives "Basic YTpi".
void UQUrlConnection::setAuthenticationWithUser(const QString& user, const QString& password)
{
    // Sent only where every address is HTTPS or this machine (fetch refuses anything else).
    m_request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
}

int UQUrlConnection::fetch()
{
    // This check precedes the reset, so a refused address leaves earlier results and a running
    // exchange untouched, and the delegate hears nothing.
    if (!FlickrAddressPolicy::isAllowedAddress(m_request.url())) {
        foundation::logMessage("Error creating readStream");
        return -1;
    }
    // An exchange still under way is dropped without a message to the delegate.
    detach();
    m_body.clear();
    m_responseHeaders.clear();
    m_statusCode = -1;
    m_tooLarge = false;
    m_done = false;

    // The adjustments below go to a copy, so m_request stays as the caller built it for a later
    // fetch.
    QNetworkRequest request = m_request;
    FlickrAddressPolicy::prepare(request);
    // A server that stops sending ends the fetch, so a blocking fetch always returns.
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    // A network manager may be used only on the thread it lives in, so a fetch from a different
    // thread gets a new one; otherwise the existing one is reused.
    if (!m_network || m_network->thread() != QThread::currentThread()) {
        delete m_network;
        m_network = FlickrAddressPolicy::makeNetworkManager();
    }
    QNetworkReply* reply = m_network->sendCustomRequest(request, m_method, m_requestBody);
    if (!reply) {
        foundation::logMessage("Failed to open read stream:  %@", {QStringLiteral("no reply")});
        return -1;
    }
    m_reply = reply;
    FlickrAddressPolicy::guardRedirects(reply);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        m_statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_responseHeaders = m_reply->rawHeaderPairs();
        if (m_delegate)
            m_delegate->uqconnectionDidReceiveResponse(this);
    });
    connect(reply, &QNetworkReply::readyRead, this, &UQUrlConnection::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &UQUrlConnection::finished);

    // With a loop already running, fetch returns at once and that loop delivers the signals.
    // Otherwise it blocks until finished() or fail() sets m_done; even then 0 means only that the
    // request was sent, and the outcome goes to the delegate.
    if (QThread::currentThread()->loopLevel() == 0) {
        // Nobody runs this thread's event loop: run it here until the response has ended.
        foundation::logMessage("Orvelle: CFRunLoopRun...\n");
        QEventLoop loop;
        while (!m_done)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        foundation::logMessage("Orvelle: CFRunLoopRun complete.\n");
    }
    return 0;
}

void UQUrlConnection::cancel()
{
    // Before a fetch or after its end there is nothing to cancel, so the delegate does not get a
    // second final message.
    if (m_done || !m_reply)
        return;
    fail(errorWithStreamError(kUQStreamErrorDomainPOSIX, ETIMEDOUT));
}

std::optional<QPair<QByteArray, QByteArray>> UQUrlConnection::cookiesFromResponseHeaderFields() const
{
    QList<QNetworkCookie> cookies;
    for (const auto& [name, value] : m_responseHeaders) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookies += QNetworkCookie::parseCookies(value);
    }
    // A temporary jar applies the domain, path, expiry and secure-only rules, leaving just the
    // cookies that belong in a request to this address. Cookies a=1 and b=2 end up as "a=1; b=2".
    QNetworkCookieJar jar;
    jar.setCookiesFromUrl(cookies, m_request.url());
    const QList<QNetworkCookie> returned = jar.cookiesForUrl(m_request.url());
    if (returned.isEmpty())
        return std::nullopt;
    QByteArrayList pairs;
    for (const QNetworkCookie& cookie : returned)
        pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    return QPair<QByteArray, QByteArray>("Cookie", pairs.join("; "));
}

QString UQUrlConnection::dictionaryToUrlEncodedString(const QList<QPair<QString, QString>>& pairs)
{
    QString encoded;
    for (const auto& [name, value] : pairs) {
        encoded += encoded.isEmpty() ? QString() : QStringLiteral("&");
        // Names are inserted as given, so they must already be fit for a query. The pairs ("a", "x
        // y") and ("b", "&") give a=x%20y&b=%26.
        encoded += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return encoded;
}

FlickrError UQUrlConnection::errorWithStreamError(int domain, int code)
{
    switch (domain) {
    case kUQStreamErrorDomainNetDB:
        foundation::logMessage("Got NetDB(DNS) error:(7==No Address) %d", {code});
        return {QStringLiteral("CFStreamErrorDomainNetDB"), code, QStringLiteral("Failed to resolve hostname.")};
    case kUQStreamErrorDomainSSL:
        foundation::logMessage("Got SSL error: %d", {code});
        return {QStringLiteral("CFStreamErrorDomainSSL"), code, QStringLiteral("SSL Problem")};
    case kUQStreamErrorDomainPOSIX: {
        foundation::logMessage("Got POSIX error:(%d) %s", {code, QString::fromLocal8Bit(std::strerror(code))});
        std::optional<QString> description;
        // Other POSIX codes, such as ETIMEDOUT, carry no description.
        if (code == ECONNREFUSED)
            description = QStringLiteral("Unable to establish a network connection, check your network settings, or specify a proxy server.");
        return {QStringLiteral("NSPOSIXErrorDomain"), code, description};
    }
    default:
        foundation::logMessage("Got error: %d %d", {domain, code});
        return {QStringLiteral("ErrorDomain_%1").arg(domain), code, std::nullopt};
    }
}

void UQUrlConnection::readAvailable()
{
    // An aborted reply is closed and can no longer be read.
    if (!m_reply || m_tooLarge || !m_reply->isOpen())
        return;
    // Asks for one byte more than still fits: a body of exactly 1048576 bytes passes, and byte
    // 1048577 trips the check below.
    const QByteArray data = m_reply->read(kMaximumBodySize + 1 - m_body.size());
    if (m_body.size() + data.size() > kMaximumBodySize) {
        // Set before abort(), which can emit finished() from within the call; finished() then
        // reports the size as the cause. The surplus data reaches neither m_body nor the delegate.
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (data.isEmpty())
        return;
    m_body += data;
    if (m_delegate)
        m_delegate->uqconnectionDidReceiveData(this, data);
}

void UQUrlConnection::finished()
{
    if (!m_reply || m_done)
        return;
    // Collects what is still buffered in the reply, which may itself push the body over the limit,
    // hence the test that follows.
    readAvailable();
    QNetworkReply* reply = m_reply;
    // The specific causes come first: a reply aborted for its size already has an HTTP status, so
    // the test further down would let it pass as a complete response.
    if (m_tooLarge) {
        fail({QString::fromLatin1(kFlickrConnectionErrorDomain), kFlickrReplyTooLargeCode, QStringLiteral("The response is larger than 1 MiB")});
        return;
    }
    if (reply->property(kFlickrRedirectRefusedProperty).toBool()) {
        fail({QString::fromLatin1(kFlickrConnectionErrorDomain), kFlickrRedirectRefusedCode,
              QStringLiteral("The server redirected to an address that is not allowed")});
        return;
    }
    // Qt also reports statuses such as 404 as errors. Once a status exists the exchange counts as
    // loaded, and the delegate learns of the 404 from responseStatusCode().
    if (reply->error() != QNetworkReply::NoError && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        const auto [domain, code] = streamError(reply->error());
        fail(errorWithStreamError(domain, code));
        return;
    }
    // Copied before detach() gives up the reply.
    m_statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_responseHeaders = reply->rawHeaderPairs();
    detach();
    m_done = true;
    if (m_delegate)
        m_delegate->uqconnectionDidFinishLoading(this);
}

// Ends the link to the current reply without telling the delegate; does nothing when there is
// none. m_reply is cleared and the signals are disconnected before abort(), whose finished signal
// would otherwise re-enter finished(). The reply is deleted later, not at once, because this can
// run inside one of its own signals.
void UQUrlConnection::detach()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void UQUrlConnection::fail(const FlickrError& error)
{
    // The exchange is closed and marked done before the callback, so a cancel() made from there
    // has no effect.
    detach();
    m_done = true;
    if (m_delegate)
        m_delegate->uqconnectionDidFailWithError(this, error);
}
