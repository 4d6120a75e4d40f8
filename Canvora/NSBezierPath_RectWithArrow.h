#pragma once
// Outlines the markers build: the rounded bubble of a measurement label with an optional arrow on
// one edge, the diamond knob, and a rectangle with elliptical corners. Each answers a new path in
// the caller's coordinates (drawing space, y up), in the rectangle's units; none keeps state. A
// path carries no line join: whoever strokes the bubble sets round joins.
#include "foundation/Geometry.h"

#include <QPainterPath>

class NSBezierPath_RectWithArrow {
public:
    // Arrow edges, as on a numeric keypad; any other value draws no arrow.
    enum ArrowEdge : int { kArrowNone = 0, kArrowBottom = 2, kArrowLeft = 4, kArrowRight = 6, kArrowTop = 8 };
    // The arrow is a triangle 12 wide at its base, centred on the edge, its tip 8 outside it.
    static constexpr double kArrowHalfBase = 6;
    static constexpr double kArrowLength = 8;

    // From (x + r, y) up the left edge first (clockwise), each corner a quarter arc of the radius
    // (a radius of 0 or less: square corners); the arrow sits in the middle of its edge. The path
    // ends where it began without being closed.
    static QPainterPath bezierPathWithRoundedRect(const foundation::Rect& rect, double radius, int arrowEdge);
    // Through the midpoints of the four edges, from the left one clockwise; not closed.
    static QPainterPath bezierPathWithDiamondInRect(const foundation::Rect& rect);
    // Corners of an ellipse of the radii, capped at half the width and height (so oversized radii
    // give the ellipse in the rectangle); closed.
    static QPainterPath bezierPathWithEllipseInRect(const foundation::Rect& rect, double xRadius, double yRadius);
};
