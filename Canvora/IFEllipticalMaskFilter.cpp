#include "IFEllipticalMaskFilter.h"

#include "IFFilterRegistration.h"
#include "IFMaskKernelMath.h"
#include "ci/KernelContext.h"

#include <algorithm>
#include <cmath>

namespace {

ci::Pixel ellipticalMask(const ci::KernelContext& k)
{
    const ci::Vector radii = k.vector(2);
    double coverage = IFEllipticalMaskFilter::coverage(k.destCoord(), k.vector(0).point(), k.number(1),
                                                       foundation::Size(radii.x(), radii.y()), k.number(3));
    if (k.number(6) >= 0.5)
        coverage = 1 - coverage;
    return ifmaskkernels::coveredColor(k.color(4), coverage);
}

// The point's distance from the centre in units of the ellipse of radii (rx, ry): 1 on the outline.
// A zero radius makes every point but the centre lie beyond it.
double ellipseUnits(double u, double v, double rx, double ry)
{
    if (u == 0 && v == 0)
        return 0;
    if (rx <= 0 || ry <= 0)
        return HUGE_VAL;
    return std::hypot(u / rx, v / ry);
}

}  // namespace

double IFEllipticalMaskFilter::coverage(const foundation::Point& point, const foundation::Point& center,
                                        double angleRadians, const foundation::Size& radii, double feather)
{
    // Turning the point counter-clockwise by the angle undoes the ellipse's clockwise turn.
    const double dx = point.x - center.x;
    const double dy = point.y - center.y;
    const double c = std::cos(angleRadians);
    const double s = std::sin(angleRadians);
    const double u = dx * c - dy * s;
    const double v = dy * c + dx * s;
    const double rx = std::max(radii.width, 0.0);
    const double ry = std::max(radii.height, 0.0);
    const double f = std::max(feather, 0.0);
    const double inner = ellipseUnits(u, v, rx, ry);
    if (inner < 1)
        return 1;
    const double outer = ellipseUnits(u, v, rx + f, ry + f);
    if (outer >= 1)
        return 0;
    // Along the ray from the centre the outline lies at |p| / inner and the ring's outer edge at
    // |p| / outer: the fraction of the ring the point has crossed.
    const double innerEdge = std::isinf(inner) ? 0.0 : 1 / inner;
    const double crossed = (1 - innerEdge) / (1 / outer - innerEdge);
    return 1 - ifmaskkernels::smoothStep(0, 1, crossed);
}

void IFEllipticalMaskFilter::registerFilter()
{
    ifRegisterFilterClass<IFEllipticalMaskFilter>(kFilterName, kClassName, customAttributes);
}

QVariantMap IFEllipticalMaskFilter::customAttributes()
{
    namespace a = iffilterattributes;
    return a::filter("Elliptical Mask", a::generatorCategories(),
                     {{QStringLiteral("inputCenter"), a::position({0, 0})},
                      {QStringLiteral("inputRadii"), a::position({0, 0})},
                      {QStringLiteral("inputFeather"), a::scalar(1, 0, 1, 0)},
                      {QStringLiteral("inputOpacity"), a::scalar(1, 0, 1, 0)},
                      {QStringLiteral("inputInvertMask"), a::scalar(0, 0, 1, 0)}});
}

IFEllipticalMaskFilter::IFEllipticalMaskFilter()
{
    ifRegisterKernelsOnce<IFEllipticalMaskFilter>({{kKernelName, ellipticalMask}});
}

ci::Image IFEllipticalMaskFilter::outputImage() const
{
    const std::shared_ptr<const ci::Kernel> kernel = ifKernelNamed(kKernelName);
    if (!kernel)
        return {};
    return kernel->apply(foundation::Rect::infinite(),
                         {vectorValue(QStringLiteral("inputCenter"), {0, 0}), numberValue(QStringLiteral("inputAngle"), 0),
                          vectorValue(QStringLiteral("inputRadii"), {0, 0}), numberValue(QStringLiteral("inputFeather"), 1),
                          colorValue(QStringLiteral("inputBrushColor"), ci::Color(0, 0, 0, 0)),
                          numberValue(QStringLiteral("inputOpacity"), 1), numberValue(QStringLiteral("inputInvertMask"), 0)});
}
