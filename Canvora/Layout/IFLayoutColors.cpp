/*
 * Brings a QColor of whatever colour model to RGB before reading its components.
 */
#include "IFLayoutColors.h"

namespace IFLayoutColors {

gfx::Color deviceRGBColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

}  // namespace IFLayoutColors
