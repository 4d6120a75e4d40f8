#pragma once
// Pixel lengths shown in the output size's unit at its resolution: centimetres "2.54cm",
// millimetres "25.4mm", inches (and points) as two decimals and an inch mark; at pixels values
// pass through unchanged both ways. One shared instance is registered as "UnitTransformer"; the
// editor keeps it current, and each change is announced with "IFTransformerDidChangeNotification"
// so the fields showing lengths redraw.
#include "IFFloatValueTransformer.h"
#include "IFUnitType.h"

inline constexpr const char* IFTransformerDidChangeNotification = "IFTransformerDidChangeNotification";

class UnitTransformer : public IFFloatValueTransformer {
public:
    quint64 unitType() const { return m_unitType; }
    float dpi() const { return m_dpi; }
    // Both store the value and then post the notification, also when nothing changed. The DPI is a
    // positive resolution taken from an output size.
    void setUnitType(quint64 unitType);
    void setDPI(float dpi);

protected:
    QString className() const override { return QStringLiteral("UnitTransformer"); }
    bool passesValuesUnchanged() const override { return m_unitType == IFUnitPixels; }
    QVariant transformedFloat(float x) const override;
    QVariant reverseTransformedFloat(float y) const override;

private:
    quint64 m_unitType = IFUnitPixels;
    float m_dpi = 72.0f;
};
