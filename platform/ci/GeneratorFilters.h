#pragma once
// Unbounded generated images.
#include "Color.h"
#include "Image.h"

namespace ci {

class GeneratorFilters {
public:
    // color0 on and before point0, color1 on and beyond point1, linear (premultiplied) between,
    // across the whole plane. Coinciding points give color1 everywhere.
    static Image linearGradient(const foundation::Point& point0, const foundation::Point& point1, const Color& color0,
                                const Color& color1);
    // Squares of `width` starting at `center`, color0 in the square above and right of it;
    // sharpness below 1 softens the square edges.
    static Image checkerboard(const foundation::Point& center, const Color& color0, const Color& color1, double width,
                              double sharpness);
};

}  // namespace ci
