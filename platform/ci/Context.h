#pragma once
// Renders regions of lazy images into pixels: new bitmaps at 8 or 16 bits per component, or
// straight into a caller's QImage. The software-renderer flag asks for full precision (every
// source read as float, no 8-bit intermediates).
#include "Image.h"

#include <QImage>

#include <memory>

namespace ci {

class Context {
public:
    struct Options {
        bool useSoftwareRenderer = false;
    };
    enum class Format { RGBA8, RGBA16 };

    Context() = default;
    explicit Context(const Options& options) : m_options(options) {}

    bool useSoftwareRenderer() const { return m_options.useSoftwareRenderer; }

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
    Options m_options;
};

}  // namespace ci
