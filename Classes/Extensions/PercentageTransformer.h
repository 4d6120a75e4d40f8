#pragma once
// Fractions shown as per cent text: 0.5 ↔ "50 %" (a space before the sign), with `precision`
// decimals. Registered as "PercentageTransformer" (0 decimals) and "PercentageTransformer2" (2).
#include "IFFloatValueTransformer.h"

class PercentageTransformer : public IFFloatValueTransformer {
public:
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }

protected:
    QString className() const override { return QStringLiteral("PercentageTransformer"); }
    QVariant transformedFloat(float x) const override;
    QVariant reverseTransformedFloat(float y) const override;

private:
    int m_precision = 0;
};
