#pragma once
// The scaled photo of an export, made directly: an 8-bit premultiplied RGBA picture reduced with the
// Lanczos filter (edges repeated outwards), optionally sharpened with the unsharp mask, and cut to a
// region. The general renderer makes the same picture from the filters CIAffineClamp,
// CILanczosScaleTransform, CIUnsharpMask and CICrop in 32-bit float; an 8-bit result needs no more
// than fixed point, so this works in 16-bit integers on several threads and gives the same pixels
// within one level (rounding only). It mirrors the general renderer's resampler exactly: its output
// size, the centring of the output pixels on the input, the kernel positions quantised to 1/64 of a
// pixel and the integer Gaussian mask of the blur.
#include "Image.h"
#include "ImageNode.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <QImage>

namespace gfx {
class Context;
}

namespace ci {

class Context;

class PhotoResampler {
public:
    struct Settings {
        double scale = 1;             // the reduction, same both ways
        double unsharpRadius = 0;     // no sharpening when not above 0
        double unsharpIntensity = 0;  // no sharpening when 0
    };

    // True for the reductions this covers: above one half (the general resampler resamples larger
    // reductions in two steps) and below 1.
    static bool coversScale(double scale);

    // The region (working coordinates, y up, the photo's extent at the origin) of the scaled and
    // sharpened photo as a new Format_RGBA8888_Premultiplied image, row 0 at the region's top.
    // Null when the photo is not Format_RGBA8888_Premultiplied, the scale is not covered, or the
    // region is empty.
    static QImage render(const QImage& photo, const Settings& settings, const PixelRect& region);

    // The same for a region of a drawing-layer photo, as `context` would render it into a bitmap in
    // `space` (Context::createCGImage). Null, besides the cases above, when colours would have to
    // be matched between the photo, the working space and `space`, which the general renderer does.
    static gfx::Image render(const gfx::Image& photo, const Settings& settings, const foundation::Rect& from,
                             const Context& context, const gfx::ColorSpace& space);

    // Draws what the render above makes (`context` rendering into a bitmap in the target's space)
    // straight into the target's bitmap, source-over, into `into` (user space), without an
    // intermediate picture. False (nothing drawn) besides the cases above when the draw would not
    // land pixel for pixel (gfx::Context::pixelTarget) or the bitmap is not 8-bit RGBA. The rows are
    // written on the pool's workers after this returns: the target waits for them wherever later
    // drawing touches them and before it hands its pixels out (gfx::Context::addPendingWrite).
    static bool draw(const gfx::Image& photo, const Settings& settings, const foundation::Rect& from,
                     const Context& context, gfx::Context& target, const foundation::Rect& into);

    // The size the general renderer gives the reduced photo.
    static int reducedLength(int length, double scale);

    // The same two for a lazy image whose recipe is that chain — a drawing-layer photo clamped to its
    // extent, Lanczos-reduced by one covered scale both ways, optionally unsharp-masked, optionally
    // cropped around `from` — with the photo and settings read from the chain. Null or false (nothing
    // drawn) for any other image and in the cases above; the caller then renders the image itself.
    // Rendering contexts call these, so that their callers need not know the chain can be made directly.
    static gfx::Image render(const Image& image, const foundation::Rect& from, const Context& context,
                             const gfx::ColorSpace& space);
    static bool draw(const Image& image, const foundation::Rect& from, const Context& context, gfx::Context& target,
                     const foundation::Rect& into);
};

}  // namespace ci
