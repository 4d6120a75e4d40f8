#pragma once
// Named notifications between the plug-ins' objects: a string name, the object that posts (or that
// the notification is about) and a user-info map, delivered synchronously on the posting thread.
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace foundation {

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    // Calls `callback` for every notification named `name` (an empty name: every name) posted with
    // `object` (nullptr: any object). Answers a token for removeObserver (never 0).
    quint64 addObserver(const QString& name, const void* object, Callback callback);
    // Stops the observer; from then on it is not called, even by a delivery already under way on this
    // thread. Unknown tokens and 0 are ignored. A call already running on another thread finishes.
    void removeObserver(quint64 token);

    // Calls the matching observers in the order they were added, on this thread, before returning.
    // Observers added during the delivery are not called for it.
    void postNotification(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});

private:
    struct Observer;
    QMutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    quint64 m_nextToken = 1;
};

}  // namespace foundation
