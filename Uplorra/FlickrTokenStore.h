#pragma once
// The user's token for the photo-sharing service, kept in the desktop's secret store (the Secret
// Service, through QtKeychain) under the one item name `FlickrToken`, never in plain preferences
// and never in a plain-text fallback. A store that cannot be reached is a failure with one log line;
// the token is never logged.
//
// The keychain library runs every job of the process through one queue object, which lives on the
// thread of the first job and hears of each job's end by a posted event that names the job: a job
// on any other thread is gone (and the process with it) before that event arrives. So every call
// runs its job on the application's main thread, in its event loop, and a call from another thread
// (an upload's rejected token, on an export thread) waits for it there; the main thread must not be
// waiting for that thread meanwhile.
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
    ReadResult readTokenOnMainThread(QString* token) const;
    bool writeTokenOnMainThread(const QString& token);
    bool deleteTokenOnMainThread();

    QString m_serviceName;
};
