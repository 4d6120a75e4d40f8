/*
 * Supplies the base class with a scaled, shifted base-10 logarithm and its inverse.
 */
#include "LogTransformer.h"

#include <cmath>

namespace {
constexpr double kScale = 2.275;
constexpr double kOffset = 0.75;
}  // namespace

QVariant LogTransformer::transformedFloat(float x) const
{
    const float shifted = float(double(x) + kOffset);
    return QVariant(float(kScale * std::log10(double(shifted))));
}

QVariant LogTransformer::reverseTransformedFloat(float y) const
{
    // Undoes the forward steps in reverse order: 2.275 / 2.275 = 1, 10^1 = 10, less 0.75 gives
    // 9.25.
    return QVariant(float(std::pow(10.0, double(y) / kScale) - kOffset));
}
