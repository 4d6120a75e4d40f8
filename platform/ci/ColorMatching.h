#pragma once
// Colour matching inside pixel pipelines: source pictures enter the working space and results
// leave it for the output space, lazily, through Little CMS on float pixels.
#include "gfx/ColorSpace.h"

#include <vips/vips8>

namespace ci {

class ColorMatching {
public:
    // True when pixels in `from` must be converted to mean the same colours in `to`: both RGB,
    // both known and not equivalent.
    static bool needsConversion(const gfx::ColorSpace& from, const gfx::ColorSpace& to);
    // The float premultiplied RGBA image with its colours converted (alpha kept); the image itself
    // when no conversion is needed or possible.
    static vips::VImage convert(const vips::VImage& floatRGBA, const gfx::ColorSpace& from, const gfx::ColorSpace& to);
};

}  // namespace ci
