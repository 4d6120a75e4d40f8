#include "gfx/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// One box pass over `n` values at `stride`, from `in` to `out` (may not alias).
void boxPass(const float* in, float* out, int n, int stride, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
    float sum = 0;
    for (int i = 0; i < std::min(r, n); ++i)
        sum += in[i * stride];
    for (int i = 0; i < n; ++i) {
        const int add = i + r;
        const int drop = i - r - 1;
        if (add < n)
            sum += in[add * stride];
        if (drop >= 0)
            sum -= in[drop * stride];
        out[i * stride] = sum * scale;
    }
}

template <typename T>
void readAlpha(const QImage& src, const QRect& rect, std::vector<float>& plane, int w, int m)
{
    constexpr float kInv = 1.0f / float(std::numeric_limits<T>::max());
    for (int y = 0; y < rect.height(); ++y) {
        const T* p = reinterpret_cast<const T*>(src.constScanLine(rect.y() + y)) + 4 * rect.x() + 3;
        float* row = plane.data() + size_t(y + m) * size_t(w) + size_t(m);
        for (int x = 0; x < rect.width(); ++x, p += 4)
            row[x] = float(*p) * kInv;
    }
}

template <typename T>
void writeShadow(QImage& out, const std::vector<float>& plane, const QColor& color)
{
    constexpr float kMax = float(std::numeric_limits<T>::max());
    const QRgba64 c = color.rgba64();
    const float a = c.alpha() / 65535.0f;
    const float comps[4] = {c.red() / 65535.0f * a, c.green() / 65535.0f * a, c.blue() / 65535.0f * a, a};
    const int w = out.width();
    for (int y = 0; y < out.height(); ++y) {
        T* p = reinterpret_cast<T*>(out.scanLine(y));
        const float* row = plane.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, p += 4) {
            const float v = std::clamp(row[x], 0.0f, 1.0f);
            for (int i = 0; i < 4; ++i)
                p[i] = T(comps[i] * v * kMax + 0.5f);
        }
    }
}

}  // namespace

int ShadowBlur::spread(double blur)
{
    return 3 * boxRadius(blur);
}

QImage ShadowBlur::make(const QImage& src, const QRect& srcRect, double blur, const QColor& color, QPoint* origin)
{
    const QRect rect = srcRect.intersected(src.rect());
    if (rect.isEmpty() || !color.isValid())
        return {};
    const int r = boxRadius(blur);
    const int m = 3 * r;
    const int w = rect.width() + 2 * m;
    const int h = rect.height() + 2 * m;
    std::vector<float> plane(size_t(w) * size_t(h), 0.0f);
    const bool deep = src.format() == QImage::Format_RGBA64_Premultiplied;
    if (deep)
        readAlpha<quint16>(src, rect, plane, w, m);
    else
        readAlpha<quint8>(src, rect, plane, w, m);
    if (r > 0) {
        std::vector<float> tmp(plane.size());
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                boxPass(plane.data() + size_t(y) * size_t(w), tmp.data() + size_t(y) * size_t(w), w, 1, r);
            plane.swap(tmp);
        }
        for (int pass = 0; pass < 3; ++pass) {
            for (int x = 0; x < w; ++x)
                boxPass(plane.data() + x, tmp.data() + x, h, w, r);
            plane.swap(tmp);
        }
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
