/*
 * Turns a fraction into per cent text and a per cent number back into a fraction.
 */
#include "PercentageTransformer.h"

#include "appkit/Formatter.h"

#include <algorithm>

QVariant PercentageTransformer::transformedFloat(float x) const
{
    // A negative precision counts as 0 decimals.
    return appkit::Formatter::fixed(double(x) * 100.0, std::max(0, m_precision)) + QStringLiteral(" %");
}

QVariant PercentageTransformer::reverseTransformedFloat(float y) const
{
    return QVariant(float(y / 100.0));
}
