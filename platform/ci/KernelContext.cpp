/*
 * Gives a kernel function its arguments by index, either as sampler pixels or as plain values.
 * Samplers and arguments are parallel lists, so one index serves both. Points are y-up while
 * prepared rows run downwards, so each pixel lookup subtracts y from the area's maxY. A wrong
 * index yields a neutral result instead of failing.
 */
#include "KernelContext.h"

#include <cmath>

namespace ci {

Pixel KernelContext::at(const SamplerPixels& s, int column, int row) const
{
    // column/row count from the area's left and top.
    if (!s.data || column < 0 || row < 0 || column >= s.area.width || row >= s.area.height)
        return {};
    const float* p = s.data + size_t(row) * s.rowFloats + size_t(column) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Pixel KernelContext::sample(int index, const foundation::Point& p) const
{
    if (index < 0 || size_t(index) >= m_samplers.size())
        return {};
    const SamplerPixels& s = m_samplers[size_t(index)];
    // Pixel centres lie at half coordinates, hence the 0.5. With area.x = 10, p.x = 12.25 gives fx
    // = 1.75: column 1 weighs 0.25 and column 2 weighs 0.75.
    const double fx = p.x - s.area.x - 0.5;
    const double fy = s.area.maxY() - p.y - 0.5;
    const double x0 = std::floor(fx);
    const double y0 = std::floor(fy);
    const float wx = float(fx - x0);
    const float wy = float(fy - y0);
    const int c = int(x0);
    const int r = int(y0);
    float w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
    float out[4] = {0, 0, 0, 0};
    if (s.data && c >= 0 && r >= 0 && c + 1 < s.area.width && r + 1 < s.area.height) {
        // All four taps inside: no per-tap checks.
        const float* p00 = s.data + size_t(r) * s.rowFloats + size_t(c) * 4;
        const float* p01 = p00 + s.rowFloats;
        for (int k = 0; k < 4; ++k)
            out[k] = p00[k] * w[0] + p00[4 + k] * w[1] + p01[k] * w[2] + p01[4 + k] * w[3];
        return {out[0], out[1], out[2], out[3]};
    }
    // At the area's border, taps outside count as transparent and the weights are not rescaled, so
    // the result fades out there. On an exact pixel centre the outside taps weigh 0 and nothing is
    // lost.
    const Pixel taps[4] = {at(s, c, r), at(s, c + 1, r), at(s, c, r + 1), at(s, c + 1, r + 1)};
    for (int t = 0; t < 4; ++t) {
        out[0] += taps[t].r * w[t];
        out[1] += taps[t].g * w[t];
        out[2] += taps[t].b * w[t];
        out[3] += taps[t].a * w[t];
    }
    return {out[0], out[1], out[2], out[3]};
}

Pixel KernelContext::pixel(int index, const foundation::Point& p) const
{
    if (index < 0 || size_t(index) >= m_samplers.size())
        return {};
    const SamplerPixels& s = m_samplers[size_t(index)];
    return at(s, int(std::floor(p.x - s.area.x)), int(std::floor(s.area.maxY() - p.y)));
}

const float* KernelContext::samplerRow(int index, const foundation::Point& first, int count) const
{
    if (index < 0 || size_t(index) >= m_samplers.size())
        return nullptr;
    const SamplerPixels& s = m_samplers[size_t(index)];
    const int column = int(std::floor(first.x - s.area.x));
    const int row = int(std::floor(s.area.maxY() - first.y));
    // The whole run must fit, since the caller reads count × 4 floats from the pointer unchecked:
    // starting at column 2, a run of 3 needs a width of at least 5.
    if (!s.data || column < 0 || row < 0 || column + count > s.area.width || row >= s.area.height)
        return nullptr;
    return s.data + size_t(row) * s.rowFloats + size_t(column) * 4;
}

foundation::Rect KernelContext::samplerExtent(int index) const
{
    if (index < 0 || size_t(index) >= m_samplers.size())
        return foundation::Rect::null();
    return m_samplers[size_t(index)].extent;
}

double KernelContext::number(int index) const
{
    if (index < 0 || size_t(index) >= m_arguments.size())
        return 0;
    const auto* v = std::get_if<double>(&m_arguments[size_t(index)]);
    return v ? *v : 0;
}

const Vector& KernelContext::vector(int index) const
{
    // Static because a reference to it is returned and must outlive the call.
    static const Vector none;
    if (index < 0 || size_t(index) >= m_arguments.size())
        return none;
    const auto* v = std::get_if<Vector>(&m_arguments[size_t(index)]);
    return v ? *v : none;
}

Color KernelContext::color(int index) const
{
    if (index < 0 || size_t(index) >= m_arguments.size())
        return {};
    const auto* v = std::get_if<Color>(&m_arguments[size_t(index)]);
    // An argument of another type reads as transparent black.
    return v ? *v : Color(0, 0, 0, 0);
}

}  // namespace ci
