#pragma once
// Checks any model class's attribute table (Canvora/IFAttributeTable.h) against the class itself:
// every written key is a row of the table and has its kind's stored type; a written dictionary
// reads back into a new object as the same dictionary; an absent key follows its row's absent
// rule; a wrong-typed value reads as if the key were absent. A class's test supplies how to make an
// object and how to move all its keys away from their defaults:
//
//     attributetable::Subject<IFDropShadow> subject;
//     subject.make = [] { return std::make_unique<IFDropShadow>(); };
//     subject.change = [](IFDropShadow& s) { s.setDropShadowEnabled(true); … };
//     attributetable::expectTableDrivesAttributes(IFDropShadow::attributeTable(), subject);
#include "IFAttributeTable.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>

namespace attributetable {

template <typename T>
struct Subject {
    // A new object, as the class makes it before reading a dictionary.
    std::function<std::unique_ptr<T>()> make;
    // Moves every written key away from its default (and from its absent value).
    std::function<void(T&)> change = [](T&) {};
    // The class's own writer and reader; by default `attributes()` and `setAttributes(…)`.
    // (Layers name them `layerAttributes` and `setLayerAttributes`.)
    std::function<QVariantMap(const T&)> attributes = [](const auto& o) -> QVariantMap {
        if constexpr (requires { o.attributes(); })
            return o.attributes();
        else if constexpr (requires { o.layerAttributes(); })
            return o.layerAttributes();
        else
            return QVariantMap();  // a class with other names: its test supplies the writer
    };
    std::function<void(T&, const QVariantMap&)> setAttributes = [](auto& o, const QVariantMap& d) {
        if constexpr (requires { o.setAttributes(d); })
            o.setAttributes(d);
        else if constexpr (requires { o.setLayerAttributes(d); })
            o.setLayerAttributes(d);
    };
    // Keys whose values differ between any two objects (fresh identifiers): never compared.
    QStringList unstableKeys;

    std::unique_ptr<T> changed() const
    {
        std::unique_ptr<T> object = make();
        change(*object);
        return object;
    }
    QVariantMap written(const T& object) const
    {
        QVariantMap result = attributes(object);
        for (const QString& key : unstableKeys)
            result.remove(key);
        return result;
    }
    // The dictionary a changed object writes after reading the given one.
    QVariantMap afterReading(const QVariantMap& dictionary) const
    {
        std::unique_ptr<T> object = changed();
        setAttributes(*object, dictionary);
        return written(*object);
    }
};

inline QString keyOf(const char* name)
{
    return QString::fromLatin1(name);
}

inline std::string describe(const QVariant& value)
{
    return value.isValid() ? std::string(value.metaType().name()) + " " + value.toString().toStdString() : "(none)";
}

// The two dictionaries hold the same keys with equal values of equal types; each difference is reported.
inline void expectSameDictionary(const QVariantMap& actual, const QVariantMap& expected, const std::string& what)
{
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    for (const QString& key : keys)
        EXPECT_EQ(actual.value(key), expected.value(key))
            << what << ": " << key.toStdString() << " is " << describe(actual.value(key)) << ", expected "
            << describe(expected.value(key));
}

// A value no reader of the kind accepts.
inline QVariant wrongTypedValue(IFAttributeKind kind)
{
    switch (kind) {
    case IFAttributeKind::Boolean:
    case IFAttributeKind::Integer:
    case IFAttributeKind::Real:
    case IFAttributeKind::RealAsInteger:
    case IFAttributeKind::RealAsBoolean:
        return QStringLiteral("x");
    default:
        return 7;
    }
}

// What a changed object writes: only keys of the table, each with its kind's stored type.
template <typename T>
void expectWrittenKinds(const std::vector<IFAttributeKey<T>>& table, const Subject<T>& subject)
{
    const QVariantMap written = subject.attributes(*subject.changed());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const IFAttributeKey<T>& r) {
            return r.write && !r.migration && keyOf(r.key) == it.key();
        });
        ASSERT_NE(row, table.end()) << "written outside the table: " << it.key().toStdString();
        EXPECT_EQ(it.value().typeId(), int(IFAttributeValues::storedType(row->kind))) << row->key;
    }
}

// A changed object's dictionary, read by a new object, is written again unchanged.
template <typename T>
void expectRoundTrip(const Subject<T>& subject)
{
    const std::unique_ptr<T> original = subject.changed();
    std::unique_ptr<T> reader = subject.make();
    subject.setAttributes(*reader, subject.attributes(*original));
    expectSameDictionary(subject.written(*reader), subject.written(*original), "read back");
}

// Whether a migration row reads the key too (an explicit value then means more than the absent one).
template <typename T>
bool migrationReads(const std::vector<IFAttributeKey<T>>& table, const QString& key)
{
    return std::any_of(table.begin(), table.end(),
                       [&](const IFAttributeKey<T>& r) { return r.migration && r.read && keyOf(r.key) == key; });
}

// Each key left out of a changed object's dictionary, the others present: an Unchanged row keeps the
// object's value, a Fixed row reads as its absent value.
template <typename T>
void expectAbsentRules(const std::vector<IFAttributeKey<T>>& table, const Subject<T>& subject)
{
    const std::unique_ptr<T> original = subject.changed();
    const QVariantMap full = subject.attributes(*original);
    const QVariantMap before = subject.written(*original);
    for (const IFAttributeKey<T>& row : table) {
        if (!row.read || row.migration)
            continue;
        const QString key = keyOf(row.key);
        QVariantMap without = full;
        without.remove(key);
        switch (row.absent) {
        case IFAttributeAbsent::Unchanged: {
            const QVariantMap after = subject.afterReading(without);
            EXPECT_EQ(after.value(key), before.value(key))
                << row.key << ": absent, unchanged: " << describe(after.value(key)) << ", was " << describe(before.value(key));
            break;
        }
        case IFAttributeAbsent::Fixed: {
            EXPECT_TRUE(IFAttributeValues::normalised(row.absentValue, row.kind)) << row.key << ": absent value of its kind";
            if (migrationReads(table, key))
                break;
            QVariantMap withAbsentValue = full;
            withAbsentValue.insert(key, row.absentValue);
            expectSameDictionary(subject.afterReading(without), subject.afterReading(withAbsentValue),
                                 std::string(row.key) + " absent, read as its absent value");
            break;
        }
        case IFAttributeAbsent::Reader:
            break;  // the reader's own rule: the class's tests check it
        }
    }
}

// A wrong-typed value reads as if the key were absent: each key on its own among the others, and
// every key at once.
template <typename T>
void expectWrongTypedValuesCountAsAbsent(const std::vector<IFAttributeKey<T>>& table, const Subject<T>& subject)
{
    const QVariantMap full = subject.attributes(*subject.changed());
    QVariantMap wrongTyped;
    QStringList done;
    for (const IFAttributeKey<T>& row : table) {
        const QString key = keyOf(row.key);
        if ((!row.read && !row.rewrite) || done.contains(key))
            continue;
        done.append(key);
        wrongTyped.insert(key, wrongTypedValue(row.kind));
        QVariantMap one = full, without = full;
        one.insert(key, wrongTypedValue(row.kind));
        without.remove(key);
        expectSameDictionary(subject.afterReading(one), subject.afterReading(without), std::string(row.key) + " wrong-typed");
    }
    expectSameDictionary(subject.afterReading(wrongTyped), subject.afterReading(QVariantMap()), "every key wrong-typed");
}

template <typename T>
void expectTableDrivesAttributes(const std::vector<IFAttributeKey<T>>& table, const Subject<T>& subject)
{
    {
        SCOPED_TRACE("written kinds");
        expectWrittenKinds(table, subject);
    }
    {
        SCOPED_TRACE("round trip");
        expectRoundTrip(subject);
    }
    {
        SCOPED_TRACE("absent keys");
        expectAbsentRules(table, subject);
    }
    {
        SCOPED_TRACE("wrong-typed values");
        expectWrongTypedValuesCountAsAbsent(table, subject);
    }
}

}  // namespace attributetable
