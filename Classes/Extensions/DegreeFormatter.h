#pragma once
// Angles in text fields: one decimal and the degree sign, which is U+02DA (ring above). The sign
// may be drawn in an alternate colour. Typed text reads as the number at its start, or 0.
#include "appkit/Formatter.h"
#include "gfx/Color.h"

class DegreeFormatter : public appkit::Formatter {
public:
    static constexpr char16_t kDegreeSign = u'\u02DA';

    const std::optional<gfx::Color>& alternateColor() const { return m_alternateColor; }
    void setAlternateColor(std::optional<gfx::Color> color) { m_alternateColor = std::move(color); }

    std::optional<QString> stringForObjectValue(const QVariant& value) const override;
    std::optional<text::AttributedString> attributedStringForObjectValue(const QVariant& value,
                                                                         const text::Attributes& attributes) const override;
    bool getObjectValue(QVariant* value, const QString& string, QString* errorDescription) const override;

private:
    std::optional<gfx::Color> m_alternateColor;
};
