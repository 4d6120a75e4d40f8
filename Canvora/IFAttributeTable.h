#pragma once
// One table per model class declares its attribute-dictionary keys once: the key, the kind of
// value, how the object writes it and how it reads it back (including the value an absent key
// stands for). The same table drives `attributes`, `setAttributes` and the tests.
//
// Kinds: a boolean also accepts a number (non-zero is YES); an integer accepts any number and
// drops the fraction; a real accepts any number; colours and nested dictionaries must be
// dictionaries, arrays lists, strings strings. A value of the wrong kind counts as absent.
#include "PropertyValues.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

enum class IFAttributeKind { Boolean, Integer, Real, Dictionary, Array, String };

template <typename T>
struct IFAttributeKey {
    const char* key;
    IFAttributeKind kind;
    // The value to write, or nothing when the key is not written in the object's current state.
    std::function<std::optional<QVariant>(const T&)> write;
    // Keys are read in ascending step order (equal steps in table order), so that later keys see
    // the effect of earlier ones. `value` is null when the key is absent or of the wrong kind.
    int readStep;
    std::function<void(T&, const QVariant* value, const QVariantMap& dictionary)> read;
};

namespace IFAttributeValues {

// The value normalised to its kind, or nothing when it is not of that kind.
inline std::optional<QVariant> normalised(const QVariant& v, IFAttributeKind kind)
{
    switch (kind) {
    case IFAttributeKind::Boolean:
        if (std::optional<bool> b = propertyvalues::toBool(v))
            return QVariant(*b);
        return std::nullopt;
    case IFAttributeKind::Integer:
        if (std::optional<qint64> i = propertyvalues::toInteger(v))
            return QVariant(*i);
        return std::nullopt;
    case IFAttributeKind::Real:
        if (std::optional<double> d = propertyvalues::toReal(v))
            return QVariant(*d);
        return std::nullopt;
    case IFAttributeKind::Dictionary:
        if (v.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        return v;
    case IFAttributeKind::Array:
        if (v.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        return v;
    case IFAttributeKind::String:
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

// Reals are written in single precision.
inline QVariant real(double value) { return QVariant(static_cast<float>(value)); }
inline QVariant integer(qint64 value) { return QVariant(value); }
inline QVariant boolean(bool value) { return QVariant(value); }

}  // namespace IFAttributeValues

template <typename T>
QVariantMap IFAttributesFromTable(const std::vector<IFAttributeKey<T>>& table, const T& object)
{
    QVariantMap result;
    for (const IFAttributeKey<T>& entry : table) {
        if (!entry.write)
            continue;
        if (std::optional<QVariant> value = entry.write(object))
            result.insert(QString::fromLatin1(entry.key), *value);
    }
    return result;
}

template <typename T>
void IFApplyAttributesFromTable(const std::vector<IFAttributeKey<T>>& table, T& object, const QVariantMap& dictionary)
{
    std::vector<const IFAttributeKey<T>*> order;
    for (const IFAttributeKey<T>& entry : table)
        if (entry.read)
            order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const IFAttributeKey<T>* a, const IFAttributeKey<T>* b) { return a->readStep < b->readStep; });
    for (const IFAttributeKey<T>* entry : order) {
        const auto found = dictionary.constFind(QString::fromLatin1(entry->key));
        std::optional<QVariant> value;
        if (found != dictionary.constEnd())
            value = IFAttributeValues::normalised(*found, entry->kind);
        entry->read(object, value ? &*value : nullptr, dictionary);
    }
}
