#pragma once
// The photo an exported image is framed from: the host's picture when it has begun decoding the data it
// handed over (adopted as it is, rows still arriving), and the output size a preset's limit on the
// longer side gives.
#include "PhotoPrefetch.h"
#include "foundation/Geometry.h"
#include "gfx/Image.h"

class ExportPhotoInput {
public:
    // The decoded pixels as an image sharing their buffer and their progress; the embedded profile is
    // the colour space when it suits the pixels, as when the image library reads the file.
    static gfx::Image imageFromDecoded(const PrefetchedPhoto& photo);
    // `size` fitted within a longer side of `longSide` pixels, in whole pixels; 0, or a limit the size
    // does not reach, leaves it as it is (nothing is enlarged).
    static foundation::Size fittedSize(const foundation::Size& size, int longSide);
};
