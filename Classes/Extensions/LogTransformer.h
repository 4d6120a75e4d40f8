#pragma once
// The layer inspector's slider mapping: y = 2.275 · log10(x + 0.75), so 0.25 ↔ 0, 9.25 ↔ 2.275 and
// 99.25 ↔ 4.55. Defined for x > −0.75. Registered as "LogTransformer".
#include "IFFloatValueTransformer.h"

class LogTransformer : public IFFloatValueTransformer {
protected:
    QString className() const override { return QStringLiteral("LogTransformer"); }
    QVariant transformedFloat(float x) const override;
    QVariant reverseTransformedFloat(float y) const override;
};
