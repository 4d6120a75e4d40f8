#pragma once
// Addresses of the service: the signed GET address of a REST call, and any address whose query is
// a list of name and value pairs. Values are signed as they are and written percent-encoded
// (RFC 3986: everything but letters, digits and "-._~").
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "FlickrAuth.h"

class FlickrUrl {
public:
    // The REST endpoint on `apiBaseAddress` with "api_key", "method", "frob" (for the token
    // request) or "auth_token" (when signed in), the caller's parameters, and "api_sig" last.
    static QUrl flickrURLWithAuth(const FlickrAuth& auth, const QUrl& apiBaseAddress, const QString& method,
                                  const FlickrParameters& parameters);
    // `path` on `baseAddress` with the pairs as its query, in the order given.
    static QUrl addressWithQuery(const QUrl& baseAddress, const QString& path, const QList<QPair<QString, QString>>& pairs);
};
