/*
 * Keeps a process-wide table of transformers by name and supplies the default reverse conversion.
 * The static functions reach one shared table and hold its mutex while they read or change it. The
 * conversions themselves run outside that lock.
 */
#include "appkit/ValueTransformer.h"

#include "foundation/Log.h"

#include <QHash>
#include <QMutex>

namespace appkit {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<ValueTransformer>> transformers;
};

Registry& registry()
{
    // Built on first use, so registering from another file's static initialiser works.
    static Registry shared;
    return shared;
}

}  // namespace

ValueTransformer::~ValueTransformer() = default;

QVariant ValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!allowsReverseTransformation()) {
        foundation::logMessage("Value transformer cannot reverse-transform %@", {value});
        return {};
    }
    return transformedValue(value);
}

void ValueTransformer::setValueTransformer(const QString& name, std::shared_ptr<ValueTransformer> transformer)
{
    Registry& shared = registry();
    QMutexLocker lock(&shared.mutex);
    if (transformer)
        shared.transformers.insert(name, std::move(transformer));
    else
        shared.transformers.remove(name);
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name)
{
    Registry& shared = registry();
    QMutexLocker lock(&shared.mutex);
    // The caller gets shared ownership, so the transformer stays alive even if its name is removed
    // or replaced meanwhile.
    return shared.transformers.value(name);
}

QStringList ValueTransformer::valueTransformerNames()
{
    Registry& shared = registry();
    QMutexLocker lock(&shared.mutex);
    QStringList names = shared.transformers.keys();
    // QHash keeps no order, so sorting makes the list repeatable.
    names.sort();
    return names;
}

}  // namespace appkit
