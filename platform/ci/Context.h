#pragma once
// Renders regions of lazy images into pixels: new bitmaps at 8 or 16 bits per component, or
// straight into a caller's QImage. The software-renderer flag asks for full precision (every
// source read as float, no 8-bit intermediates). A chain the photo resampler makes directly (an
// 8-bit photo reduced, sharpened and cut; see PhotoResampler) is recognised here by its recipe and
// made by the resampler, straight into a target bitmap where it lands pixel for pixel: callers
// render their filter chains and never choose the road themselves.
#include "Image.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <QImage>

#include <memory>

namespace ci {

class Context {
public:
    struct Options {
        bool useSoftwareRenderer = false;
        // The space filters compute in (sRGB when null); source pictures are matched to it.
        gfx::ColorSpace workingColorSpace;
        // The space of the bitmaps made (the working space when null).
        gfx::ColorSpace outputColorSpace;
    };
    enum class Format { RGBA8, RGBA16 };

    Context() = default;
    explicit Context(const Options& options) : m_options(options) {}

    // A context that draws into a drawing context, which must outlive it.
    static std::unique_ptr<Context> contextWithGfxContext(gfx::Context& target, const Options& options);

    bool useSoftwareRenderer() const { return m_options.useSoftwareRenderer; }
    gfx::ColorSpace workingColorSpace() const;
    gfx::ColorSpace outputColorSpace() const;

    // The region `from` as a new 8-bit RGBA image in the output space; null on failure.
    gfx::Image createCGImage(const Image& image, const foundation::Rect& from) const;
    // The same at an explicit depth and in an explicit space.
    gfx::Image createCGImage(const Image& image, const foundation::Rect& from, Format format,
                             const gfx::ColorSpace& space) const;
    // Draws the region `from` of the image with its bottom-left corner at `at` in the target
    // drawing context's user space (its transform, clip and blending apply). False when this
    // context has no target or rendering fails.
    bool drawImage(const Image& image, const foundation::Point& at, const foundation::Rect& from);
    // The same into the rectangle `in` (user space), the region stretched to fill it. When the
    // picture had to be made first (not drawn straight into the target's bitmap), `rendered`
    // receives it, in the target's depth and space, for a caller that keeps it.
    bool drawImage(const Image& image, const foundation::Rect& in, const foundation::Rect& from,
                   gfx::Image* rendered = nullptr);

    // The region `from` (working coordinates, made whole-pixel) as a new premultiplied RGBA
    // QImage whose row 0 is the region's top; a null QImage when the image is null or the region
    // empty or unbounded, or when rendering fails (logged).
    QImage render(const Image& image, const foundation::Rect& from, Format format = Format::RGBA8) const;

    // Renders `from` into `target` with the region's bottom-left at the target pixel column x and
    // y-up row y, replacing what was there. Targets: RGBA8888/RGBA64 premultiplied, Grayscale8/16.
    bool renderInto(const Image& image, const foundation::Rect& from, QImage& target, int x, int y) const;

    // Drops cached intermediate results.
    void clearCaches();

private:
    bool renderPixels(const Image& image, const PixelRect& region, QImage& target, int x, int y,
                      const gfx::ColorSpace& output) const;

    Options m_options;
    gfx::Context* m_target = nullptr;
};

}  // namespace ci
