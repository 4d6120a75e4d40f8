/*
 * Builds images without bounds whose pixels are computed from their position alone. Each public
 * method works out its constants once, captures them by value in a kernel function and hands that
 * to generator, which applies it over the infinite rectangle with no inputs. Colours are
 * premultiplied before they are mixed.
 */
#include "GeneratorFilters.h"

#include "Kernel.h"
#include "KernelContext.h"

#include <algorithm>
#include <cmath>

namespace ci {

namespace {

Pixel premultipliedPixel(const Color& c)
{
    const auto p = c.premultiplied();
    return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
}

Pixel mix(const Pixel& a, const Pixel& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Image generator(Kernel::Function f)
{
    return Kernel(QStringLiteral("generator"), std::move(f)).apply(foundation::Rect::infinite(), {});
}

}  // namespace

Image GeneratorFilters::linearGradient(const foundation::Point& point0, const foundation::Point& point1,
                                       const Color& color0, const Color& color1)
{
    const Pixel c0 = premultipliedPixel(color0);
    const Pixel c1 = premultipliedPixel(color1);
    const double dx = point1.x - point0.x;
    const double dy = point1.y - point0.y;
    const double length2 = dx * dx + dy * dy;
    return generator([=](const KernelContext& k) {
        // Coinciding points would mean dividing by zero below.
        if (length2 <= 1e-12)
            return c1;
        const foundation::Point p = k.destCoord();
        // Projects the pixel onto the line between the points: from (0,0) to (10,0), x = 2.5 gives
        // 25 / 100 = 0.25.
        const double t = std::clamp(((p.x - point0.x) * dx + (p.y - point0.y) * dy) / length2, 0.0, 1.0);
        return mix(c0, c1, float(t));
    });
}

Image GeneratorFilters::checkerboard(const foundation::Point& center, const Color& color0, const Color& color1,
                                     double width, double sharpness)
{
    const Pixel c0 = premultipliedPixel(color0);
    const Pixel c1 = premultipliedPixel(color1);
    const double side = std::max(width, 1e-6);
    const double soft = std::clamp(1.0 - sharpness, 0.0, 1.0) * side * 0.5;
    return generator([=](const KernelContext& k) {
        const foundation::Point p = k.destCoord();
        const double u = (p.x - center.x) / side;
        const double v = (p.y - center.y) / side;
        // Floor, not a plain cast, keeps squares left of or below the centre from merging with
        // their neighbours; an odd negative sum leaves -1, which is still unequal to 0.
        const bool even = ((long long)(std::floor(u)) + (long long)(std::floor(v))) % 2 == 0;
        const Pixel own = even ? c0 : c1;
        if (soft <= 0)
            return own;
        const double edge = std::min({u - std::floor(u), std::ceil(u) - u, v - std::floor(v), std::ceil(v) - v}) * side;
        const float t = float(std::clamp(edge / soft, 0.0, 1.0));
        // Both colours meet at an equal blend on the edge. With side 10 and sharpness 0.5, soft is
        // 2.5, so a pixel 1 unit inside has t = 0.4.
        return mix(mix(c0, c1, 0.5f), own, t);
    });
}

}  // namespace ci
