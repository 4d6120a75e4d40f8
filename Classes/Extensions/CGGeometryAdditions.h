#pragma once
// Point, size and rectangle arithmetic shared by the border, text and film drawing. All of it works
// in image coordinates (y up) and keeps no state.
#include "foundation/Geometry.h"

// Bearing of the vector from a to b in radians, measured from the +y axis towards the +x axis, so
// that (sin β, cos β) points from a to b. The result lies in [0, 2π]; a component whose sign bit is
// set (−0 too) counts as negative.
double CGPointAngleBetweenPoints(const foundation::Point& a, const foundation::Point& b);

// Euclidean distance from a point outside the rectangle to it; for a point inside or on the edge,
// the distance to the nearest edge (so inside points are positive too).
double CGPointDistanceFromRect(const foundation::Point& point, const foundation::Rect& rect);

foundation::Size CGSizeScale(const foundation::Size& size, double factor);
// Scales and rounds each side to the nearest whole number, halves away from zero.
foundation::Size CGSizeIntegralScale(const foundation::Size& size, double factor);
// Scales origin and size alike.
foundation::Rect CGRectScale(const foundation::Rect& rect, double factor);
// Rounds both coordinates, halves away from zero.
foundation::Point CGPointIntegral(const foundation::Point& point);

// Whether the segment p1–p2 meets the segment p3–p4 (touching counts; parallel segments never
// meet). On success the intersection, each coordinate rounded half away from zero, is stored in
// `result` when it is given.
bool CGPointOfIntersection(foundation::Point* result, const foundation::Point& p1, const foundation::Point& p2,
                           const foundation::Point& p3, const foundation::Point& p4);
