#pragma once
// Pixel reading helpers for the drawing tests: coordinates are y up, as drawing code sees them.
#include <QImage>
#include <array>

#include "gfx/Context.h"

namespace gfxtest {

// Premultiplied components in 0…1 (r, g, b, a; grey repeats its value with alpha 1).
inline std::array<double, 4> pixel(const QImage& img, int x, int yUp)
{
    const int y = img.height() - 1 - yUp;
    switch (img.format()) {
    case QImage::Format_RGBA64_Premultiplied: {
        const quint16* p = reinterpret_cast<const quint16*>(img.constScanLine(y)) + 4 * x;
        return {p[0] / 65535.0, p[1] / 65535.0, p[2] / 65535.0, p[3] / 65535.0};
    }
    case QImage::Format_Grayscale8: {
        const double v = img.constScanLine(y)[x] / 255.0;
        return {v, v, v, 1};
    }
    case QImage::Format_Grayscale16: {
        const double v = reinterpret_cast<const quint16*>(img.constScanLine(y))[x] / 65535.0;
        return {v, v, v, 1};
    }
    default: {
        const uchar* p = img.constScanLine(y) + 4 * x;
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
    }
    }
}

inline std::array<double, 4> pixel(gfx::Context& c, int x, int yUp)
{
    return pixel(c.bitmap(), x, yUp);
}

inline double alphaAt(gfx::Context& c, int x, int yUp)
{
    return pixel(c, x, yUp)[3];
}

}  // namespace gfxtest
