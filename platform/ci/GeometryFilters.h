#pragma once
// Resampling: the Lanczos scale of a finite or edge-clamped image.
#include "Image.h"

namespace ci {

class GeometryFilters {
public:
    // Scales about the origin by (scale × aspectRatio, scale) with a Lanczos-3 kernel. An
    // edge-clamped input stays edge-clamped: its finite picture is resampled and extended again.
    static Image lanczosScale(const Image& input, double scale, double aspectRatio);
};

}  // namespace ci
