#pragma once
// Small pieces of arithmetic the mask kernels share.
#include "ci/Color.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ifmaskkernels {

// 0 at or below edge0, 1 at or above edge1, the cubic Hermite step between; an empty interval is
// a hard step at edge1.
inline double smoothStep(double edge0, double edge1, double x)
{
    if (!(edge1 > edge0))
        return x < edge1 ? 0.0 : 1.0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The colour with its alpha multiplied by a coverage, premultiplied.
inline ci::Pixel coveredColor(const ci::Color& color, double coverage)
{
    const float a = float(std::clamp(color.alpha() * coverage, 0.0, 1.0));
    return {float(color.red()) * a, float(color.green()) * a, float(color.blue()) * a, a};
}

}  // namespace ifmaskkernels
