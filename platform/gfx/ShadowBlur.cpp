#include "gfx/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "gfx/ParallelRows.h"

namespace gfx {

namespace {

// The box radius whose three passes approximate a Gaussian of the blur's sigma (half the radius).
int boxRadius(double blur)
{
    if (blur <= 0)
        return 0;
    const double sigma = blur / 2.0;
    const double width = std::sqrt(4.0 * sigma * sigma + 1.0);
    return std::max(1, int(std::lround((width - 1) / 2)));
}

// One box pass from `from` into `to` (n values each, both read/written with their own stride).
void boxPass(const float* from, size_t fromStride, float* to, size_t toStride, int n, int r, float scale)
{
    float sum = 0;
    for (int i = 0; i < std::min(r, n); ++i)
        sum += from[size_t(i) * fromStride];
    if (n <= 2 * r + 1) {
        for (int i = 0; i < n; ++i) {
            if (i + r < n)
                sum += from[size_t(i + r) * fromStride];
            if (i - r - 1 >= 0)
                sum -= from[size_t(i - r - 1) * fromStride];
            to[size_t(i) * toStride] = sum * scale;
        }
        return;
    }
    // Long rows: the window enters, slides with nothing to check, then leaves.
    int i = 0;
    for (; i <= r; ++i) {
        sum += from[size_t(i + r) * fromStride];
        to[size_t(i) * toStride] = sum * scale;
    }
    for (; i + r < n; ++i) {
        sum += from[size_t(i + r) * fromStride];
        sum -= from[size_t(i - r - 1) * fromStride];
        to[size_t(i) * toStride] = sum * scale;
    }
    for (; i < n; ++i) {
        sum -= from[size_t(i - r - 1) * fromStride];
        to[size_t(i) * toStride] = sum * scale;
    }
}

// Three box passes along one row (in place), alternating between the row and a scratch row so
// only the last pass is copied back.
void blurRow(float* row, float* scratch, int n, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
    boxPass(row, 1, scratch, 1, n, r, scale);
    boxPass(scratch, 1, row, 1, n, r, scale);
    boxPass(row, 1, scratch, 1, n, r, scale);
    std::copy(scratch, scratch + n, row);
}

// One box pass down n columns: rows of `from` (stride fromStride) into rows of `to` (stride toStride),
// walking whole rows so memory is read in order.
void columnPass(const float* from, size_t fromStride, float* to, size_t toStride, int n, int h, int r, float scale,
                std::vector<float>& sums)
{
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (int y = 0; y < std::min(r, h); ++y) {
        const float* row = from + size_t(y) * fromStride;
        for (int x = 0; x < n; ++x)
            sums[size_t(x)] += row[x];
    }
    float* s = sums.data();
    for (int y = 0; y < h; ++y) {
        // One sweep per row: the entering row is added before the leaving one is taken off.
        const float* add = y + r < h ? from + size_t(y + r) * fromStride : nullptr;
        const float* drop = y - r - 1 >= 0 ? from + size_t(y - r - 1) * fromStride : nullptr;
        float* o = to + size_t(y) * toStride;
        if (add && drop) {
            for (int x = 0; x < n; ++x) {
                s[x] = (s[x] + add[x]) - drop[x];
                o[x] = s[x] * scale;
            }
        } else if (add) {
            for (int x = 0; x < n; ++x) {
                s[x] += add[x];
                o[x] = s[x] * scale;
            }
        } else if (drop) {
            for (int x = 0; x < n; ++x) {
                s[x] -= drop[x];
                o[x] = s[x] * scale;
            }
        } else {
            for (int x = 0; x < n; ++x)
                o[x] = s[x] * scale;
        }
    }
}

// Three box passes down the columns [x0, x1), alternating between the plane and a band-sized
// buffer so only the last pass is copied back.
void blurColumns(float* plane, int w, int h, int x0, int x1, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
    const int n = x1 - x0;
    std::vector<float> sums(static_cast<size_t>(n));
    // Left uninitialised: the first pass writes all of it.
    const std::unique_ptr<float[]> out(new float[size_t(n) * size_t(h)]);
    float* band = plane + size_t(x0);
    columnPass(band, size_t(w), out.get(), size_t(n), n, h, r, scale, sums);
    columnPass(out.get(), size_t(n), band, size_t(w), n, h, r, scale, sums);
    columnPass(band, size_t(w), out.get(), size_t(n), n, h, r, scale, sums);
    for (int y = 0; y < h; ++y)
        std::copy(out.get() + size_t(y) * size_t(n), out.get() + size_t(y + 1) * size_t(n), band + size_t(y) * size_t(w));
}

// Fills every row of the plane, the margins with zero, so the plane needs no clearing pass first.
template <typename T>
void readAlpha(const QImage& src, const QRect& rect, float* plane, int w, int h, int m)
{
    constexpr float kInv = 1.0f / float(std::numeric_limits<T>::max());
    ParallelRows::run(h, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            float* row = plane + size_t(y) * size_t(w);
            const int sy = y - m;
            if (sy < 0 || sy >= rect.height()) {
                std::fill(row, row + w, 0.0f);
                continue;
            }
            std::fill(row, row + m, 0.0f);
            std::fill(row + m + rect.width(), row + w, 0.0f);
            const T* p = reinterpret_cast<const T*>(src.constScanLine(rect.y() + sy)) + 4 * rect.x() + 3;
            float* inner = row + m;
            for (int x = 0; x < rect.width(); ++x, p += 4)
                inner[x] = float(*p) * kInv;
        }
    });
}

template <typename T>
void writeShadow(QImage& out, const float* plane, const QColor& color)
{
    constexpr float kMax = float(std::numeric_limits<T>::max());
    const QRgba64 c = color.rgba64();
    const float a = c.alpha() / 65535.0f;
    const float comps[4] = {c.red() / 65535.0f * a, c.green() / 65535.0f * a, c.blue() / 65535.0f * a, a};
    const int w = out.width();
    // The plane is mostly fully off or fully on away from the edges: those pixels are stored whole.
    T full[4];
    for (int i = 0; i < 4; ++i)
        full[i] = T(comps[i] * kMax + 0.5f);
    uchar* bits = out.bits();  // detaches once, before the worker threads write rows
    const size_t stride = size_t(out.bytesPerLine());
    ParallelRows::run(out.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            T* p = reinterpret_cast<T*>(bits + size_t(y) * stride);
            const float* row = plane + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x, p += 4) {
                const float v = row[x];
                if (v <= 0.0f) {
                    std::fill(p, p + 4, T(0));
                } else if (v >= 1.0f) {
                    std::copy(full, full + 4, p);
                } else {
                    for (int i = 0; i < 4; ++i)
                        p[i] = T(comps[i] * v * kMax + 0.5f);
                }
            }
        }
    });
}

}  // namespace

int ShadowBlur::spread(double blur)
{
    return 3 * boxRadius(blur);
}

QImage ShadowBlur::make(const QImage& src, const QRect& srcRect, double blur, const QColor& color, QPointF shift,
                        QPoint* origin)
{
    const QRect rect = srcRect.intersected(src.rect());
    if (rect.isEmpty() || !color.isValid())
        return {};
    const int r = boxRadius(blur);
    const int m = 3 * r + 1;  // one more pixel to take a sub-pixel shift
    const int w = rect.width() + 2 * m;
    const int h = rect.height() + 2 * m;
    // Left uninitialised: readAlpha writes every value, on the worker threads.
    const std::unique_ptr<float[]> storage(new (std::nothrow) float[size_t(w) * size_t(h)]);
    if (!storage)
        return {};
    float* plane = storage.get();
    const bool deep = src.format() == QImage::Format_RGBA64_Premultiplied;
    if (deep)
        readAlpha<quint16>(src, rect, plane, w, h, m);
    else
        readAlpha<quint8>(src, rect, plane, w, h, m);
    const float fx = float(std::clamp(shift.x(), 0.0, 1.0));
    const float fy = float(std::clamp(shift.y(), 0.0, 1.0));
    if (fx > 0) {
        ParallelRows::run(h, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                float* row = plane + size_t(y) * size_t(w);
                for (int x = w - 1; x > 0; --x)
                    row[x] = row[x] * (1 - fx) + row[x - 1] * fx;
                row[0] *= 1 - fx;
            }
        });
    }
    if (fy > 0) {
        // Bottom up, each thread on its own columns, so every row still reads the unshifted one above.
        ParallelRows::run(w, [&](int begin, int end) {
            for (int y = h - 1; y >= 0; --y) {
                float* row = plane + size_t(y) * size_t(w);
                const float* above = y > 0 ? row - w : nullptr;
                for (int x = begin; x < end; ++x)
                    row[x] = row[x] * (1 - fy) + (above ? above[x] * fy : 0.0f);
            }
        }, 256);
    }
    if (r > 0) {
        ParallelRows::run(h, [&](int begin, int end) {
            std::vector<float> scratch(static_cast<size_t>(w));
            for (int y = begin; y < end; ++y)
                blurRow(plane + size_t(y) * size_t(w), scratch.data(), w, r);
        });
        ParallelRows::run(w, [&](int begin, int end) { blurColumns(plane, w, h, begin, end, r); }, 256);
    }
    QImage out(w, h, deep ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return {};
    if (deep)
        writeShadow<quint16>(out, plane, color);
    else
        writeShadow<quint8>(out, plane, color);
    if (origin)
        *origin = QPoint(-m, -m) + (rect.topLeft() - srcRect.topLeft());
    return out;
}

}  // namespace gfx
