/*
 * Appends a rectangle outline with chosen corners rounded to the context's current path. The
 * all-corners call forwards to the per-corner one. That one visits the corners in a fixed order,
 * each step starting where the last one ended.
 */
#include "CanvoraRoundedRect.h"

#include "gfx/Context.h"

using foundation::Rect;

namespace canvora {

void CGContextAddRoundedRect(gfx::Context& context, float radius, const Rect& rect)
{
    CGContextAddRoundedRectOptions(context, kRoundedCornerAll, radius, rect);
}

void CGContextAddRoundedRectOptions(gfx::Context& context, uint32_t corners, float radius, const Rect& rect)
{
    if (radius <= 0) {
        context.addRect(rect);
        return;
    }
    const double r = radius;
    const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
    // Up the left side, along the top, down the right side and back along the bottom.
    if (corners & kRoundedCornerMinXMinY) {
        // For a rectangle from (0, 0) to (100, 50) and radius 10, the path starts at (10, 0) and
        // this arc ends at (0, 10).
        context.moveToPoint(minX + r, minY);
        context.addArcToPoint(minX, minY, minX, minY + r, r);
    } else {
        context.moveToPoint(minX, minY);
    }
    if (corners & kRoundedCornerMinXMaxY) {
        context.addLineToPoint(minX, maxY - r);
        context.addArcToPoint(minX, maxY, minX + r, maxY, r);
    } else {
        context.addLineToPoint(minX, maxY);
    }
    if (corners & kRoundedCornerMaxXMaxY) {
        context.addLineToPoint(maxX - r, maxY);
        context.addArcToPoint(maxX, maxY, maxX, maxY - r, r);
    } else {
        context.addLineToPoint(maxX, maxY);
    }
    if (corners & kRoundedCornerMaxXMinY) {
        context.addLineToPoint(maxX, minY + r);
        context.addArcToPoint(maxX, minY, maxX - r, minY, r);
    } else {
        context.addLineToPoint(maxX, minY);
    }
    // Closing draws the bottom edge back to the start, so no line is added for it.
    context.closePath();
}

}  // namespace canvora
