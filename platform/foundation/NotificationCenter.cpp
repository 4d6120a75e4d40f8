/*
 * Keeps a list of observers and delivers each notification to those whose name and object filters
 * match. The mutex guards the list and the token counter but is released before callbacks run.
 * Shared ownership keeps an observer's record alive while a delivery still holds it.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace foundation {

struct NotificationCenter::Observer {
    quint64 token;
    QString name;
    // Only compared by address, never dereferenced.
    const void* object;
    Callback callback;
    // Atomic because postNotification reads it without the mutex.
    std::atomic<bool> removed{false};
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

quint64 NotificationCenter::addObserver(const QString& name, const void* object, Callback callback)
{
    // An empty callback registers nothing and yields 0, which no observer has as its token since
    // counting starts at 1.
    if (!callback)
        return 0;
    QMutexLocker lock(&m_mutex);
    auto observer = std::make_shared<Observer>();
    observer->token = m_nextToken++;
    observer->name = name;
    observer->object = object;
    observer->callback = std::move(callback);
    m_observers.push_back(observer);
    return observer->token;
}

void NotificationCenter::removeObserver(quint64 token)
{
    QMutexLocker lock(&m_mutex);
    const auto found = std::find_if(m_observers.begin(), m_observers.end(), [token](const auto& o) { return o->token == token; });
    if (found == m_observers.end())
        return;
    (*found)->removed = true;
    // Erasing drops only the list's reference; a delivery under way may hold another, and the flag
    // tells it to skip this observer.
    m_observers.erase(found);
}

void NotificationCenter::postNotification(const QString& name, const void* object, const QVariantMap& userInfo)
{
    // Deliver from a snapshot taken under the lock, so observers may add and remove observers (their
    // own included) while being called; each one is checked again just before its call.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& observer : m_observers)
            if ((observer->name.isEmpty() || observer->name == name) && (!observer->object || observer->object == object))
                matching.push_back(observer);
    }
    const Notification notification{name, object, userInfo};
    for (const auto& observer : matching)
        if (!observer->removed)
            observer->callback(notification);
}

}  // namespace foundation
