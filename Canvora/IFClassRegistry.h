#pragma once
// A closed list of the classes of one family that stored dictionaries may name: each class adds
// its maker under its class name, and re-creation by name only ever makes a class on the list.
// Safe from any thread. Each family keeps its one list inside the framework (see
// IFLayerClassRegistry, IFMaskClassRegistry), so every module sees the same list.
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

template <typename Base, typename... Args>
class IFClassRegistry {
public:
    using Maker = std::function<std::unique_ptr<Base>(Args...)>;

    // Adds a class, or replaces the maker of a class added before.
    void registerClass(const QString& className, Maker maker)
    {
        QMutexLocker lock(&m_mutex);
        m_makers.insert(className, std::move(maker));
    }
    bool isRegistered(const QString& className) const
    {
        QMutexLocker lock(&m_mutex);
        return m_makers.contains(className);
    }
    // A new object of the named class, or none when the name is not on the list.
    std::unique_ptr<Base> make(const QString& className, Args... args) const
    {
        Maker maker;
        {
            QMutexLocker lock(&m_mutex);
            const auto found = m_makers.constFind(className);
            if (found == m_makers.constEnd())
                return nullptr;
            maker = *found;
        }
        return maker ? maker(args...) : nullptr;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, Maker> m_makers;
};
