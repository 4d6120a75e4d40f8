#pragma once
// Colour dictionaries ("Red", "Green", "Blue", "Alpha" as single-precision reals) and the
// conversions between the colours drawing uses (gfx::Color) and the colours the inspectors show
// (QColor, always read as device RGB).
#include <gfx/Color.h>

#include <QColor>
#include <QVariantMap>
#include <array>
#include <optional>

class IFColorConversions {
public:
    // The first four components, or nothing (with a log line) for a colour with fewer.
    static std::optional<QVariantMap> dictionaryWithCGColor(const gfx::Color& color);
    // The four values (a missing one reads 0) as a colour in `space`.
    static gfx::Color CGColorCopyWithColorSpace(const QVariantMap& dictionary, const gfx::ColorSpace& space);
    // A platform colour of the colour's components: red, green, blue and alpha with four or more;
    // otherwise the line `incorrectCountFormat` is logged with the count and a colour with two or
    // three components gives a grey of the first with the second as alpha, fewer give `fallback`.
    static QColor platformColor(const gfx::Color& color, const char* incorrectCountFormat, const QColor& fallback);
    // The platform colour converted to device RGB: red, green, blue, alpha.
    static std::array<double, 4> deviceRGBComponents(const QColor& color);
    // Whether the Rec. 709 luma of the colour's red, green and blue (a grey's one value) is below 0.5.
    static bool isDarkColor(const gfx::Color& color);
    // A colour in `space` from the platform colour's device-RGB components.
    static gfx::Color CGColorFromPlatformColor(const QColor& color, const gfx::ColorSpace& space);
};
