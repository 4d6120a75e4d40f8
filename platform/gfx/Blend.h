#pragma once
// Per-pixel compositing for the blend modes QPainter has no composition mode for: hue,
// saturation, colour, luminosity (the non-separable modes) and plus-darker. Works on premultiplied
// RGBA at 8 and 16 bits; a pixel loop per format, no per-pixel dispatch.
#include <QImage>
#include <QPoint>
#include <QRect>

#include "gfx/DrawingTypes.h"

namespace gfx {

class Blend {
public:
    // True for the modes this class composites (the others map onto QPainter's modes).
    static bool isCustom(BlendMode mode);
    // Composites `src` (the part `srcRect`) onto `dst` with its top-left at `at`, with `mode`.
    // Both images must be Format_RGBA8888_Premultiplied or both Format_RGBA64_Premultiplied.
    static void composite(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect, BlendMode mode);
    // One premultiplied pixel in 0…1 (the formulas, used by the loops and by tests as reference).
    static void blendPixel(BlendMode mode, const double s[4], const double d[4], double out[4]);
};

}  // namespace gfx
