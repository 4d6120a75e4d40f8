#pragma once
// Numbers in text fields with the unit's suffix: " px", " pt", the inch mark (no space), " cm",
// " mm". Typed text always reads as the number at its start (the suffix ignored), or 0.
#include "IFUnitType.h"
#include "appkit/Formatter.h"

#include <QStringList>

class IFUnitFormatter : public appkit::Formatter {
public:
    explicit IFUnitFormatter(quint64 unit = IFUnitPixels);

    quint64 unitType() const { return m_unit; }
    void setUnitType(quint64 unit) { m_unit = unit; }
    // Decimals shown; 0 shows the value truncated to a whole number.
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }

    // Text: the text and the suffix. A number: its float value with `precision` decimals, or
    // truncated toward zero to a 32-bit integer at precision 0, then the suffix. Else none, logged.
    std::optional<QString> stringForObjectValue(const QVariant& value) const override;
    // Text alone in the attributes; a number's text in the attributes and the suffix in dark grey.
    std::optional<text::AttributedString> attributedStringForObjectValue(const QVariant& value,
                                                                         const text::Attributes& attributes) const override;
    bool getObjectValue(QVariant* value, const QString& string, QString* errorDescription) const override;

    // The suffix of the current unit; a unit outside the table has none.
    QString suffix() const;
    // The number's text without suffix.
    QString numberText(const QVariant& number) const;
    // The platform's dark grey, in which suffixes are drawn.
    static gfx::Color suffixColor();

private:
    quint64 m_unit;
    QStringList m_unitStrings;
    int m_precision = 0;
};
