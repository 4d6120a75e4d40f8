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
    const double fx = p.x - s.area.x - 0.5;
    const double fy = s.area.maxY() - p.y - 0.5;
    const double x0 = std::floor(fx);
    const double y0 = std::floor(fy);
    const float wx = float(fx - x0);
    const float wy = float(fy - y0);
    const int c = int(x0);
    const int r = int(y0);
    const Pixel p00 = at(s, c, r), p10 = at(s, c + 1, r), p01 = at(s, c, r + 1), p11 = at(s, c + 1, r + 1);
    auto mix = [&](float a, float b, float c2, float d) {
        return (a * (1 - wx) + b * wx) * (1 - wy) + (c2 * (1 - wx) + d * wx) * wy;
    };
    return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b),
            mix(p00.a, p10.a, p01.a, p11.a)};
}

Pixel KernelContext::pixel(int index, const foundation::Point& p) const
{
    if (index < 0 || size_t(index) >= m_samplers.size())
        return {};
    const SamplerPixels& s = m_samplers[size_t(index)];
    return at(s, int(std::floor(p.x - s.area.x)), int(std::floor(s.area.maxY() - p.y)));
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

Vector KernelContext::vector(int index) const
{
    if (index < 0 || size_t(index) >= m_arguments.size())
        return {};
    const auto* v = std::get_if<Vector>(&m_arguments[size_t(index)]);
    return v ? *v : Vector();
}

Color KernelContext::color(int index) const
{
    if (index < 0 || size_t(index) >= m_arguments.size())
        return {};
    const auto* v = std::get_if<Color>(&m_arguments[size_t(index)]);
    return v ? *v : Color(0, 0, 0, 0);
}

}  // namespace ci
