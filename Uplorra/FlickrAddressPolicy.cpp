/*
 * Judges addresses by their text alone, without a name lookup, and applies that judgement both to
 * new requests and to redirects. A request goes through prepare before it is sent and its reply
 * through guardRedirects right after. The two belong together: prepare makes Qt hold a redirect
 * until redirectAllowed is emitted, and guardRedirects is what emits it.
 */
#include "FlickrAddressPolicy.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "foundation/Log.h"

namespace {

class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        // Sent through a proxy, a loopback address would mean the proxy's machine, not this one.
        if (FlickrAddressPolicy::isLoopbackHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

}  // namespace

QNetworkAccessManager* FlickrAddressPolicy::makeNetworkManager()
{
    auto* network = new QNetworkAccessManager();
    // The manager takes ownership of the factory.
    network->setProxyFactory(new SystemProxyFactory);
    return network;
}

bool FlickrAddressPolicy::isLoopbackHost(const QString& host)
{
    // Brackets are stripped so that "[::1]" parses like "::1". A name such as "localhost" gives a
    // null address and so false.
    QString literal = host;
    if (literal.startsWith(QLatin1Char('[')) && literal.endsWith(QLatin1Char(']')))
        literal = literal.mid(1, literal.size() - 2);
    const QHostAddress address(literal);
    return !address.isNull() && address.isLoopback();
}

bool FlickrAddressPolicy::isAllowedAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(address.host());
}

bool FlickrAddressPolicy::isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isAllowedAddress(to))
        return false;
    // An HTTP loopback target passes the check above, yet is refused when the redirect comes from
    // an HTTPS address.
    const bool downgrade = from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() != QLatin1String("https");
    return !downgrade;
}

bool FlickrAddressPolicy::isBaseAddress(const QUrl& address)
{
    return isAllowedAddress(address) && (address.path().isEmpty() || address.path() == QLatin1String("/")) &&
           !address.hasQuery() && !address.hasFragment();
}

void FlickrAddressPolicy::prepare(QNetworkRequest& request)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
}

void FlickrAddressPolicy::guardRedirects(QNetworkReply* reply)
{
    if (!reply)
        return;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        const QUrl from = reply->url();
        // A relative target becomes absolute here; an absolute one stays as it is.
        const QUrl to = from.resolved(target);
        if (isAllowedRedirect(from, to)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        foundation::logMessage("Refused redirect from %@ to %@", {from.toDisplayString(QUrl::RemoveQuery), to.toDisplayString(QUrl::RemoveQuery)});
        // Set before abort(), which emits finished at once: handlers of that signal read this
        // property.
        reply->setProperty(kFlickrRedirectRefusedProperty, true);
        reply->abort();
    });
}
