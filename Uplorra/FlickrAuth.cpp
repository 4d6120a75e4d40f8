/*
 * Computes the signature of a call from the shared secret and the parameters.
 */
#include "FlickrAuth.h"

#include <algorithm>

#include "FlickrKeys.h"
#include "MD5Hash.h"

FlickrAuth::FlickrAuth(const QString& apiKey, const QString& sharedSecret)
    : m_APIKey(apiKey), m_sharedSecret(sharedSecret)
{
}

QString FlickrAuth::signatureForCall(const FlickrParameters& parameters) const
{
    FlickrParameters signedParameters = parameters;
    if (!signedParameters.contains(QLatin1String(kFlickrAPIKeyParameter)))
        signedParameters.insert(QLatin1String(kFlickrAPIKeyParameter), m_APIKey);

    // The map orders names by case ("B" before "a"), so they are sorted again. With secret "s",
    // key "k" and parameters b=2, a=1 the hashed text is "sa1api_keykb2".
    QStringList names = signedParameters.keys();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    QString text = m_sharedSecret;
    for (const QString& name : names)
        text += name + signedParameters.value(name);
    return md5HexHash(text);
}
