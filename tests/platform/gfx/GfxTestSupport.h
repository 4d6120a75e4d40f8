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

// A picture of every kind of premultiplied pixel: opaque (whole rows of them at the top), clear,
// partly covered and (as filters may leave them) colour brighter than its alpha.
inline QImage pictureOfEveryAlpha(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    quint32 seed = 5;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int kind = y < 2 ? 0 : int(seed >> 29);  // the top rows opaque throughout
            const int alpha = kind < 3 ? 255 : kind == 3 ? 0 : int(seed >> 8 & 0xff);
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = uchar(kind == 7 ? (seed >> (8 * c)) & 0xff : ((seed >> (8 * c)) & 0xff) * alpha / 255);
            row[4 * x + 3] = uchar(alpha);
        }
    }
    return image;
}

}  // namespace gfxtest
