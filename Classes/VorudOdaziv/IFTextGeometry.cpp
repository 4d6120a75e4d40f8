/*
 * Computes where caption rectangles lie and how turned text is mapped, using only the values
 * passed in, with no shared state. Placement codes run through all of it: 0 and 2 are bands
 * outside the photo, 1 and 3 strips inside it, 4 the free box, which turns about its centre. A
 * band or strip takes its rectangle from one of the two frame functions; the translation point,
 * the origin and the text size then describe the same text in the turned system and have to be
 * used together.
 */
#include "IFTextGeometry.h"

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

// The value is narrowed to float before it is rounded, so a double just below a half can move up:
// 0.49999999999 becomes 0.5f and gives 1. Halves go away from zero, so 2.5 gives 3 and -2.5 gives
// -3.
double IFTextGeometry::roundSingle(double value)
{
    return double(std::round(float(value)));
}

// Positions count from the lower left, row by row upwards. In a box of 100 × 36, position 5 gives
// (50, 18) and 9 gives (100, 36); position 1 is served by the default.
Point IFTextGeometry::anchorOffset(quint64 position, const Size& box)
{
    const double w = box.width, h = box.height;
    switch (position) {
    case 2: return {w / 2, 0};
    case 3: return {w, 0};
    case 4: return {0, h / 2};
    case 5: return {w / 2, h / 2};
    case 6: return {w, h / 2};
    case 7: return {0, h};
    case 8: return {w / 2, h};
    case 9: return {w, h};
    default: return {0, 0};
    }
}

int IFTextGeometry::handleFromAnchor(quint64 position)
{
    // The marker numbers its handles around the box and gives the centre a code of its own.
    static constexpr int kHandles[] = {0, 1, 2, 3, 4, 14, 5, 6, 7, 8};
    // The position is unsigned, so the upper limit is the only check the table index needs.
    return position <= 9 ? kHandles[position] : 0;
}

// The column 1 to 3 is added to a row base of 0, 3 or 6: the unit point (0.5, 0.9) gives 2 + 6 =
// 8. Both limits belong to the middle, and points outside the unit square fall into the outer
// cells, so the answer stays within 1 to 9.
quint64 IFTextGeometry::anchorPositionForUnitPoint(const Point& unit)
{
    const quint64 column = unit.x < 0.333 ? 1 : (unit.x > 0.666 ? 3 : 2);
    const quint64 row = unit.y > 0.666 ? 6 : (unit.y >= 0.333 ? 3 : 0);
    return column + row;
}

Point IFTextGeometry::convertPointToUnitPoint(const Point& point, const Rect& bounds)
{
    if (bounds.size.width == 0 || bounds.size.height == 0)
        return {};
    return {(point.x - bounds.minX()) / bounds.size.width, (point.y - bounds.minY()) / bounds.size.height};
}

// Only the product is rounded, so a fractional edge of the bounds survives: 0.5 of a width of 101
// starting at 10.5 gives 51 + 10.5 = 61.5.
Point IFTextGeometry::convertUnitPointToPoint(const Point& unit, const Rect& bounds)
{
    return {roundSingle(bounds.size.width * unit.x) + bounds.minX(),
            roundSingle(bounds.size.height * unit.y) + bounds.minY()};
}

Rect IFTextGeometry::frameForPlacement(quint64 placement, const PlacementRects& rects, double textHeight,
                                       double lastTextFrameHeight)
{
    const Rect& P = rects.photo;
    // Without a drawn border the bands reach to the frame's own edges instead of past them.
    const Rect B = rects.border.size.width == 0 && rects.border.size.height == 0 ? rects.frame : rects.border;
    switch (placement) {
    case 0:
        // The lower edge stays put and a tall text grows up over the photo: with the photo's
        // bottom at 40, the border's at 10 and a text of 50, the height is max(50, 30) = 50.
        return {P.minX(), B.minY(), P.size.width, std::max(textHeight, P.minY() - B.minY())};
    case 2: {
        // Here the upper edge is fixed, so a text taller than the band grows downwards over the
        // photo.
        const double h = std::max(textHeight, B.maxY() - P.maxY());
        return {P.minX(), B.maxY() - h, P.size.width, h};
    }
    default: {
        const double h = textHeight == 0 ? lastTextFrameHeight : textHeight;
        const double y = placement == 3 ? P.maxY() - textHeight : P.minY();
        return {P.minX(), y, P.size.width, h};
    }
    }
}

// A placement at the bottom goes to the right side at 90 degrees and to the left side otherwise;
// one at the top is mirrored. The caller checks for a quarter turn first, since any rotation other
// than 90 is handled like 270.
Rect IFTextGeometry::frameForTextRotation(quint64 placement, double rotation, double lineHeight,
                                          const PlacementRects& rects)
{
    const Rect& F = rects.frame;
    const Rect& P = rects.photo;
    const double L = lineHeight;
    auto leftBand = [&] { return Rect{F.minX(), P.minY(), std::max(L, P.minX() - F.minX()), P.size.height}; };
    auto rightBand = [&] {
        // The band hangs on the frame's right edge and widens to the left: with the frame ending
        // at 800, the photo at 780 and a line height of 30, it starts at 770.
        const double w = std::max(L, F.maxX() - P.maxX());
        return Rect{F.maxX() - w, P.minY(), w, P.size.height};
    };
    auto leftStrip = [&] { return Rect{P.minX(), P.minY(), L, P.size.height}; };
    auto rightStrip = [&] { return Rect{P.maxX() - L, P.minY(), L, P.size.height}; };
    const bool ninety = rotation == 90.0;
    switch (placement) {
    case 0: return ninety ? rightBand() : leftBand();
    case 2: return ninety ? leftBand() : rightBand();
    case 3: return ninety ? leftStrip() : rightStrip();
    // Inside at the bottom, and any unknown placement, which lies like it when unturned.
    default: return ninety ? rightStrip() : leftStrip();
    }
}

Size IFTextGeometry::textFrameSize(quint64 placement, double rotation, const Rect& frame)
{
    if (placement != 4 && isQuarterTurn(rotation))
        return {frame.size.height, frame.size.width};
    return frame.size;
}

// At 270 degrees this is the lower right corner and at 90 the upper left, so that the text's x
// axis runs along the band and its y axis across it. Other turns use the centre.
Point IFTextGeometry::translationPointForRotatedText(quint64 placement, double rotation, const Rect& frame)
{
    if (placement != 4 && rotation == 270.0)
        return {frame.minX() + frame.size.width, frame.minY()};
    if (placement != 4 && rotation == 90.0)
        return {frame.minX(), frame.minY() + frame.size.height};
    if (rotation == 0)
        return {0, 0};
    return {frame.minX() + roundSingle(frame.size.width / 2), frame.minY() + roundSingle(frame.size.height / 2)};
}

// Relative to the translation point above. The half height is rounded in the same way in both
// functions, so the two cancel; rounding it in one place only would shift the text.
Point IFTextGeometry::originPointForRotatedText(quint64 placement, double rotation, const Rect& frame)
{
    if (rotation == 0)
        return frame.origin;
    if (placement != 4 && isQuarterTurn(rotation))
        return {0, 0};
    return {-frame.size.width / 2, -roundSingle(frame.size.height / 2)};
}

Rect IFTextGeometry::unturnedLineFrame(double rotation, const Rect& D, const Rect& B)
{
    if (rotation == 90.0)
        return {B.minX() + B.size.width - (D.minY() + D.size.height), B.minY() + D.minX(), D.size.height, D.size.width};
    return {B.minX() + D.minY(), B.minY() + B.size.height - (D.minX() + D.size.width), D.size.height, D.size.width};
}

// The angle from the x axis is taken from absolute values and the signs choose the quadrant: an
// offset of (1, 1) gives 45 degrees, (-1, 1) gives 45 + 270 = 315. Two equal points give a quarter
// turn, π/2, not an error.
double IFTextGeometry::angleForPoint(const Point& p, const Point& q)
{
    constexpr double pi = std::numbers::pi;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double a = std::atan2(std::fabs(dy), std::fabs(dx));
    const bool xNegative = std::signbit(dx), yNegative = std::signbit(dy);
    if (xNegative && yNegative)
        return 3 * pi / 2 - a;
    if (yNegative)
        return a + pi / 2;
    if (xNegative)
        return a + 3 * pi / 2;
    return pi / 2 - a;
}
