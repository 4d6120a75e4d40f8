#pragma once
// The plane geometry of the line tools (the tilt-shift band and the gradient line): bearings, a ray
// clipped to the tool's bounds, a segment-against-segment test and a point's distance from a line.
// Image coordinates, y up; a bearing is in degrees clockwise from straight up, so the point at
// bearing b and distance d from o is (o.x + d sin b, o.y + d cos b).
#include "foundation/Geometry.h"

namespace IFToolLineGeometry {

// The shortest ray the tools cast; longer for bounds that need it (rayLength).
inline constexpr double kMinimumRayLength = 5000;

// The unit vector at a bearing in degrees.
foundation::Point direction(double bearingDegrees);

// The point at a bearing and distance from `from`.
foundation::Point pointAtBearing(const foundation::Point& from, double distance, double bearingDegrees);

// The bearing brought into [0, 360).
double normalizedDegrees(double degrees);

// Whether segments AB and CD meet; the crossing goes to `out` (only on success), each coordinate
// half a unit away from the exact crossing, away from the origin of the denominator's sign. Side
// values are truncated to whole units first, so an end within less than one unit of the other
// segment's line counts as touching it; parallel and collinear segments never meet.
bool lineSegmentIntersects(const foundation::Point& a, const foundation::Point& b, const foundation::Point& c,
                           const foundation::Point& d, foundation::Point* out);

// Where the segment from `start` to `end` leaves the rectangle: the crossing with the first edge it
// meets, tried left, right, top, bottom (the order decides, not the distance). The rectangle's
// centre when it meets none.
foundation::Point intersectionPointForLine(const foundation::Point& start, const foundation::Point& end,
                                           const foundation::Rect& rect);

// A ray from `origin` long enough to leave `bounds` wherever the origin lies: at least the minimum,
// else the bounds' diagonal plus the origin's distance from their centre.
double rayLength(const foundation::Point& origin, const foundation::Rect& bounds);

// Where the ray from `origin` at the bearing leaves `bounds` (intersectionPointForLine).
foundation::Point rayClip(const foundation::Point& origin, double bearingDegrees, const foundation::Rect& bounds);

// The distance of P from the infinite line through A and B, the cross product's fraction dropped.
// Not a number when A equals B, so every comparison against it fails.
double distanceFromLinePoint(const foundation::Point& p, const foundation::Point& a, const foundation::Point& b);

}  // namespace IFToolLineGeometry
