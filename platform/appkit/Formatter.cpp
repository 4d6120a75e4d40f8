/*
 * Supplies what concrete formatters share: styled text made from the plain text, and helpers that
 * read and write numbers without regard to the user's locale. Text becomes a float through
 * leadingNumber and numeric variants through Qt's own conversion, while fixed goes the opposite
 * way, from a double to text. The helpers are static and keep no state.
 */
#include "appkit/Formatter.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace appkit {

Formatter::~Formatter() = default;

std::optional<text::AttributedString> Formatter::attributedStringForObjectValue(const QVariant& value,
                                                                                const text::Attributes& attributes) const
{
    const std::optional<QString> string = stringForObjectValue(value);
    if (!string)
        return std::nullopt;
    return text::AttributedString(*string, attributes);
}

bool Formatter::isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

double Formatter::leadingNumber(const QString& string)
{
    qsizetype i = 0;
    const qsizetype n = string.size();
    while (i < n && string[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (string[i] == QLatin1Char('+') || string[i] == QLatin1Char('-')))
        ++i;
    auto isDigit = [&](qsizetype k) { return k < n && string[k] >= QLatin1Char('0') && string[k] <= QLatin1Char('9'); };
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && string[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    // Counts digits on both sides of the point, so ".5" passes while "-", "." and "+.e3" read as
    // 0.
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // An exponent counts only when digits follow it ("2e" reads 2).
    if (i < n && (string[i] == QLatin1Char('e') || string[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (string[j] == QLatin1Char('+') || string[j] == QLatin1Char('-')))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            end = j;
        }
    }
    // The piece may end in a bare point, as in "5. apples"; it is cut off so that "5" is
    // converted.
    QString number = string.mid(start, end - start);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    bool ok = false;
    const double result = QLocale::c().toDouble(number, &ok);
    return ok ? result : 0;
}

bool Formatter::answersFloatValue(const QVariant& value)
{
    return isNumber(value) || value.typeId() == QMetaType::QString;
}

float Formatter::floatValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return float(leadingNumber(value.toString()));
    if (isNumber(value))
        return value.toFloat();
    return 0;
}

QString Formatter::fixed(double value, int precision)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Large enough for any double in fixed notation with up to 100 decimals.
    char buffer[512];
    // The longest result is a sign, 309 integer digits, a point and 100 decimals, 411 characters
    // in all. Raising the upper clamp means enlarging the buffer too.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(precision, 0, 100));
    if (result.ec != std::errc())
        return QString::number(value, 'f', std::clamp(precision, 0, 100));
    // to_chars writes no terminating null, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString Formatter::className(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("nil");
    return QString::fromLatin1(value.typeName());
}

}  // namespace appkit
