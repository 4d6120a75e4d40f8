/*
 * Turns angles into text with a degree sign and reads such text back as a number. Numbers are
 * narrowed to float in both directions, so display and input work at the same precision. Values
 * that are neither strings nor numbers are logged and give no text.
 */
#include "DegreeFormatter.h"

#include "foundation/Log.h"

namespace {

QString numberText(const QVariant& number)
{
    return appkit::Formatter::fixed(double(number.toFloat()), 1);
}

}  // namespace

std::optional<QString> DegreeFormatter::stringForObjectValue(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QString)
        return value.toString() + QChar(kDegreeSign);
    if (isNumber(value))
        return numberText(value) + QChar(kDegreeSign);
    foundation::logMessage("%@: stringForObjectValue: unknown class: %@\n", {QStringLiteral("DegreeFormatter"), className(value)});
    return std::nullopt;
}

std::optional<text::AttributedString> DegreeFormatter::attributedStringForObjectValue(const QVariant& value,
                                                                                      const text::Attributes& attributes) const
{
    if (value.typeId() == QMetaType::QString)
        return text::AttributedString(value.toString(), attributes);
    if (isNumber(value)) {
        text::AttributedString result(numberText(value), attributes);
        // The sign gets its own copy of the attributes, so the alternate colour never reaches the
        // digits; without one, the sign looks like them.
        text::Attributes signAttributes = attributes;
        if (m_alternateColor)
            signAttributes.foregroundColor = *m_alternateColor;
        result.append(text::AttributedString(QString(QChar(kDegreeSign)), signAttributes));
        return result;
    }
    foundation::logMessage("%@: attributedStringForObjectValue: unknown class: %@\n",
                           {QStringLiteral("DegreeFormatter"), className(value)});
    return std::nullopt;
}

bool DegreeFormatter::getObjectValue(QVariant* value, const QString& string, QString*) const
{
    // Parsing succeeds whatever the text holds, and the error string is never filled in. A null
    // value pointer merely skips storing the result.
    if (value)
        *value = QVariant(float(leadingNumber(string)));
    return true;
}
