#pragma once
// Whole-pixel writes into full-size 8-bit bitmaps on several threads, with exactly the pixels
// QPainter gives for the same operation: a rectangle filled with one pixel value, and a picture
// composited source-over at a whole-pixel offset without resampling. The
// drawing context takes these when nothing (transform, clip path, mask, shadow, layer, alpha,
// blend mode) asks for more; everything else stays with QPainter.
#include <QImage>
#include <QRect>

namespace gfx {

class PixelBlit {
public:
    // The pixel QPainter stores when it fills a whole pixel of an image of `format` with `color`
    // in `mode` over transparent black; false when it cannot be had.
    static bool solidPixel(QImage::Format format, const QColor& color, int mode, quint64* pixel);

    // Fills `rect` (clipped to the target) with `pixel` (4 or 8 bytes, as the format stores it).
    // Targets: RGBA8888 and RGBA64, premultiplied.
    static bool fill(QImage& target, const QRect& rect, quint64 pixel);

    // Source-over of `source` with its top-left pixel at `at` in the target, clipped to `clip` and
    // the target. Both images Format_RGBA8888_Premultiplied; false otherwise (nothing written).
    static bool sourceOver(QImage& target, QPoint at, const QImage& source, const QRect& clip);
    // The same for one run of `count` RGBA8888 premultiplied pixels.
    static void sourceOverRow(quint32* destination, const quint32* source, int count);
};

}  // namespace gfx
