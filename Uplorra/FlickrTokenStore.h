#pragma once
// The user's token for the photo-sharing service, kept in the desktop's secret store (the Secret
// Service, through QtKeychain) under the one item name `FlickrToken`, never in plain preferences
// and never in a plain-text fallback. Each call waits, in this thread's event loop, for the store's
// answer. A store that cannot be reached is a failure with one log line; the token is never logged.
#include <QString>

class FlickrTokenStore {
public:
    static constexpr const char* kDefaultServiceName = "Orvelle";
    static constexpr const char* kTokenItemName = "FlickrToken";

    enum class ReadResult { Found, NotFound, Failed };

    // `serviceName` groups the application's items in the store.
    explicit FlickrTokenStore(const QString& serviceName = QString::fromLatin1(kDefaultServiceName));
    virtual ~FlickrTokenStore() = default;

    const QString& serviceName() const { return m_serviceName; }

    ReadResult readToken(QString* token) const;
    bool writeToken(const QString& token);
    // True when no token is stored afterwards (also when there was none).
    bool deleteToken();

private:
    QString m_serviceName;
};
