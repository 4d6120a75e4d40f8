#pragma once
// Which addresses the photo-sharing client may talk to, and how its requests are made safe: HTTPS
// with the peer's certificate and host name checked for every address, plain HTTP only for a
// loopback address (a service on this machine), and redirects only to such addresses and never
// from HTTPS down to HTTP.
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Set (true) on a reply that `guardRedirects` stopped, so its owner can tell why it failed.
inline constexpr const char* kFlickrRedirectRefusedProperty = "flickrRedirectRefused";
class QNetworkRequest;

class FlickrAddressPolicy {
public:
    // A literal loopback address (127.0.0.0/8 or ::1); names are not trusted to resolve there.
    static bool isLoopbackHost(const QString& host);
    // HTTPS to any host, or HTTP to a loopback address; no user name or password in the address.
    static bool isAllowedAddress(const QUrl& address);
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);
    // A base address is a scheme and host (and port) with nothing after it.
    static bool isBaseAddress(const QUrl& address);

    // A network manager for the calling thread that takes the system's proxy settings, except for
    // loopback addresses, which are always reached directly. The caller owns it.
    static QNetworkAccessManager* makeNetworkManager();

    // Certificate and host-name checks on, redirects left to `guardRedirects`, nothing cached.
    static void prepare(QNetworkRequest& request);
    // Lets the reply follow a redirect only when `isAllowedRedirect` holds; otherwise the reply is
    // aborted (and so fails) before anything is sent to the new address.
    static void guardRedirects(QNetworkReply* reply);
};
