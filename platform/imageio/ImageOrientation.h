#pragma once
// Turns a picture as stored into the picture as it is meant to be seen, by its EXIF orientation tag
// (1 upright, 2 mirrored, 3 upside down, 4 mirrored upside down, 5 to 8 the same on their side).
#include "gfx/Image.h"

namespace imageio {

class ImageOrientation {
public:
    // The picture upright; unchanged for orientation 1 or a value outside 1 to 8.
    static gfx::Image upright(const gfx::Image& stored, int orientation);
};

}  // namespace imageio
