#pragma once
// Shared libvips plumbing of the image layer: one-time initialisation, the mapping between
// y-up working regions and y-down libvips images, and conversions between band formats.
#include "ImageNode.h"

#include <vips/vips8>

#include <QImage>
#include <optional>
#include <vector>

namespace ci {

class VipsSupport {
public:
    // Starts libvips once per process; safe to call from any thread at any time.
    static bool initialise();
    // Libvips' operation cache holds on to the input pixels of its operations. A picture that is
    // let go of asks for the cache to be emptied (only a flag: this runs inside libvips'
    // callbacks); the next render or new picture empties it, outside any libvips lock.
    static void requestEmptyOperationCache();
    static void emptyOperationCacheIfRequested();
    static void emptyOperationCache();

    // The whole-pixel rectangle that covers `rect`; an infinite or null rectangle gives an empty one.
    static PixelRect enclosingPixels(const foundation::Rect& rect);

    // The libvips view of a bitmap's pixels: 4 bands (premultiplied RGBA) or 1 (grey), of 8 or 16
    // bits. Nullopt for the formats bitmaps never have.
    struct BitmapLayout {
        int bands;
        VipsBandFormat format;
    };
    static std::optional<BitmapLayout> bitmapLayout(QImage::Format format);
    // The whole-pixel rectangle inside `rect` (edges rounded inwards), or the enclosing one when
    // rounding inwards would leave nothing.
    static PixelRect innerPixels(const foundation::Rect& rect);
    static PixelRect intersect(const PixelRect& a, const PixelRect& b);
    static PixelRect unite(const PixelRect& a, const PixelRect& b);

    // Places `image`, whose pixels cover `imageRect`, onto `region`: pixels outside the image are
    // transparent (VIPS_EXTEND_BLACK) or repeat the nearest edge pixel (VIPS_EXTEND_COPY).
    static vips::VImage place(const vips::VImage& image, const PixelRect& imageRect, const PixelRect& region,
                              VipsExtend extend = VIPS_EXTEND_BLACK);

    // A uniform region of premultiplied float RGBA.
    static vips::VImage constant(const PixelRect& region, const std::vector<double>& premultipliedRGBA);
    static vips::VImage transparent(const PixelRect& region);

    // The value that stands for 1.0 in the image's band format.
    static double unitValue(const vips::VImage& image);
    // Float 0..1 whatever the stored depth.
    static vips::VImage toFloat(const vips::VImage& image);
    // Back to a stored depth, rounded and clipped: VIPS_FORMAT_UCHAR, VIPS_FORMAT_USHORT or float.
    static vips::VImage toFormat(const vips::VImage& image, VipsBandFormat format);
    // The deeper of two formats, so that combining images loses nothing.
    static VipsBandFormat commonFormat(const vips::VImage& a, const vips::VImage& b);

    // Four bands whatever the source: grey gains copies of itself, a missing alpha becomes opaque.
    static vips::VImage toRGBA(const vips::VImage& image);
};

}  // namespace ci
