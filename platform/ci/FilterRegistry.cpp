/*
 * Keeps filter constructors under their names, with a second table leading from class names to
 * those names. Lookups first make sure the built-in filters are registered, then read the tables
 * under the mutex. Constructors run after the mutex is released.
 */
#include "FilterRegistry.h"

#include "BuiltinFilterCatalog.h"

namespace ci {

FilterRegistry& FilterRegistry::shared()
{
    static FilterRegistry registry;
    return registry;
}

void FilterRegistry::ensureBuiltins()
{
    // The built-ins register through add(), which takes the lock itself.
    std::call_once(m_builtins, [this] { BuiltinFilterCatalog::registerAll(*this); });
}

void FilterRegistry::add(const QString& name, const QString& className, Filter::Constructor constructor,
                         const QVariantMap& attributes)
{
    // An empty std::function would throw when make calls it, so it is refused here along with
    // empty names.
    if (name.isEmpty() || !constructor)
        return;
    std::lock_guard lock(m_mutex);
    m_byName.insert(name, Entry{name, std::move(constructor), attributes});
    if (!className.isEmpty())
        m_nameOfClass.insert(className, name);
}

std::unique_ptr<Filter> FilterRegistry::make(const QString& name)
{
    // Must come before the lock: registering the built-ins calls add, which takes the same
    // non-recursive mutex.
    ensureBuiltins();
    Entry entry;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_byName.constFind(name);
        if (it == m_byName.constEnd()) {
            const auto cls = m_nameOfClass.constFind(name);
            if (cls == m_nameOfClass.constEnd())
                return nullptr;
            it = m_byName.constFind(cls.value());
            if (it == m_byName.constEnd())
                return nullptr;
        }
        // Copied out so that the constructor runs unlocked and may itself use the registry.
        entry = it.value();
    }
    std::unique_ptr<Filter> filter = entry.constructor();
    if (!filter)
        return nullptr;
    // The registered name, even when the filter was asked for by its class name.
    filter->m_name = entry.name;
    filter->m_attributes = entry.attributes;
    return filter;
}

QStringList FilterRegistry::names()
{
    ensureBuiltins();
    std::lock_guard lock(m_mutex);
    QStringList list = m_byName.keys();
    // QHash keeps no order, so sorting makes the list stable.
    list.sort();
    return list;
}

}  // namespace ci
