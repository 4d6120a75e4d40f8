#include "gfx/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// Three box passes along one row (in place, with a scratch row).
void blurRow(float* row, float* scratch, int n, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
    for (int pass = 0; pass < 3; ++pass) {
        float sum = 0;
        for (int i = 0; i < std::min(r, n); ++i)
            sum += row[i];
        for (int i = 0; i < n; ++i) {
            if (i + r < n)
                sum += row[i + r];
            if (i - r - 1 >= 0)
                sum -= row[i - r - 1];
            scratch[i] = sum * scale;
        }
        std::copy(scratch, scratch + n, row);
    }
}

// Three box passes down the columns [x0, x1), walking whole rows so memory is read in order.
void blurColumns(std::vector<float>& plane, int w, int h, int x0, int x1, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
    const int n = x1 - x0;
    std::vector<float> sums(static_cast<size_t>(n));
    std::vector<float> out(size_t(n) * size_t(h));
    for (int pass = 0; pass < 3; ++pass) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (int y = 0; y < std::min(r, h); ++y) {
            const float* row = plane.data() + size_t(y) * size_t(w) + size_t(x0);
            for (int x = 0; x < n; ++x)
                sums[size_t(x)] += row[x];
        }
        for (int y = 0; y < h; ++y) {
            if (y + r < h) {
                const float* add = plane.data() + size_t(y + r) * size_t(w) + size_t(x0);
                for (int x = 0; x < n; ++x)
                    sums[size_t(x)] += add[x];
            }
            if (y - r - 1 >= 0) {
                const float* drop = plane.data() + size_t(y - r - 1) * size_t(w) + size_t(x0);
                for (int x = 0; x < n; ++x)
                    sums[size_t(x)] -= drop[x];
            }
            float* o = out.data() + size_t(y) * size_t(n);
            for (int x = 0; x < n; ++x)
                o[x] = sums[size_t(x)] * scale;
        }
        for (int y = 0; y < h; ++y)
            std::copy(out.data() + size_t(y) * size_t(n), out.data() + size_t(y + 1) * size_t(n),
                      plane.data() + size_t(y) * size_t(w) + size_t(x0));
    }
}

template <typename T>
void readAlpha(const QImage& src, const QRect& rect, std::vector<float>& plane, int w, int m)
{
    constexpr float kInv = 1.0f / float(std::numeric_limits<T>::max());
    ParallelRows::run(rect.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const T* p = reinterpret_cast<const T*>(src.constScanLine(rect.y() + y)) + 4 * rect.x() + 3;
            float* row = plane.data() + size_t(y + m) * size_t(w) + size_t(m);
            for (int x = 0; x < rect.width(); ++x, p += 4)
                row[x] = float(*p) * kInv;
        }
    });
}

template <typename T>
void writeShadow(QImage& out, const std::vector<float>& plane, const QColor& color)
{
    constexpr float kMax = float(std::numeric_limits<T>::max());
    const QRgba64 c = color.rgba64();
    const float a = c.alpha() / 65535.0f;
    const float comps[4] = {c.red() / 65535.0f * a, c.green() / 65535.0f * a, c.blue() / 65535.0f * a, a};
    const int w = out.width();
    out.bits();  // detach before the worker threads write rows
    ParallelRows::run(out.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            T* p = reinterpret_cast<T*>(out.scanLine(y));
            const float* row = plane.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x, p += 4) {
                const float v = std::clamp(row[x], 0.0f, 1.0f);
                for (int i = 0; i < 4; ++i)
                    p[i] = T(comps[i] * v * kMax + 0.5f);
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
    std::vector<float> plane(size_t(w) * size_t(h), 0.0f);
    const bool deep = src.format() == QImage::Format_RGBA64_Premultiplied;
    if (deep)
        readAlpha<quint16>(src, rect, plane, w, m);
    else
        readAlpha<quint8>(src, rect, plane, w, m);
    const float fx = float(std::clamp(shift.x(), 0.0, 1.0));
    const float fy = float(std::clamp(shift.y(), 0.0, 1.0));
    if (fx > 0) {
        ParallelRows::run(h, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                float* row = plane.data() + size_t(y) * size_t(w);
                for (int x = w - 1; x > 0; --x)
                    row[x] = row[x] * (1 - fx) + row[x - 1] * fx;
                row[0] *= 1 - fx;
            }
        });
    }
    if (fy > 0) {
        for (int y = h - 1; y >= 0; --y) {
            float* row = plane.data() + size_t(y) * size_t(w);
            const float* above = y > 0 ? row - w : nullptr;
            for (int x = 0; x < w; ++x)
                row[x] = row[x] * (1 - fy) + (above ? above[x] * fy : 0.0f);
        }
    }
    if (r > 0) {
        ParallelRows::run(h, [&](int begin, int end) {
            std::vector<float> scratch(static_cast<size_t>(w));
            for (int y = begin; y < end; ++y)
                blurRow(plane.data() + size_t(y) * size_t(w), scratch.data(), w, r);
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
