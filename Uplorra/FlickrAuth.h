#pragma once
// The credentials of the photo-sharing client: the application key and shared secret (given once,
// never changed), the user's token, the one-time frob of a browser authorisation, and the user's
// id. It signs requests; the secret itself never travels.
#include <QMap>
#include <QStringList>
#include <QString>

// Request parameters, names and values as text. Any order serves on the wire: the signature sorts.
using FlickrParameters = QMap<QString, QString>;

class FlickrAuth {
public:
    FlickrAuth(const QString& apiKey, const QString& sharedSecret);

    const QString& APIKey() const { return m_APIKey; }
    const QString& sharedSecret() const { return m_sharedSecret; }
    const QString& authToken() const { return m_authToken; }
    const QString& frob() const { return m_frob; }
    const QString& nsid() const { return m_nsid; }

    // An empty text clears the value.
    void setAuthToken(const QString& token) { m_authToken = token; }
    void setFrob(const QString& frob) { m_frob = frob; }
    void setNSID(const QString& nsid) { m_nsid = nsid; }
    bool hasAuthToken() const { return !m_authToken.isEmpty(); }

    // The MD5 of the secret followed by every name and its raw value, names in case-insensitive
    // order, as lowercase hexadecimal. "api_key" is added (on a copy) when the parameters lack it.
    QString signatureForCall(const FlickrParameters& parameters) const;

private:
    QString m_APIKey;
    QString m_sharedSecret;
    QString m_authToken;
    QString m_frob;
    QString m_nsid;
};
