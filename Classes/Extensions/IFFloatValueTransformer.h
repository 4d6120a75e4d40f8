#pragma once
// What the inspectors' number transformers share: none stays none going forward and becomes 0
// coming back; a value that answers no float value (neither a number nor text) is logged and
// handed back unchanged; text is read by its leading number.
#include "appkit/ValueTransformer.h"

#include <QString>

class IFFloatValueTransformer : public appkit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

protected:
    // The class name the log lines give.
    virtual QString className() const = 0;
    // True while values pass through both ways untouched (the unit transformer at pixels).
    virtual bool passesValuesUnchanged() const { return false; }
    virtual QVariant transformedFloat(float x) const = 0;
    // Only called when allowsReverseTransformation() answers true.
    virtual QVariant reverseTransformedFloat(float y) const;
};
