/*
 * Turns numbers into field text with a unit suffix and reads typed text back as a float. The plain
 * and the attributed form both build on numberText() and suffix(), so a change of unit or
 * precision affects the two alike.
 */
#include "IFUnitFormatter.h"

#include "foundation/Log.h"

#include <cmath>
#include <limits>

namespace {

// The platform's whole-number conversion: toward zero, saturating at the 32-bit range.
qint32 truncatedInt(double value)
{
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so both are
    // settled before the cast. -2.7 becomes -2, and 3e9 becomes 2147483647.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (truncated <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(truncated);
}

}  // namespace

// The unit value is the index into this table, so the order must follow IFUnitType.
IFUnitFormatter::IFUnitFormatter(quint64 unit)
    : m_unit(unit)
    , m_unitStrings{QStringLiteral(" px"), QStringLiteral(" pt"), QStringLiteral("\""), QStringLiteral(" cm"), QStringLiteral(" mm")}
{
}

QString IFUnitFormatter::suffix() const
{
    // A unit past the table gets no suffix rather than a read beyond it.
    return m_unit < quint64(m_unitStrings.size()) ? m_unitStrings[qsizetype(m_unit)] : QString();
}

QString IFUnitFormatter::numberText(const QVariant& number) const
{
    // Decimals are formatted from the value narrowed to float, whole numbers from the full double:
    // 16777217 keeps its last digit at precision 0, which a float could not hold. A negative
    // precision also takes the whole-number path.
    if (m_precision > 0)
        return appkit::Formatter::fixed(double(number.toFloat()), m_precision);
    return QString::number(truncatedInt(number.toDouble()));
}

gfx::Color IFUnitFormatter::suffixColor()
{
    return gfx::Color::gray(1.0 / 3.0);
}

std::optional<QString> IFUnitFormatter::stringForObjectValue(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QString)
        return value.toString() + suffix();
    if (isNumber(value))
        return numberText(value) + suffix();
    foundation::logMessage("%@: stringForObjectValue: unknown class: %@\n", {QStringLiteral("IFUnitFormatter"), className(value)});
    return std::nullopt;
}

std::optional<text::AttributedString> IFUnitFormatter::attributedStringForObjectValue(const QVariant& value,
                                                                                      const text::Attributes& attributes) const
{
    // Text gets no suffix here, unlike in stringForObjectValue().
    if (value.typeId() == QMetaType::QString)
        return text::AttributedString(value.toString(), attributes);
    if (isNumber(value)) {
        text::AttributedString result(numberText(value), attributes);
        // A copy, so the suffix differs from the number in colour alone.
        text::Attributes suffixAttributes = attributes;
        suffixAttributes.foregroundColor = suffixColor();
        result.append(text::AttributedString(suffix(), suffixAttributes));
        return result;
    }
    foundation::logMessage("%@: attributedStringForObjectValue: unknown class: %@\n",
                           {QStringLiteral("IFUnitFormatter"), className(value)});
    return std::nullopt;
}

bool IFUnitFormatter::getObjectValue(QVariant* value, const QString& string, QString*) const
{
    // Parsing never fails, so the error description is left untouched; "12.5 cm" yields 12.5. A
    // null `value` is allowed and merely skips the store.
    if (value)
        *value = QVariant(float(leadingNumber(string)));
    return true;
}
