/*
 * Adds rectangle, rounded and barrel outlines to a drawing context, snaps geometry to device
 * pixels and makes bitmap contexts. The rotated shapes pass through withRotationAboutCentre, which
 * turns the transformation just while the points are added; the plain barrel and the turned
 * rectangle end up in addBarrel. The rounded rectangles are handed on to the canvora namespace.
 * Stroke helpers choose their half-pixel adjustment by the parity of the line width. No state is
 * kept between calls, so the result depends on the arguments and the context's current
 * transformation and path.
 */
#include "CGContextAdditions.h"

#include <cmath>
#include <limits>

#include "CGGeometryAdditions.h"
#include "CanvoraRoundedRect.h"
#include "foundation/Log.h"
#include "gfx/Context.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

bool isOddLineWidth(float lineWidth)
{
    // The whole part is compared with 0 rather than 1 because fmod keeps the sign of its first
    // argument: -3 gives -1 and still counts as odd.
    return lineWidth == 1.0f || std::fmod(std::trunc(double(lineWidth)), 2.0) != 0;
}

// Runs `addPath` with the transformation turned by `degrees` about the rectangle's centre.
template <typename AddPath>
void withRotationAboutCentre(gfx::Context& context, double degrees, const Rect& rect, AddPath addPath)
{
    // This relies on the context fixing each point with the transformation in force when it is
    // added, so the turned path outlives restoreGState while the rotation itself does not.
    context.saveGState();
    const double cx = rect.midX(), cy = rect.midY();
    // The calls act on points in reverse order: a point is first shifted so that the centre lies
    // at the origin, then turned, then shifted back. Swapping the two translations would turn the
    // shape about some other point.
    context.translateCTM(cx, cy);
    context.rotateCTM(degrees * kRadiansPerDegree);
    context.translateCTM(-cx, -cy);
    addPath();
    context.restoreGState();
}

void addBarrel(gfx::Context& context, double bend, const Rect& r)
{
    if (bend <= 0) {
        context.addRect(r);
        return;
    }
    const double minX = r.minX(), maxX = r.maxX(), minY = r.minY(), maxY = r.maxY(), midX = r.midX(), midY = r.midY();
    // The outline runs up the left side, along the top, down the right and back along the bottom.
    // A quadratic curve reaches half its control point's offset at the middle: with minX 0 and
    // bend 10 the left control lies at x = -10 and the side bulges to x = -5.
    context.moveToPoint(minX, minY);
    context.addQuadCurveToPoint(minX - bend, midY, minX, maxY);
    context.addQuadCurveToPoint(midX, maxY + bend, maxX, maxY);
    context.addQuadCurveToPoint(maxX + bend, midY, maxX, minY);
    context.addQuadCurveToPoint(midX, minY - bend, minX, minY);
    context.closePath();
}

// Sine gives x and cosine gives y because the bearing is measured from the +y axis. Two equal
// points do not give a zero vector: their bearing is π/2, so the result is practically (1, 0).
Point unitTowards(const Point& from, const Point& to)
{
    const double bearing = CGPointAngleBetweenPoints(from, to);
    return {std::sin(bearing), std::cos(bearing)};
}

}  // namespace

void CGContextAddRectWithWidth(gfx::Context& context, float lineWidth, const Rect& rect)
{
    // With width 3, a 10 by 10 rectangle at (0, 0) becomes 9 by 9 at (0.5, 0.5); with width 2 it
    // is added unchanged.
    if (isOddLineWidth(lineWidth))
        context.addRect(Rect(rect.origin.x + 0.5, rect.origin.y + 0.5, rect.size.width - 1, rect.size.height - 1));
    else
        context.addRect(rect);
}

void CGContextAddRoundedRectWithWidth(gfx::Context& context, float radius, float lineWidth, const Rect& rect)
{
    // The adjustment goes the other way from CGContextAddRectWithWidth: 10 by 10 at (0, 0) becomes
    // 11 by 11 at (-0.5, -0.5). The radius is passed on unadjusted.
    if (isOddLineWidth(lineWidth))
        CGContextAddRoundedRect(context, radius,
                                Rect(rect.origin.x - 0.5, rect.origin.y - 0.5, rect.size.width + 1, rect.size.height + 1));
    else
        CGContextAddRoundedRect(context, radius, rect);
}

void CGContextAddRoundedRect(gfx::Context& context, float radius, const Rect& rect)
{
    // The qualifier is essential: without it the name would find this very function and the call
    // would recurse without end.
    canvora::CGContextAddRoundedRect(context, radius, rect);
}

void CGContextAddRoundedRectOptions(gfx::Context& context, uint32_t corners, float radius, const Rect& rect)
{
    canvora::CGContextAddRoundedRectOptions(context, corners, radius, rect);
}

void CGContextAddRectWithBarrelRotation(gfx::Context& context, double bend, double rotation, const Rect& rect)
{
    withRotationAboutCentre(context, rotation, rect, [&] { addBarrel(context, bend, rect); });
}

void CGContextAddRectWithRoundedBarrelRotation(gfx::Context& context, double rotation, double bend, double radius,
                                               const Rect& rect)
{
    withRotationAboutCentre(context, rotation, rect, [&] {
        if (bend <= 0) {
            context.addRect(rect);
            return;
        }
        const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
        const double midX = rect.midX(), midY = rect.midY();
        // Length of the handles of the cubic corner curves: radius 10 gives 6, slightly more than
        // the 0.55 of the radius commonly used for a quarter circle.
        const double k = radius * 3 / 5;
        // How far the ends of the sides move outwards: for a 100 by 50 rectangle with radius 10
        // and bend 20, dx is 2 and dy is 4. These divisions are why both sides must be positive;
        // the plain rectangle has already returned above.
        const double dx = radius / rect.size.width * bend;
        const double dy = radius / rect.size.height * bend;

        struct Side {
            Point start, control, end;
        };
        // The order matters: each side must end next to the corner where the following one starts,
        // since the loop joins neighbours by index.
        const Side sides[4] = {
            {{minX - dx, minY + radius}, {minX - bend, midY}, {minX - dx, maxY - radius}},  // left, upwards
            {{minX + radius, maxY + dy}, {midX, maxY + bend}, {maxX - radius, maxY + dy}},  // top
            {{maxX + dx, maxY - radius}, {maxX + bend, midY}, {maxX + dx, minY + radius}},  // right, downwards
            {{maxX - radius, minY - dy}, {midX, minY - bend}, {minX + radius, minY - dy}},  // bottom
        };
        context.moveToPoint(sides[0].start.x, sides[0].start.y);
        for (int i = 0; i < 4; ++i) {
            const Side& side = sides[i];
            const Side& next = sides[(i + 1) % 4];
            context.addQuadCurveToPoint(side.control.x, side.control.y, side.end.x, side.end.y);
            // The corner continues both sides tangentially.
            const Point out = unitTowards(side.control, side.end);
            // This points backwards out of the next side, from its control point through its
            // start. The handle placed there lies on the extended tangent, so the corner enters
            // the next side without a kink.
            const Point in = unitTowards(next.control, next.start);
            // For the last side the next one is sides[0], so this curve ends at the point where
            // the path began and closePath has no gap to bridge.
            context.addCurveToPoint(side.end.x + k * out.x, side.end.y + k * out.y, next.start.x + k * in.x,
                                    next.start.y + k * in.y, next.start.x, next.start.y);
        }
        context.closePath();
    });
}

void CGContextAddRectWithBarrel(gfx::Context& context, double bend, const Rect& rect)
{
    addBarrel(context, bend, rect);
}

void CGContextAddRectWithRotation(gfx::Context& context, double rotation, const Rect& rect)
{
    // A bend of 0 makes addBarrel take its plain rectangle branch, so only the rotation has an
    // effect.
    CGContextAddRectWithBarrelRotation(context, 0, rotation, rect);
}

Rect CGContextPixelAlignRectWithWidth(const gfx::Context&, float lineWidth, const Rect& rect)
{
    if (std::fmod(std::trunc(double(lineWidth)), 2.0) != 0)
        return Rect(rect.origin.x + 0.5, rect.origin.y + 0.5, rect.size.width - 1, rect.size.height - 1);
    return rect;
}

Point alignPointToUserSpace(const gfx::Context& context, const Point& point)
{
    // With a plain scale of 2, x = 1.3 becomes 2.6 on the device, is lowered to 2 and returns as
    // 1.0. Floor also lowers negative values, so -1.5 goes to -2.
    const Point device = context.convertPointToDeviceSpace(point);
    return context.convertPointToUserSpace({std::floor(device.x), std::floor(device.y)});
}

Size alignSizeToUserSpace(const gfx::Context& context, const Size& size)
{
    const Size device = context.convertSizeToDeviceSpace(size);
    // A positive side shorter than one device unit becomes 0.
    return context.convertSizeToUserSpace({std::floor(device.width), std::floor(device.height)});
}

Rect alignRectToUserSpace(const gfx::Context& context, const Rect& rect)
{
    const Rect device = context.convertRectToDeviceSpace(rect);
    // Origin and size are rounded separately, so the far edge can move by more than one unit:
    // device origin 1.6 with width 3.6 ends at 5.2 before and at 4 after.
    return context.convertRectToUserSpace(Rect(std::floor(device.origin.x), std::floor(device.origin.y),
                                               std::floor(device.size.width), std::floor(device.size.height)));
}

std::unique_ptr<gfx::Context> CGBitmapContextCreateWithSize(const gfx::ColorSpace& space, unsigned bitsPerComponent,
                                                            const Size& size)
{
    const double width = std::trunc(size.width);
    const double height = std::trunc(size.height);
    constexpr double largest = std::numeric_limits<int>::max();
    std::unique_ptr<gfx::Context> context;
    // The range is tested on the doubles because converting a value that does not fit an int is
    // undefined. NaN fails the comparisons too, and a side of 0.9 has already been truncated to 0.
    if (width >= 1 && height >= 1 && width <= largest && height <= largest && !space.isNull()) {
        const bool hasAlpha = space.numberOfComponents() > 1;
        context = gfx::Context::makeBitmap(int(width), int(height), int(bitsPerComponent), space, hasAlpha);
    }
    // One check covers both refused arguments and a bitmap that makeBitmap could not provide.
    if (!context)
        foundation::logMessage("%s: Context not created!", {QStringLiteral("CGBitmapContextCreateWithSize")});
    return context;
}

void CGBitmapContextRelease(std::unique_ptr<gfx::Context>& context)
{
    // The caller's pointer is null afterwards, so releasing it again does nothing.
    context.reset();
}

gfx::Color CGColorCreateWithRGBA(const gfx::ColorSpace& space, float red, float green, float blue, float alpha)
{
    return gfx::Color(space, {double(red), double(green), double(blue), double(alpha)});
}

gfx::ColorSpace CGColorSpaceCreateForDisplay()
{
    return gfx::ColorSpace::display();
}
