#pragma once
// Reads the colour of one pixel of a lazy image (the colour mask picks its target colour so).
#include "ci/Image.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <cstddef>
#include <optional>

class IFImagePixelColor {
public:
    // The pixel at the point as a device RGB colour whose components are as the pixel holds them
    // (alpha premultiplied); none when the image is null or the pixel cannot be read.
    static std::optional<gfx::Color> colorAtPoint(const ci::Image& image, const foundation::Point& point);
    // The smallest multiple of 16 bytes that holds `width` pixels and is neither 0 nor a power
    // of two (such row lengths keep rows off the same cache sets).
    static std::size_t rowBytesForWidth(std::size_t width, std::size_t bytesPerPixel);
};
