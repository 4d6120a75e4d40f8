#pragma once
// A plain HTTP connection: a request message with headers, optional Basic authentication and a
// body, fetched on the calling thread's event loop (which it runs itself when none is running),
// with the system's proxy settings and readable network errors. It keeps to the client's rules:
// HTTPS with checked certificates, plain HTTP to this machine only, safe redirects, and at most
// 1 MiB of response body.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "FlickrError.h"

class UQUrlConnectionDelegate;

// The stream error domains that errorWithStreamError knows.
inline constexpr int kUQStreamErrorDomainPOSIX = 1;
inline constexpr int kUQStreamErrorDomainSSL = 3;
inline constexpr int kUQStreamErrorDomainNetDB = 12;

class UQUrlConnection : public QObject {
public:
    static constexpr qint64 kMaximumBodySize = 1024 * 1024;
    static constexpr int kTransferTimeoutMilliseconds = 60000;

    // An HTTP/1.1 request for `url` with `method`; nothing starts until fetch.
    UQUrlConnection(const QUrl& url, const QString& method, UQUrlConnectionDelegate* delegate);
    // A connection for `request` (its address and headers), `method` and `body`, fetched at once.
    static std::unique_ptr<UQUrlConnection> connectionWithRequest(const QNetworkRequest& request, const QString& method, const QByteArray& body,
                                                                  UQUrlConnectionDelegate* delegate);
    ~UQUrlConnection() override;

    // Header names and values with a line break (or a name with a colon) are refused (false).
    bool addValue(const QString& value, const QString& field);
    bool requestAddHeaders(const QMap<QString, QString>& headers);
    void setAuthenticationWithUser(const QString& user, const QString& password);
    void setBody(const QByteArray& body) { m_requestBody = body; }

    // 0 when the request went out, −1 otherwise (logged).
    int fetch();
    // Reports a time-out to the delegate and closes the connection.
    void cancel();

    // The response's HTTP status, or −1 before there is a response.
    int responseStatusCode() const { return m_statusCode; }
    const QByteArray& body() const { return m_body; }
    // The "Cookie" header that sends back the cookies the response set for the request's address,
    // or nothing when it set none.
    std::optional<QPair<QByteArray, QByteArray>> cookiesFromResponseHeaderFields() const;

    // name=value pairs joined by "&" in the order given, values percent-encoded as UTF-8.
    static QString dictionaryToUrlEncodedString(const QList<QPair<QString, QString>>& pairs);
    // The error for a stream error domain and code, logged.
    static FlickrError errorWithStreamError(int domain, int code);

private:
    void readAvailable();
    void finished();
    void detach();
    void fail(const FlickrError& error);

    UQUrlConnectionDelegate* m_delegate = nullptr;
    QNetworkRequest m_request;
    QByteArray m_method;
    QByteArray m_requestBody;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QList<QNetworkReply::RawHeaderPair> m_responseHeaders;
    int m_statusCode = -1;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_done = false;
};
