/*
 * Draws a brush segment by measuring each pixel's distance to it and turning that distance into
 * coverage of the brush colour. outputImage reads the inputs and applies the kernel over the box
 * from regionOfSegment. Box and kernel must take the same radius, half the width in single
 * precision, or the box would cut into the soft edge.
 */
#include "IFPaintBrushFilter.h"

#include "IFFilterRegistration.h"
#include "IFMaskKernelMath.h"
#include "ci/KernelContext.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {

const ci::Color kDefaultColor(0, 0, 0, 1);

// The distance from p to the segment a–b.
double distanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t places the nearest point along the segment, 0 at a and 1 at b, and the clamp makes the
    // ends round. For a (0, 0), b (10, 0) and p (13, 4), 1.3 becomes 1 and the distance is 5. When
    // both ends coincide, t is 0, which avoids a division by zero and leaves a round dab.
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

ci::Pixel paintBrushSegment(const ci::KernelContext& k)
{
    const double radius = k.number(2);
    // Written as a negation so that a radius that is not a number also draws nothing.
    if (!(radius > 0))
        return {};
    const double feather = std::clamp(k.number(3), 0.0, 1.0);
    const double distance = distanceToSegment(k.destCoord(), k.vector(0).point(), k.vector(1).point());
    // With radius 10 and feather 0.4 the coverage is full up to distance 6 and falls smoothly to 0
    // at 10.
    const double coverage = 1 - ifmaskkernels::smoothStep(radius * (1 - feather), radius, distance);
    return ifmaskkernels::coveredColor(k.color(5), coverage * std::clamp(k.number(4), 0.0, 1.0));
}

}  // namespace

void IFPaintBrushFilter::registerFilter()
{
    ifRegisterFilterClass<IFPaintBrushFilter>(kFilterName, kClassName, customAttributes);
}

QVariantMap IFPaintBrushFilter::customAttributes()
{
    namespace a = iffilterattributes;
    return a::filter("Paint Brush", a::generatorCategories(),
                     {{QStringLiteral("inputPoint1"), a::position({0, 0})},
                      {QStringLiteral("inputPoint2"), a::position({0, 0})},
                      {QStringLiteral("inputWidth"), a::scalar(0, 0, 1, 0)},
                      {QStringLiteral("inputFeather"), a::scalar(1, 0, 1, 0)},
                      {QStringLiteral("inputOpacity"), a::scalar(1, 0, 1, 0)},
                      {QStringLiteral("inputColor"), a::color(kDefaultColor)}});
}

Rect IFPaintBrushFilter::regionOfSegment(const Point& point1, const Point& point2, double width)
{
    const double r = double(float(width) / 2.0f);
    // From (10, 20) to (30, 20) at width 8, r is 4 and the box is (6, 16) of 28 by 8. The order of
    // the points makes no difference.
    return Rect(std::min(point1.x, point2.x) - r, std::min(point1.y, point2.y) - r, std::abs(point2.x - point1.x) + 2 * r,
                std::abs(point2.y - point1.y) + 2 * r);
}

IFPaintBrushFilter::IFPaintBrushFilter()
{
    // Registered here so that the kernel is known however the filter was made.
    ifRegisterKernelsOnce<IFPaintBrushFilter>({{kKernelName, paintBrushSegment}});
}

ci::Image IFPaintBrushFilter::outputImage() const
{
    const std::shared_ptr<const ci::Kernel> kernel = ifKernelNamed(kKernelName);
    if (!kernel)
        return {};
    const Point point1 = vectorValue(QStringLiteral("inputPoint1"), {0, 0}).point();
    const Point point2 = vectorValue(QStringLiteral("inputPoint2"), {0, 0}).point();
    const double width = numberValue(QStringLiteral("inputWidth"), 0);
    const Rect region = regionOfSegment(point1, point2, width);
    // A width of 0 leaves no area for a level or upright segment; a slanted one still has a box,
    // which the kernel's radius test keeps clear.
    if (region.isEmpty())
        return ci::Image::emptyImage();
    return kernel->apply(region, {ci::Vector::fromPoint(point1), ci::Vector::fromPoint(point2), double(float(width) / 2.0f),
                                  numberValue(QStringLiteral("inputFeather"), 1), numberValue(QStringLiteral("inputOpacity"), 1),
                                  colorValue(QStringLiteral("inputColor"), kDefaultColor)});
}
