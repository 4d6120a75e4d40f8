/*
 * Computes bearings, distances, scaled or rounded shapes and segment intersections from plain
 * values. The functions are independent of one another and write nothing but their results.
 * Scaling keeps fractions, whereas the integral variants and the intersection point are rounded to
 * whole coordinates.
 */
#include "CGGeometryAdditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

double CGPointAngleBetweenPoints(const Point& a, const Point& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The angle is taken from absolute values, so it lies between 0 and π/2, and the signs then
    // pick the quadrant. For the vector (-1, 1) theta is π/4 and the result 7π/4, whose sine is
    // negative and cosine positive.
    const double theta = std::atan2(std::fabs(dy), std::fabs(dx));
    const bool xNegative = std::signbit(dx);
    const bool yNegative = std::signbit(dy);
    constexpr double pi = std::numbers::pi;
    if (xNegative && yNegative)
        return 3 * pi / 2 - theta;
    if (yNegative)
        return pi / 2 + theta;
    if (xNegative)
        return 3 * pi / 2 + theta;
    return pi / 2 - theta;
}

double CGPointDistanceFromRect(const Point& point, const Rect& rect)
{
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
    // Squared overshoot along one axis, 0 within the range. For a rectangle from (0, 0) to (10,
    // 10) the point (13, 14) gives 9 + 16 and so distance 5, while (3, 5) gives a sum of 0 and
    // takes the nearest edge, 3.
    auto outside = [](double v, double lo, double hi) {
        if (v > hi)
            return (v - hi) * (v - hi);
        if (v < lo)
            return (lo - v) * (lo - v);
        return 0.0;
    };
    const double sum = outside(point.x, minX, maxX) + outside(point.y, minY, maxY);
    if (sum == 0)
        return std::min({point.x - minX, maxX - point.x, point.y - minY, maxY - point.y});
    return std::sqrt(sum);
}

Size CGSizeScale(const Size& size, double factor)
{
    return {size.width * factor, size.height * factor};
}

Size CGSizeIntegralScale(const Size& size, double factor)
{
    return {std::round(size.width * factor), std::round(size.height * factor)};
}

Rect CGRectScale(const Rect& rect, double factor)
{
    return {rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor};
}

Point CGPointIntegral(const Point& point)
{
    return {std::round(point.x), std::round(point.y)};
}

bool CGPointOfIntersection(Point* result, const Point& p1, const Point& p2, const Point& p3, const Point& p4)
{
    // Line p1–p2 as a1 x + b1 y + c1 = 0; the segment p3–p4 misses it when both end points lie
    // strictly on the same side, and likewise the other way round.
    const double a1 = p2.y - p1.y, b1 = p1.x - p2.x, c1 = p2.x * p1.y - p1.x * p2.y;
    const double r3 = a1 * p3.x + b1 * p3.y + c1;
    const double r4 = a1 * p4.x + b1 * p4.y + c1;
    if (r3 != 0 && r4 != 0 && std::signbit(r3) == std::signbit(r4))
        return false;
    const double a2 = p4.y - p3.y, b2 = p3.x - p4.x, c2 = p4.x * p3.y - p3.x * p4.y;
    const double r1 = a2 * p1.x + b2 * p1.y + c2;
    const double r2 = a2 * p2.x + b2 * p2.y + c2;
    if (r1 != 0 && r2 != 0 && std::signbit(r1) == std::signbit(r2))
        return false;
    const double denominator = a1 * b2 - a2 * b1;
    if (denominator == 0)
        return false;  // parallel or collinear: no single point
    if (result) {
        // Cramer's rule on the two line equations. The diagonals (0, 0)–(4, 4) and (0, 4)–(4, 0)
        // give a denominator of -32 and numerators of -64, hence (2, 2). On a false return the
        // result is left untouched.
        result->x = std::round((b1 * c2 - b2 * c1) / denominator);
        result->y = std::round((a2 * c1 - a1 * c2) / denominator);
    }
    return true;
}
