/*
 * Converts between platform colours and gfx colours and tells dark colours from light ones, with
 * the number of components deciding how a colour is treated.
 */
#include "IFColorConversions.h"

#include "NSColorCGColor.h"

#include "foundation/Log.h"

QColor IFColorConversions::platformColor(const gfx::Color& color, const char* incorrectCountFormat, const QColor& fallback)
{
    const std::vector<double>& c = color.components();
    if (c.size() >= 4)
        return colorWithCGColor(color);
    foundation::logMessage(incorrectCountFormat, {qulonglong(c.size())});
    return c.size() >= 2 ? colorWithCGColor(color) : fallback;
}

gfx::Color IFColorConversions::CGColorFromPlatformColor(const QColor& color, const gfx::ColorSpace& space)
{
    return gfx::Color(space, CGColorCopyUsingDeviceRGB(color).components());
}

bool IFColorConversions::isDarkColor(const gfx::Color& color)
{
    const std::vector<double>& c = color.components();
    if (c.empty())
        return true;
    if (c.size() < 3)
        return c[0] < 0.5;
    // The weights add up to 1, so white gives 1; pure green gives 0.7152 and is light, pure red
    // 0.2126 and is dark.
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2] < 0.5;
}
