#pragma once
// The colour conversions of the band and its parts that go beyond the shared ones
// (NSColorCGColor, NSDictionaryCGColor): platform colours answered with the system's log line for
// short colours, platform colours made in a given space, and the label contrast test.
#include "gfx/Color.h"

#include <QColor>

class IFColorConversions {
public:
    // As colorWithCGColor, but a colour of fewer than four components logs `incorrectCountFormat`
    // with its count, and one of fewer than two answers `fallback`.
    static QColor platformColor(const gfx::Color& color, const char* incorrectCountFormat, const QColor& fallback);
    // A colour in `space` from the platform colour's device-RGB red, green, blue and alpha.
    static gfx::Color CGColorFromPlatformColor(const QColor& color, const gfx::ColorSpace& space);
    // Whether the Rec. 709 luma of the colour's red, green and blue (a grey's one value) is below 0.5.
    static bool isDarkColor(const gfx::Color& color);
};
