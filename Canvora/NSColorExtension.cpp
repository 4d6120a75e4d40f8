/*
 * Weighs a colour's RGB components into a luminance and builds the dark and contrast tests on it;
 * a missing luminance passes up as nullopt until each test picks its own default.
 */
#include "NSColorExtension.h"

#include <algorithm>

namespace NSColorExtension {

std::optional<double> relativeLuminance(const gfx::Color& color)
{
    const gfx::Color rgb = color.convertedTo(gfx::ColorSpace::genericRGB());
    if (rgb.isNull() || rgb.numberOfComponents() < 4)
        return std::nullopt;
    const std::vector<double>& c = rgb.components();
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

bool isDarkColor(const gfx::Color& color)
{
    const std::optional<double> luminance = relativeLuminance(color);
    return luminance && *luminance < 0.5;
}

std::optional<double> luminanceRatio(const gfx::Color& color, const gfx::Color& other)
{
    const std::optional<double> l1 = relativeLuminance(color), l2 = relativeLuminance(other);
    if (!l1 || !l2)
        return std::nullopt;
    // Adding 0.05 keeps the divisor above zero for black: white against black gives 1.05 / 0.05 =
    // 21, equal luminances give 1.
    return (std::max(*l1, *l2) + 0.05) / (std::min(*l1, *l2) + 0.05);
}

bool isContrastingColor(const gfx::Color& color, const gfx::Color& other)
{
    const std::optional<double> ratio = luminanceRatio(color, other);
    return !ratio || *ratio > 1.6;
}

}  // namespace NSColorExtension
