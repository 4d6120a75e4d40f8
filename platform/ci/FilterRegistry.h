/*
 * Declares the table that turns a filter name or class name into a new filter, filling in the
 * built-ins on first lookup.
 */
#pragma once
// The process-wide table of filter names and class names behind Filter::filterWithName.
#include "Filter.h"

#include <QHash>

#include <mutex>

namespace ci {

class FilterRegistry {
public:
    static FilterRegistry& shared();

    void add(const QString& name, const QString& className, Filter::Constructor constructor,
             const QVariantMap& attributes);
    std::unique_ptr<Filter> make(const QString& name);
    QStringList names();

private:
    FilterRegistry() = default;
    struct Entry {
        QString name;
        Filter::Constructor constructor;
        QVariantMap attributes;
    };
    void ensureBuiltins();

    // Guards both hashes.
    std::mutex m_mutex;
    std::once_flag m_builtins;
    QHash<QString, Entry> m_byName;
    // Class name to registered name, which is then looked up in m_byName.
    QHash<QString, QString> m_nameOfClass;
};

}  // namespace ci
