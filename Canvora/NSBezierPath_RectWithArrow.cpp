/*
 * Builds QPainterPath outlines for a rounded box with an arrow, a diamond and a box with
 * elliptical corners. The first walks clockwise from the bottom edge's left end and lets cornerArc
 * add each corner, with the arrow's three points slipped in between the two corners of its edge.
 * The elliptical one runs counter-clockwise with Bézier corners instead and is closed.
 */
#include "NSBezierPath_RectWithArrow.h"

#include <algorithm>

using foundation::Rect;

namespace {

// A quarter arc of radius r about (cx, cy) from the angle `from` turning by `sweep` (degrees, y up,
// counter-clockwise positive); square when r ≤ 0, through the corner point given.
void cornerArc(QPainterPath& path, double cx, double cy, double r, double from, double sweep, QPointF corner)
{
    if (r <= 0) {
        path.lineTo(corner);
        return;
    }
    // Qt measures its angles with y down: the same turn has the opposite sign.
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), -from, -sweep);
}

}  // namespace

QPainterPath NSBezierPath_RectWithArrow::bezierPathWithRoundedRect(const Rect& rect, double r, int edge)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const double a = kArrowHalfBase, tip = kArrowLength;
    QPainterPath path;
    path.moveTo(x + r, y);
    // From 270° a turn of -90° runs from the bottom of the corner circle to its left side, (x + r,
    // y) to (x, y + r), so each arc begins where the previous line ended.
    cornerArc(path, x + r, y + r, r, 270, -90, QPointF(x, y));
    if (edge == kArrowLeft) {
        // For y = 0 and h = 40 the base runs from 14 to 26 and the tip sits at height 20, 8 left
        // of the edge; the points follow the walking direction, so the outline does not cross
        // itself.
        path.lineTo(x, y + h / 2 - a);
        path.lineTo(x - tip, y + h / 2);
        path.lineTo(x, y + h / 2 + a);
    }
    path.lineTo(x, y + h - r);
    cornerArc(path, x + r, y + h - r, r, 180, -90, QPointF(x, y + h));
    if (edge == kArrowTop) {
        path.lineTo(x + w / 2 - a, y + h);
        path.lineTo(x + w / 2, y + h + tip);
        path.lineTo(x + w / 2 + a, y + h);
    }
    path.lineTo(x + w - r, y + h);
    cornerArc(path, x + w - r, y + h - r, r, 90, -90, QPointF(x + w, y + h));
    if (edge == kArrowRight) {
        path.lineTo(x + w, y + h / 2 + a);
        path.lineTo(x + w + tip, y + h / 2);
        path.lineTo(x + w, y + h / 2 - a);
    }
    path.lineTo(x + w, y + r);
    cornerArc(path, x + w - r, y + r, r, 0, -90, QPointF(x + w, y));
    if (edge == kArrowBottom) {
        path.lineTo(x + w / 2 + a, y);
        path.lineTo(x + w / 2, y - tip);
        path.lineTo(x + w / 2 - a, y);
    }
    path.lineTo(x + r, y);
    return path;
}

QPainterPath NSBezierPath_RectWithArrow::bezierPathWithDiamondInRect(const Rect& rect)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    QPainterPath path;
    path.moveTo(x, y + h / 2);
    path.lineTo(x + w / 2, y + h);
    path.lineTo(x + w, y + h / 2);
    path.lineTo(x + w / 2, y);
    path.lineTo(x, y + h / 2);
    return path;
}

QPainterPath NSBezierPath_RectWithArrow::bezierPathWithEllipseInRect(const Rect& rect, double xRadius, double yRadius)
{
    // Control points this far from a quarter's end points towards its corner make a circle.
    static constexpr double kCircle = 0.55228474983079;
    const Rect r = rect.standardized();
    // std::clamp needs an upper limit of at least 0, hence the standardized rectangle above. In a
    // 100 by 40 box radii 80 and 10 become 50 and 10, and the horizontal edges shrink to no
    // length.
    const double rx = std::clamp(xRadius, 0.0, r.size.width / 2);
    const double ry = std::clamp(yRadius, 0.0, r.size.height / 2);
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double kx = kCircle * rx, ky = kCircle * ry;
    QPainterPath path;
    path.moveTo(x0 + rx, y0);
    path.lineTo(x1 - rx, y0);
    path.cubicTo(x1 - rx + kx, y0, x1, y0 + ry - ky, x1, y0 + ry);
    path.lineTo(x1, y1 - ry);
    path.cubicTo(x1, y1 - ry + ky, x1 - rx + kx, y1, x1 - rx, y1);
    path.lineTo(x0 + rx, y1);
    path.cubicTo(x0 + rx - kx, y1, x0, y1 - ry + ky, x0, y1 - ry);
    path.lineTo(x0, y0 + ry);
    path.cubicTo(x0, y0 + ry - ky, x0 + rx - kx, y0, x0 + rx, y0);
    path.closeSubpath();
    return path;
}
