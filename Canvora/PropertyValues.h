#pragma once
// Typed reads from attribute dictionaries. A value of the wrong type counts as absent, so a
// damaged preset can never crash a reader: each function returns nothing unless the key holds a
// value of a usable type. Numbers are interchangeable (a boolean is a number, as in property
// lists), strings and containers are not numbers.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace propertyvalues {

bool isNumber(const QVariant& value);
std::optional<double> toReal(const QVariant& value);
// Reals are truncated toward zero, as a reader that takes an integer value of a number does.
std::optional<qint64> toInteger(const QVariant& value);
std::optional<bool> toBool(const QVariant& value);

std::optional<double> readReal(const QVariantMap& map, const QString& key);
std::optional<qint64> readInteger(const QVariantMap& map, const QString& key);
std::optional<bool> readBool(const QVariantMap& map, const QString& key);
std::optional<QString> readString(const QVariantMap& map, const QString& key);
std::optional<QVariantMap> readMap(const QVariantMap& map, const QString& key);
std::optional<QVariantList> readList(const QVariantMap& map, const QString& key);

}  // namespace propertyvalues
