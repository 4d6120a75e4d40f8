/*
 * Builds request addresses in two steps: flickrURLWithAuth completes and signs the parameters,
 * then addressWithQuery encodes the resulting pairs. The signature is taken over the raw values
 * once all the other parameters are in place, so a parameter added after that point would not be
 * covered by it.
 */
#include "FlickrUrl.h"

#include "FlickrKeys.h"

QUrl FlickrUrl::flickrURLWithAuth(const FlickrAuth& auth, const QUrl& apiBaseAddress, const QString& method,
                                  const FlickrParameters& parameters)
{
    FlickrParameters signedParameters = parameters;
    // A key that the caller already supplied is kept.
    if (!signedParameters.contains(QLatin1String(kFlickrAPIKeyParameter)))
        signedParameters.insert(QLatin1String(kFlickrAPIKeyParameter), auth.APIKey());
    signedParameters.insert(QLatin1String(kFlickrMethodParameter), method);
    // The token request proves the browser authorisation with the frob; every other call carries the token.
    if (method == QLatin1String(kFlickrGetTokenMethod))
        signedParameters.insert(QLatin1String(kFlickrFrobParameter), auth.frob());
    else if (auth.hasAuthToken())
        signedParameters.insert(QLatin1String(kFlickrAuthTokenParameter), auth.authToken());

    QList<QPair<QString, QString>> pairs;
    for (auto it = signedParameters.cbegin(); it != signedParameters.cend(); ++it)
        pairs.append({it.key(), it.value()});
    // The signature covers signedParameters, which does not contain the signature itself.
    pairs.append({QString::fromLatin1(kFlickrSignatureParameter), auth.signatureForCall(signedParameters)});
    return addressWithQuery(apiBaseAddress, QString::fromLatin1(kFlickrRESTPath), pairs);
}

QUrl FlickrUrl::addressWithQuery(const QUrl& baseAddress, const QString& path, const QList<QPair<QString, QString>>& pairs)
{
    QByteArray query;
    for (const auto& [name, value] : pairs) {
        if (!query.isEmpty())
            query += '&';
        // Encoding both sides keeps a separator inside a value from splitting it: the pair ("a",
        // "b&c") becomes a=b%26c.
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl address = baseAddress;
    address.setPath(path);
    // The query is already encoded; strict mode keeps every escape as written.
    address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return address;
}
