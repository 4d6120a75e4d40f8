#pragma once
// One table per model class declares its attribute-dictionary keys once: the key, the kind of
// value, how the object writes it, when and how it is read back, and what an absent key means.
// The same table drives `attributes`, `setAttributes` and the tests (tests/support's
// AttributeTableChecks.h walks any table: round trip, absent keys, wrong-typed values).
//
// A row, in the class's .cpp (the key's name is a constant declared once in the class's header):
//
//     {kIFAttributeBlurRadius, IFAttributeKind::Real,                  // key, kind
//      [](const E& e) { return std::optional(IFAttributeValues::real(e.blurRadius())); },  // write
//      30,                                                             // read step
//      [](E& e, const QVariant* v, const QVariantMap&) { e.setBlurRadius(v->toDouble()); },  // read
//      IFAttributeAbsent::Fixed, 0.0},                                 // absent rule and value
//
// Kinds say how a value is stored and what a reader accepts: a boolean also accepts a number
// (non-zero is YES); an integer accepts any number and drops the fraction; a real accepts any
// number. Colours and nested dictionaries must be dictionaries, arrays lists, strings strings. The
// "…As…" kinds are stored as single-precision reals but read as the other kind. A value of the
// wrong kind counts as absent.
//
// Reading: rows are read in ascending step order (equal steps in table order), so later keys see
// the effect of earlier ones; composite keys (a child's dictionary, a list of children) are rows
// like any other. An absent key is handled by the row's absent rule. Older forms of a dictionary
// are read by migration rows: each is named, is never written, and either rewrites the dictionary
// before any key is read (`rewrite`) or reads an older key at its step (`read`).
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

enum class IFAttributeKind {
    Boolean,
    Integer,
    Real,
    Dictionary,
    Array,
    String,
    RealAsInteger,  // an integer stored as a single-precision real, read back without the fraction
    RealAsBoolean,  // a switch stored as the real 1.0 or 0.0, read back as a boolean
    Color,          // a colour dictionary {"Red", "Green", "Blue", "Alpha"}
    Data,           // bytes; an older plain-string form is read too and handed on as the string
};

enum class IFAttributeAbsent {
    Reader,     // the reader is called with no value and decides (resets, clamps, logs)
    Unchanged,  // the reader is not called: the object keeps what it has
    Fixed,      // the reader is called with `absentValue`
};

template <typename T>
struct IFAttributeKey {
    const char* key;
    IFAttributeKind kind;
    // The value to write, or nothing when the key is not written in the object's current state.
    std::function<std::optional<QVariant>(const T&)> write;
    // Keys are read in ascending step order (equal steps in table order). `value` is the stored
    // value normalised to the kind (bool, qint64, double, map, list, string, bytes), the absent
    // value, or null (absent rule Reader).
    int readStep;
    std::function<void(T&, const QVariant* value, const QVariantMap& dictionary)> read;
    IFAttributeAbsent absent = IFAttributeAbsent::Reader;
    // For Fixed: the value read in place of an absent key, in the reader's form.
    QVariant absentValue = {};
    // A migration row's name: what older form it reads. Migration rows are never written.
    const char* migration = nullptr;
    // A migration that turns an older form of the dictionary into today's before any key is read.
    std::function<void(QVariantMap&)> rewrite = nullptr;
    // The other dictionary forms the row belongs to, as bits the class defines (a smaller style
    // dictionary, the keys an older sub-dictionary held); every row belongs to the full form.
    unsigned forms = 0;
};

namespace IFAttributeValues {

// The value normalised to its kind, or nothing when it is not of that kind.
inline std::optional<QVariant> normalised(const QVariant& v, IFAttributeKind kind)
{
    switch (kind) {
    case IFAttributeKind::Boolean:
    case IFAttributeKind::RealAsBoolean:
        if (std::optional<bool> b = propertyvalues::toBool(v))
            return QVariant(*b);
        return std::nullopt;
    case IFAttributeKind::Integer:
    case IFAttributeKind::RealAsInteger:
        if (std::optional<qint64> i = propertyvalues::toInteger(v))
            return QVariant(*i);
        return std::nullopt;
    case IFAttributeKind::Real:
        if (std::optional<double> d = propertyvalues::toReal(v))
            return QVariant(*d);
        return std::nullopt;
    case IFAttributeKind::Dictionary:
    case IFAttributeKind::Color:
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
    case IFAttributeKind::Data:
        if (v.typeId() != QMetaType::QByteArray && v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

// The stored type of a kind.
inline QMetaType::Type storedType(IFAttributeKind kind)
{
    switch (kind) {
    case IFAttributeKind::Boolean:
        return QMetaType::Bool;
    case IFAttributeKind::Integer:
        return QMetaType::LongLong;
    case IFAttributeKind::Real:
    case IFAttributeKind::RealAsInteger:
    case IFAttributeKind::RealAsBoolean:
        return QMetaType::Float;
    case IFAttributeKind::Dictionary:
    case IFAttributeKind::Color:
        return QMetaType::QVariantMap;
    case IFAttributeKind::Array:
        return QMetaType::QVariantList;
    case IFAttributeKind::String:
        return QMetaType::QString;
    case IFAttributeKind::Data:
        return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

// Reals are written in single precision.
inline QVariant real(double value) { return QVariant(static_cast<float>(value)); }
inline QVariant integer(qint64 value) { return QVariant(value); }
inline QVariant boolean(bool value) { return QVariant(value); }
inline QVariant realAsInteger(qint64 value) { return real(double(value)); }
inline QVariant realAsBoolean(bool value) { return real(value ? 1.0 : 0.0); }

}  // namespace IFAttributeValues

// Which rows of a table take part (a dictionary form that leaves some keys out); none means all.
template <typename T>
using IFAttributeRowFilter = std::function<bool(const IFAttributeKey<T>&)>;

// The rows of one of the forms a class defines (see IFAttributeKey::forms).
template <typename T>
IFAttributeRowFilter<T> IFAttributeRowsOfForm(unsigned form)
{
    return [form](const IFAttributeKey<T>& row) { return (row.forms & form) != 0; };
}

template <typename T>
QVariantMap IFAttributesFromTable(const std::vector<IFAttributeKey<T>>& table, const T& object,
                                  const IFAttributeRowFilter<T>& include = nullptr)
{
    QVariantMap result;
    for (const IFAttributeKey<T>& entry : table) {
        if (!entry.write || entry.migration || (include && !include(entry)))
            continue;
        if (std::optional<QVariant> value = entry.write(object))
            result.insert(QString::fromLatin1(entry.key), *value);
    }
    return result;
}

template <typename T>
void IFApplyAttributesFromTable(const std::vector<IFAttributeKey<T>>& table, T& object, const QVariantMap& dictionary,
                                const IFAttributeRowFilter<T>& include = nullptr)
{
    QVariantMap current = dictionary;  // shared until a migration rewrites it
    std::vector<const IFAttributeKey<T>*> order;
    for (const IFAttributeKey<T>& entry : table) {
        if (include && !include(entry))
            continue;
        if (entry.rewrite)
            entry.rewrite(current);
        if (entry.read)
            order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const IFAttributeKey<T>* a, const IFAttributeKey<T>* b) { return a->readStep < b->readStep; });
    for (const IFAttributeKey<T>* entry : order) {
        const auto found = current.constFind(QString::fromLatin1(entry->key));
        std::optional<QVariant> value;
        if (found != current.constEnd())
            value = IFAttributeValues::normalised(*found, entry->kind);
        if (value) {
            entry->read(object, &*value, current);
            continue;
        }
        switch (entry->absent) {
        case IFAttributeAbsent::Reader:
            entry->read(object, nullptr, current);
            break;
        case IFAttributeAbsent::Unchanged:
            break;
        case IFAttributeAbsent::Fixed:
            entry->read(object, &entry->absentValue, current);
            break;
        }
    }
}
