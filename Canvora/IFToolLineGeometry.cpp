/*
 * Works out where a tool's line, cast from a point at a bearing, crosses the bounds, and how far a
 * point lies from a line. rayClip turns the bearing into a segment that reaches past the bounds,
 * then tests it against the four edges one by one. The functions keep no state, and the truncation
 * and half-unit shifts inside them show in the results.
 */
#include "IFToolLineGeometry.h"

#include <cmath>
#include <cstdint>

using foundation::Point;
using foundation::Rect;

namespace IFToolLineGeometry {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Truncated toward zero to a whole number, as a signed 64-bit value.
std::int64_t truncated(double value)
{
    // Converting a non-finite value to an integer is undefined, so it becomes 0, which sameSide
    // takes as touching.
    if (!std::isfinite(value))
        return 0;
    return std::int64_t(std::trunc(value));
}

bool sameSide(std::int64_t a, std::int64_t b) { return a != 0 && b != 0 && ((a > 0) == (b > 0)); }

// Moves the quotient half a unit further from zero: 10 / 4 with an offset of 2 gives 3, not 2.5. A
// numerator of 0 gives half a unit with the denominator's sign.
double offsetDivision(double n, double offset, double denom) { return (n < 0 ? n - offset : n + offset) / denom; }

}  // namespace

Point direction(double bearingDegrees)
{
    const double r = bearingDegrees * kRadiansPerDegree;
    return Point(std::sin(r), std::cos(r));
}

Point pointAtBearing(const Point& from, double distance, double bearingDegrees)
{
    const Point d = direction(bearingDegrees);
    return Point(from.x + distance * d.x, from.y + distance * d.y);
}

double normalizedDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360;
    // Adding 360 to a tiny negative remainder such as -1e-20 rounds to 360 itself, which must come
    // back as 0 to stay inside the range.
    return d >= 360 ? 0 : d;
}

bool lineSegmentIntersects(const Point& a, const Point& b, const Point& c, const Point& d, Point* out)
{
    const double a1 = b.y - a.y;
    const double b1 = a.x - b.x;
    const double c1 = b.x * a.y - a.x * b.y;
    // a1 x + b1 y + c1 is 0 on the line through A and B and changes sign across it, so C and D
    // with equal signs cannot reach it.
    if (sameSide(truncated(a1 * c.x + b1 * c.y + c1), truncated(a1 * d.x + b1 * d.y + c1)))
        return false;
    const double a2 = d.y - c.y;
    const double b2 = c.x - d.x;
    const double c2 = d.x * c.y - c.x * d.y;
    if (sameSide(truncated(a2 * a.x + b2 * a.y + c2), truncated(a2 * b.x + b2 * b.y + c2)))
        return false;
    const double denom = a1 * b2 - a2 * b1;
    if (denom == 0)
        return false;
    const double offset = std::fabs(denom) / 2;
    if (out) {
        // For A (0, 0), B (10, 0), C (4, -5), D (4, 5) the denominator is 100 and the numerators
        // are 400 and 0, so the exact crossing (4, 0) comes out as (4.5, 0.5).
        out->x = offsetDivision(b1 * c2 - b2 * c1, offset, denom);
        out->y = offsetDivision(a2 * c1 - a1 * c2, offset, denom);
    }
    return true;
}

Point intersectionPointForLine(const Point& start, const Point& end, const Rect& rect)
{
    const double minX = rect.origin.x, minY = rect.origin.y;
    const double maxX = minX + rect.size.width, maxY = minY + rect.size.height;
    const Point edges[4][2] = {
        {Point(minX, minY), Point(minX, maxY)},
        {Point(maxX, minY), Point(maxX, maxY)},
        {Point(minX, maxY), Point(maxX, maxY)},
        {Point(minX, minY), Point(maxX, minY)},
    };
    Point crossing;
    for (const auto& edge : edges) {
        if (lineSegmentIntersects(start, end, edge[0], edge[1], &crossing))
            return crossing;
    }
    return Point(minX + rect.size.width / 2, minY + rect.size.height / 2);
}

double rayLength(const Point& origin, const Rect& bounds)
{
    const double diagonal = std::hypot(bounds.size.width, bounds.size.height);
    const double fromCentre = std::hypot(origin.x - (bounds.origin.x + bounds.size.width / 2),
                                          origin.y - (bounds.origin.y + bounds.size.height / 2));
    // No corner is further from the origin than its distance to the centre plus half the diagonal,
    // so the full diagonal leaves room to spare.
    const double needed = diagonal + fromCentre;
    return std::isfinite(needed) && needed > kMinimumRayLength ? needed : kMinimumRayLength;
}

Point rayClip(const Point& origin, double bearingDegrees, const Rect& bounds)
{
    const double length = rayLength(origin, bounds);
    const Point d = direction(bearingDegrees);
    return intersectionPointForLine(origin, Point(origin.x + length * d.x, origin.y + length * d.y), bounds);
}

double distanceFromLinePoint(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The fraction is dropped; whole values beyond the 32-bit range are kept as they are.
    const double cross = std::trunc((p.x - a.x) * dy - (p.y - a.y) * dx);
    // The shorter AB is, the more the dropped fraction weighs: for A (0, 0), B (0, 10) and P
    // (0.35, 0) the cross product 3.5 becomes 3 and the distance 0.3.
    return std::fabs(cross) / std::sqrt(dx * dx + dy * dy);
}

}  // namespace IFToolLineGeometry
