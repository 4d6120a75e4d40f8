/*
 * Translates colours between QColor and the drawing type, telling RGB from grey by the number of
 * components alone.
 */
#include "NSColorCGColor.h"

QColor colorWithCGColor(const gfx::Color& color)
{
    const auto& c = color.components();
    if (c.size() >= 4)
        return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    // Grey 0.5 with alpha 0.8 becomes (0.5, 0.5, 0.5, 0.8).
    if (c.size() >= 2)
        return QColor::fromRgbF(float(c[0]), float(c[0]), float(c[0]), float(c[1]));
    return QColor::fromRgbF(0, 0, 0, 1);
}

gfx::Color CGColorCopy(const QColor& color)
{
    // QColor keeps no profile, so its own space is device RGB.
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {color.redF(), color.greenF(), color.blueF(), color.alphaF()});
}

gfx::Color CGColorCopyUsingDeviceRGB(const QColor& color)
{
    return CGColorCopy(color.toRgb());
}
