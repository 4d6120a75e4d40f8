/*
 * Wraps the float arithmetic of the subclasses in shared handling of special values. Both
 * directions sort out missing values, pass-through and non-numeric values in that order, and only
 * what remains reaches transformedFloat() or reverseTransformedFloat().
 */
#include "IFFloatValueTransformer.h"

#include "appkit/Formatter.h"
#include "foundation/Log.h"

using appkit::Formatter;

QVariant IFFloatValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    if (passesValuesUnchanged())
        return value;
    if (!Formatter::answersFloatValue(value)) {
        foundation::logMessage("%@: value is %@:%@\n", {className(), Formatter::className(value), value});
        return value;
    }
    return transformedFloat(Formatter::floatValue(value));
}

QVariant IFFloatValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    // Tested first, so a one-way transformer gets the base class's answer even for a missing
    // value, not 0.
    if (!allowsReverseTransformation())
        return appkit::ValueTransformer::reverseTransformedValue(value);
    if (!value.isValid())
        return QVariant(0.0f);
    if (passesValuesUnchanged())
        return value;
    if (!Formatter::answersFloatValue(value)) {
        foundation::logMessage("%@: reverse value is %@:%@\n", {className(), Formatter::className(value), value});
        return value;
    }
    return reverseTransformedFloat(Formatter::floatValue(value));
}

QVariant IFFloatValueTransformer::reverseTransformedFloat(float) const
{
    // A subclass that allows the reverse direction must override this, or numbers come back as
    // none.
    return {};
}
