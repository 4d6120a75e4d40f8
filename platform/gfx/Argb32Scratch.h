#pragma once
// A small region of an RGBA8888 premultiplied bitmap drawn by QPainter through an ARGB32 premultiplied
// copy. On ARGB32 the raster engine fills on the calling thread; on RGBA8888 it hands the spans of any
// fill of more than about a hundred to Qt's global thread pool and waits for them, so while every
// processor is busy (a photo being resampled and encoded on our own pool) a caption's one fill took
// 2-20 ms instead of 0.3. The two formats hold the same four bytes with red and blue swapped, and the
// raster engine draws on RGBA8888 by converting to ARGB32 and back around the very operations it runs
// on ARGB32, so the bitmap gets the bytes a painter on it would have written.
#include <QImage>
#include <QRect>
#include <functional>

class QPainter;

namespace gfx {

class Argb32Scratch {
public:
    // The largest region drawn this way: copying a larger one out and back costs more than the
    // thread pool's waits it avoids.
    static constexpr qint64 kMostPixels = qint64(1) << 18;

    // Whether `area` of `bitmap` can be drawn this way: an RGBA8888 premultiplied bitmap, and a
    // non-empty region inside it within the bound.
    static bool suits(const QImage& bitmap, const QRect& area);

    // Copies `area` out, lets `paint` draw on the copy with a painter in the bitmap's pixel
    // coordinates (what it draws outside the area is dropped), and writes it back through the
    // bitmap's detaching access. False (nothing drawn) when the area does not suit or the copy cannot
    // be had.
    static bool draw(QImage& bitmap, const QRect& area, const std::function<void(QPainter&)>& paint);
};

}  // namespace gfx
