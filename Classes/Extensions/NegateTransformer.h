#pragma once
// x → −x, one way only: a binding through it shows the value and never writes back. Registered as
// "NegateTransformer".
#include "IFFloatValueTransformer.h"

class NegateTransformer : public IFFloatValueTransformer {
public:
    bool allowsReverseTransformation() const override { return false; }

protected:
    QString className() const override { return QStringLiteral("NegateTransformer"); }
    QVariant transformedFloat(float x) const override { return QVariant(-x); }
};
