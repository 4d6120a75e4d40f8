#pragma once
// Combining images: blending through a grey mask.
#include "Image.h"

namespace ci {

class CompositeFilters {
public:
    // background + (image − background) × m, with m the mask's luminance (0 outside the mask). A
    // missing background or image counts as transparent.
    static Image blendWithMask(const Image& image, const Image& background, const Image& mask);
};

}  // namespace ci
