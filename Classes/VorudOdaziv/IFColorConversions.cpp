#include "IFColorConversions.h"

#include <foundation/ColorDictionary.h>
#include <foundation/Log.h>

std::optional<QVariantMap> IFColorConversions::dictionaryWithCGColor(const gfx::Color& color)
{
    const std::vector<double>& c = color.components();
    if (c.size() < 4) {
        foundation::logMessage("Warning: CGColor has %ld components.\n", {qlonglong(c.size())});
        return std::nullopt;
    }
    return foundation::colorDictionary(c[0], c[1], c[2], c[3]);
}

gfx::Color IFColorConversions::CGColorCopyWithColorSpace(const QVariantMap& dictionary, const gfx::ColorSpace& space)
{
    double r = 0, g = 0, b = 0, a = 0;
    foundation::colorFromDictionary(dictionary, r, g, b, a);
    return gfx::Color(space, {r, g, b, a});
}

QColor IFColorConversions::platformColor(const gfx::Color& color, const char* incorrectCountFormat, const QColor& fallback)
{
    const std::vector<double>& c = color.components();
    if (c.size() >= 4)
        return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    foundation::logMessage(incorrectCountFormat, {qulonglong(c.size())});
    if (c.size() >= 2)
        return QColor::fromRgbF(float(c[0]), float(c[0]), float(c[0]), float(c[1]));
    return fallback;
}

std::array<double, 4> IFColorConversions::deviceRGBComponents(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

gfx::Color IFColorConversions::CGColorFromPlatformColor(const QColor& color, const gfx::ColorSpace& space)
{
    const std::array<double, 4> c = deviceRGBComponents(color);
    return gfx::Color(space, {c[0], c[1], c[2], c[3]});
}

bool IFColorConversions::isDarkColor(const gfx::Color& color)
{
    const std::vector<double>& c = color.components();
    if (c.empty())
        return true;
    if (c.size() < 3)
        return c[0] < 0.5;
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2] < 0.5;
}
