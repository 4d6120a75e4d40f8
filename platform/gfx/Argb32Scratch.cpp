/*
 * Copies a small rectangle into a scratch image with red and blue exchanged, lets the caller paint
 * there, and exchanges them again on the way back. Alpha stays in place, so premultiplied values
 * need no recalculation.
 */
#include "gfx/Argb32Scratch.h"

#include <QPainter>

namespace gfx {

namespace {

// RGBA8888 bytes (R G B A) read as a little-endian word are ARGB32 with red and blue swapped, and the
// other way round.
void copySwappingRedAndBlue(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const quint32*>(from + y * fromStride);
        auto* target = reinterpret_cast<quint32*>(to + y * toStride);
        for (int x = 0; x < width; ++x) {
            const quint32 v = source[x];
            // Alpha and green keep their places while the outer two colour bytes trade: 0x80402010
            // becomes 0x80102040.
            target[x] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        }
    }
}

}  // namespace

bool Argb32Scratch::suits(const QImage& bitmap, const QRect& area)
{
    // The product is taken in 64 bits so that a huge area cannot wrap below the bound; 512 × 512
    // just fits.
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN && bitmap.format() == QImage::Format_RGBA8888_Premultiplied && !area.isEmpty()
        && bitmap.rect().contains(area) && qint64(area.width()) * area.height() <= kMostPixels;
}

bool Argb32Scratch::draw(QImage& bitmap, const QRect& area, const std::function<void(QPainter&)>& paint)
{
    if (!suits(bitmap, area))
        return false;
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return false;
    const qsizetype stride = bitmap.bytesPerLine();
    const qsizetype offset = area.y() * stride + qsizetype(area.x()) * 4;
    copySwappingRedAndBlue(bitmap.constBits() + offset, stride, scratch.bits(), scratch.bytesPerLine(), area.width(),
                           area.height());
    {
        // The painter must end before the scratch pixels are read back, hence the block. The
        // translation puts the area's top-left at the scratch's (0, 0).
        QPainter painter(&scratch);
        painter.translate(-area.topLeft());
        paint(painter);
    }
    copySwappingRedAndBlue(scratch.constBits(), scratch.bytesPerLine(), bitmap.bits() + offset, stride, area.width(),
                           area.height());
    return true;
}

}  // namespace gfx
