/*
 * Turns loosely typed QVariant values into optional typed ones, so a caller handles a missing key
 * and an unusable type the same way. The number readers all go through isNumber, which admits a
 * fixed list of types; the string, map and list readers demand the exact type. No reader changes
 * the map.
 */
#include "PropertyValues.h"

#include <algorithm>
#include <cmath>

namespace propertyvalues {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<double> toReal(const QVariant& value)
{
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> toInteger(const QVariant& value)
{
    const auto real = toReal(value);
    if (!real || !std::isfinite(*real))
        return std::nullopt;
    if (value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double) {
        // Converting a double outside qint64's range is undefined, so the value is held within
        // ±9.0e18 first: 1e30 gives 9.0e18, and -2.7 gives -2.
        const double clamped = std::clamp(std::trunc(*real), -9.0e18, 9.0e18);
        return qint64(clamped);
    }
    // Integer types skip the double, which cannot hold every whole number above 2^53 exactly.
    return value.toLongLong();
}

std::optional<bool> toBool(const QVariant& value)
{
    const auto real = toReal(value);
    if (!real)
        return std::nullopt;
    return *real != 0;
}

std::optional<double> readReal(const QVariantMap& map, const QString& key)
{
    // A missing key yields an invalid QVariant, whose type is not in isNumber's list, so it ends
    // as nullopt.
    return toReal(map.value(key));
}

std::optional<qint64> readInteger(const QVariantMap& map, const QString& key)
{
    return toInteger(map.value(key));
}

std::optional<bool> readBool(const QVariantMap& map, const QString& key)
{
    return toBool(map.value(key));
}

std::optional<QString> readString(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QVariantMap> readMap(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QVariantList> readList(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

}  // namespace propertyvalues
