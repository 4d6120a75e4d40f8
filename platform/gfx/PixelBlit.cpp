#include "gfx/PixelBlit.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/ParallelRows.h"

namespace gfx {

namespace {

// Rows per thread so that each writes at least this much: starting a thread costs more than
// writing a few kilobytes (a thin band or a line's side).
int rowsPerBand(qsizetype rowBytes)
{
    constexpr qsizetype kBytesPerBand = 256 * 1024;
    return int(std::max<qsizetype>(1, kBytesPerBand / std::max<qsizetype>(1, rowBytes)));
}

// QPainter's premultiplied source-over of one packed pixel: the destination scaled by the
// source's transparency, rounded as QPainter rounds, and added byte by byte (a colour brighter
// than its alpha wraps within its byte).
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

inline quint32 over(quint32 source, quint32 destination)
{
    const quint32 alpha = source >> 24;
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return destination;
    const quint32 scaled = byteMul(destination, 255 - alpha);
    return ((source & 0x7f7f7f7fu) + (scaled & 0x7f7f7f7fu)) ^ ((source ^ scaled) & 0x80808080u);
}

}  // namespace

bool PixelBlit::solidPixel(QImage::Format format, const QColor& color, int mode, quint64* pixel)
{
    if (format != QImage::Format_RGBA8888_Premultiplied && format != QImage::Format_RGBA64_Premultiplied)
        return false;
    QImage one(1, 1, format);
    if (one.isNull())
        return false;
    one.fill(Qt::transparent);
    {
        QPainter p(&one);
        p.setCompositionMode(QPainter::CompositionMode(mode));
        p.fillRect(QRect(0, 0, 1, 1), color);
    }
    *pixel = 0;
    std::memcpy(pixel, one.constBits(), size_t(one.depth() / 8));
    return true;
}

bool PixelBlit::fill(QImage& target, const QRect& rect, quint64 pixel)
{
    const bool deep = target.format() == QImage::Format_RGBA64_Premultiplied;
    if (!deep && target.format() != QImage::Format_RGBA8888_Premultiplied)
        return false;
    const QRect area = rect.intersected(target.rect());
    if (area.isEmpty())
        return true;
    uchar* bits = target.bits();  // detaches once, before the worker threads write rows
    const size_t stride = size_t(target.bytesPerLine());
    const qsizetype rowBytes = qsizetype(area.width()) * (deep ? 8 : 4);
    ParallelRows::run(area.height(), [&](int begin, int end) {
        for (int y = area.top() + begin; y < area.top() + end; ++y) {
            uchar* row = bits + size_t(y) * stride;
            if (deep) {
                auto* p = reinterpret_cast<quint64*>(row) + area.left();
                std::fill(p, p + area.width(), pixel);
            } else {
                auto* p = reinterpret_cast<quint32*>(row) + area.left();
                std::fill(p, p + area.width(), quint32(pixel));
            }
        }
    }, rowsPerBand(rowBytes));
    return true;
}

bool PixelBlit::sourceOver(QImage& target, QPoint at, const QImage& source, const QRect& clip)
{
    if (target.format() != QImage::Format_RGBA8888_Premultiplied || source.format() != QImage::Format_RGBA8888_Premultiplied)
        return false;
    const QRect area = QRect(at, source.size()).intersected(clip).intersected(target.rect());
    if (area.isEmpty())
        return true;
    const uchar* from = source.constBits();
    const size_t fromStride = size_t(source.bytesPerLine());
    uchar* bits = target.bits();  // detaches once, before the worker threads write rows
    const size_t stride = size_t(target.bytesPerLine());
    ParallelRows::run(area.height(), [&](int begin, int end) {
        for (int y = area.top() + begin; y < area.top() + end; ++y) {
            const auto* s = reinterpret_cast<const quint32*>(from + size_t(y - at.y()) * fromStride) + (area.left() - at.x());
            auto* d = reinterpret_cast<quint32*>(bits + size_t(y) * stride) + area.left();
            sourceOverRow(d, s, area.width());
        }
    }, rowsPerBand(qsizetype(area.width()) * 4));
    return true;
}

void PixelBlit::sourceOverRow(quint32* destination, const quint32* source, int count)
{
    int i = 0;
#if defined(__SSE2__)
    // Runs of opaque pixels (most of a photo) are copied four at a time without reading the
    // destination.
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, alpha), alpha)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), pixels);
            continue;
        }
        for (int k = i; k < i + 4; ++k)
            destination[k] = over(source[k], destination[k]);
    }
#endif
    for (; i < count; ++i)
        destination[i] = over(source[i], destination[i]);
}

}  // namespace gfx
