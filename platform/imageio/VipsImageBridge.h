#pragma once
// Moves pixels between the image-processing library and gfx::Image. gfx images hold premultiplied RGBA
// (8 or 16 bits) or grey (8 or 16 bits), row 0 at the top; the library's images hold straight alpha.
#include "gfx/Image.h"

#include <QByteArray>
#include <vips/vips8>

namespace imageio {

class VipsImageBridge {
public:
    // Decodes `image` (any interpretation the library reads) into a gfx::Image. The colour space is the
    // embedded ICC profile when it suits the pixels, else sRGB (or generic grey for grey pixels); CMYK and
    // Lab pixels are converted to sRGB first. Throws the library's error type on failure; callers catch.
    static gfx::Image toImage(vips::VImage image);

    // The ICC profile embedded in `image`, empty when there is none.
    static QByteArray iccProfileOf(const vips::VImage& image);

    // The colour space of decoded pixels: the embedded profile when it opens and describes pixels of this
    // kind (grey or colour), else sRGB or generic grey.
    static gfx::ColorSpace colorSpaceFor(const QByteArray& iccProfile, bool grey);

    // The pixels of `image` as un-premultiplied sRGB/RGB16 or grey, ready to encode. With `keepAlpha` false,
    // or when every pixel is opaque, the alpha band is dropped (colours then read as composited over black).
    static vips::VImage fromImage(const gfx::Image& image, bool keepAlpha);
};

}  // namespace imageio
