/*
 * Keeps a centre and an angle, and derives from them where the rotate knob lies, what is hit and
 * what is drawn. m_center and the handle points are in image coordinates; drawing multiplies them
 * by transformationScale, while handle sizes and the arm length are in view points and stay the
 * same at every zoom. A hit records its handle in m_resizeHandle, which then decides what is drawn
 * as active and, together with the tracking mode, whether the angle label appears. The knob's
 * position has to be worked out before its arm is drawn, because that step stores the arm length
 * the drawing reads.
 */
#include "SelectionMarkerRotate.h"

#include "NSBezierPath_RectWithArrow.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"
#include "gfx/Gradient.h"

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kPi = std::numbers::pi;

gfx::Color deviceRGB(double r, double g, double b, double a) { return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a}); }
gfx::Color deviceWhite(double white, double alpha) { return gfx::Color(gfx::ColorSpace::deviceGray(), {white, alpha}); }
Rect disc(const Point& c, double radius) { return Rect(c.x - radius, c.y - radius, 2 * radius, 2 * radius); }

// The stroke is centred on the radius. Its colour and width stay set on the context afterwards,
// and drawCenterHandle relies on that colour.
void strokeCircle(gfx::Context& context, const Point& c, double radius, const gfx::Color& color, double width)
{
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.strokeEllipseInRect(disc(c, radius));
}

// A gradient over a disc (inside its own clip) from `top` at the top of `span` to `bottom`.
void drawShine(gfx::Context& context, const Point& c, double radius, double span, const gfx::Color& top, const gfx::Color& bottom)
{
    // A clip can only be widened again by restoring the state saved before it, so without this
    // pair later drawing would be cut to the disc.
    context.saveGState();
    context.beginPath();
    context.addEllipseInRect(disc(c, radius));
    context.clip();
    // The gradient works in device grey, so both colours have to be grey with alpha.
    const gfx::Gradient shine(gfx::ColorSpace::deviceGray(), {top, bottom});
    context.drawLinearGradient(shine, Point(c.x, c.y + span), Point(c.x, c.y - span), 0);
    context.restoreGState();
}

}  // namespace

SelectionMarkerRotate::SelectionMarkerRotate(SelectionMarkerTarget* view) : SelectionMarkerPin(view)
{
    // This colour also fills the knob and the round handles, unless the anchor option is set.
    setStrokeColor(SelectionMarkerStyle::highlightColor());
}

void SelectionMarkerRotate::setCenter(const Point& center)
{
    m_center = translateOriginIn().apply(center);
}

Point SelectionMarkerRotate::center() const { return translateOriginOut().apply(m_center); }

// --- Angles

double SelectionMarkerRotate::angleBetweenPoint1(const Point& point, const Point& centre)
{
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    // The angle above or below the horizontal, from 0 to π/2. The quadrant then turns it into a
    // bearing: an offset of (-1, 1) gives π/4, lies left and up, and so ends as π/4 + 3π/2, or
    // 315°.
    const double a = std::atan2(std::fabs(dy), std::fabs(dx));
    // Signs by the sign bit: a negative zero counts as negative.
    const bool right = !std::signbit(dx), up = !std::signbit(dy);
    if (right && up)
        return kPi / 2 - a;
    if (right)
        return a + kPi / 2;
    if (!up)
        return 3 * kPi / 2 - a;
    return a + 3 * kPi / 2;
}

double SelectionMarkerRotate::distanceBetweenPoint1(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point SelectionMarkerRotate::rotatePoint(const Point& p, const Point& c, double degrees)
{
    // With y up, positive degrees turn counter-clockwise: (1, 0) about the origin by 90 gives (0,
    // 1). The marker's own angle runs the other way, so its sign has to be flipped before it is
    // used here.
    const double r = degrees * kPi / 180;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return Point(dx * std::cos(r) - dy * std::sin(r) + c.x, dy * std::cos(r) + dx * std::sin(r) + c.y);
}

double SelectionMarkerRotate::knobBearing() const { return (m_angle + 90) * kPi / 180; }

Point SelectionMarkerRotate::toDrawingSpace(const Point& p) const
{
    const double s = transformationScale();
    return Point(p.x * s, p.y * s);
}

// --- Handles

const int* SelectionMarkerRotate::selectableGrabHandles() const
{
    // Static, so the returned pointer stays valid after the call. The centre is not listed, so the
    // hit test here does not try it although drawHandles draws it.
    static constexpr int kHandles[] = {kGrabRotate, 0};
    return kHandles;
}

Point SelectionMarkerRotate::grabHandlePoint(int handle) const
{
    if (handle == kGrabCenter)
        return m_center;
    if (handle == kGrabRotate) {
        // The knob keeps its distance from the centre in view points at every zoom.
        const double length = m_rotateHandleLength / transformationScale();
        // Kept for drawRotateHandle, which takes the arm's length from this field and would find
        // it 0 before the first call.
        m_currentRotateHandleLength = m_rotateHandleLength;
        const double b = knobBearing();
        return Point(m_center.x + std::sin(b) * length, m_center.y + std::cos(b) * length);
    }
    return Point();
}

bool SelectionMarkerRotate::pointInGrabHandle(const Point& point)
{
    const double k = 1 / transformationScale();
    for (const int* h = selectableGrabHandles(); *h != 0; ++h) {
        // A knob that is not offered must not catch the press either.
        if (*h == kGrabRotate && !m_canRotate)
            continue;
        if (grabHandleRect(*h, k).contains(point)) {
            // Only a hit writes the handle. A miss leaves the earlier value in place, so callers
            // have to go by the result.
            m_resizeHandle = *h;
            return true;
        }
    }
    return false;
}

QPainterPath SelectionMarkerRotate::grabHandlePath(int handle, const Point& p) const
{
    if (handle != kGrabRotate)
        return SelectionMarkerPin::grabHandlePath(handle, p);
    // Snaps the square to half coordinates so that a thin outline falls on whole pixels at scale
    // 1: a centre x of 100.3 gives edges at 94.5 and 106.5.
    const Rect square(std::floor(p.x - 6) + 0.5, std::floor(p.y - 6) + 0.5, 12, 12);
    QPainterPath diamond = NSBezierPath_RectWithArrow::bezierPathWithDiamondInRect(square);
    diamond.closeSubpath();
    return diamond;
}

// --- Tracking

void SelectionMarkerRotate::continueMovingAtPoint(const Point& point)
{
    m_center.x += point.x - m_lastLocation.x;
    m_center.y += point.y - m_lastLocation.y;
    // Each step adds only the distance since the last one. Without this update the earlier
    // displacement would be added again on every move.
    m_lastLocation = point;
    updateSelectionAfterMoving();
}

void SelectionMarkerRotate::rotateWithEvent(const appkit::InputEvent& event)
{
    // The angle is not wrapped, so it can fall below 0 or pass 360. Sine and cosine are
    // unaffected, but metricsText prints it as it stands.
    m_angle -= 3 * double(float(event.rotation));
}

// --- Drawing

void SelectionMarkerRotate::drawHandles(gfx::Context& context)
{
    if (!m_canRotate || !selectionHasFocus())
        return;
    // The centre goes first, so the knob and its arm lie on top where they overlap. Evaluating the
    // knob's point in the second call also refreshes the arm length before drawRotateHandle needs
    // it.
    drawHandle(context, kGrabCenter, toDrawingSpace(grabHandlePoint(kGrabCenter)),
               m_resizeHandle == kGrabCenter ? kGrabOptionActive : 0);
    if (m_resizeHandle == kGrabNone || m_resizeHandle == kGrabRotate)
        drawHandle(context, kGrabRotate, toDrawingSpace(grabHandlePoint(kGrabRotate)),
                   m_resizeHandle == kGrabRotate ? kGrabOptionActive : 0);
}

void SelectionMarkerRotate::drawHandle(gfx::Context& context, int handle, const Point& point, unsigned options)
{
    if (handle == kGrabRotate)
        drawRotateHandle(context, point, options);
    else if (handle == kGrabCenter)
        drawCenterHandle(context, point, options);
    else if (m_canRotate)
        drawRoundHandle(context, point, options);
    else
        SelectionMarkerPin::drawHandle(context, handle, point, options);
}

void SelectionMarkerRotate::drawRoundHandle(gfx::Context& context, const Point& p, unsigned options)
{
    context.saveGState();
    context.setFillColor(options & kGrabOptionAnchor ? anchorColor() : strokeColor());
    context.fillEllipseInRect(disc(p, 4.5));
    // The span equals the radius, so the gradient runs exactly from the disc's top to its bottom,
    // lightening the upper edge and darkening the lower one.
    drawShine(context, p, 4.5, 4.5, deviceWhite(1, 0.4), deviceWhite(0, 0.2));
    strokeCircle(context, p, 4.5, deviceRGB(0.3, 0.3, 0.3, 0.85), 1);
    context.restoreGState();
}

void SelectionMarkerRotate::drawCenterHandle(gfx::Context& context, const Point& p, unsigned)
{
    // Puts the centre on a half coordinate so the one-wide horizontal and vertical lines stay
    // sharp: 100.2 becomes 100.5.
    const Point c(std::round(float(p.x)) + 0.5, std::round(float(p.y)) + 0.5);
    const gfx::Color grey = deviceWhite(0.3, 1);
    context.saveGState();
    // The white ring covers radii 5 to 8 and the grey one then covers 6.75 to 8.25, so a white
    // band from 5 to 6.75 remains inside the grey.
    strokeCircle(context, c, 6.5, deviceWhite(1, 1), 3);
    strokeCircle(context, c, 7.5, grey, 1.5);
    context.setLineWidth(1);
    // The points are taken in pairs: four ticks from the ring inwards, then a small cross in the
    // middle. They come out grey because the last strokeCircle left that colour set.
    context.strokeLineSegments({
        Point(c.x, c.y + 7.5), Point(c.x, c.y + 4.5), Point(c.x, c.y - 7.5), Point(c.x, c.y - 4.5),
        Point(c.x + 7.5, c.y), Point(c.x + 4.5, c.y), Point(c.x - 7.5, c.y), Point(c.x - 4.5, c.y),
        Point(c.x - 2.5, c.y), Point(c.x + 2.5, c.y), Point(c.x, c.y - 2.5), Point(c.x, c.y + 2.5),
    });
    context.restoreGState();
}

void SelectionMarkerRotate::drawRotateHandle(gfx::Context& context, const Point& k, unsigned options)
{
    const Point c = toDrawingSpace(grabHandlePoint(kGrabCenter));
    const double length = m_currentRotateHandleLength;
    const double b = knobBearing();
    const Point d(std::sin(b), std::cos(b));
    context.saveGState();
    if (m_drawRotateCircleGuide && (options & kGrabOptionActive)) {
        // The dark circle reaches from 0.5 inside the path to 1.5 outside it. The white one covers
        // the inner part and leaves a dark rim one point wide, so the guide shows on light and
        // dark pictures.
        strokeCircle(context, c, length + 0.5, deviceWhite(0, 0.7), 2);
        strokeCircle(context, c, length, deviceWhite(1, 0.7), 1);
    }
    // The arm starts at radius 7.5, on the centre handle's grey ring, so it does not cross the
    // inside of that handle.
    const std::vector<Point> arm{Point(c.x + 7.5 * d.x, c.y + 7.5 * d.y), Point(c.x + length * d.x, c.y + length * d.y)};
    context.setStrokeColor(deviceWhite(0, 0.7));
    context.setLineWidth(1.5);
    context.strokeLineSegments(arm);
    // The same arm again, narrower, which leaves a dark edge of 0.25 on each side.
    context.setStrokeColor(deviceWhite(1, 0.7));
    context.setLineWidth(1);
    context.strokeLineSegments(arm);

    context.setFillColor(deviceWhite(1, 1));
    context.fillEllipseInRect(disc(k, 6));
    context.setFillColor(options & kGrabOptionAnchor ? anchorColor() : strokeColor());
    context.fillEllipseInRect(disc(k, 3.5));
    // The span of 6 is wider than the 3.5 disc, so only the middle of the gradient shows: alpha
    // runs from about 0.32 at the disc's top to about 0.08 at its bottom.
    drawShine(context, k, 3.5, 6, deviceWhite(1, 0.4), deviceWhite(1, 0));
    strokeCircle(context, k, 6, deviceRGB(0.2, 0.2, 0.2, 0.85), 1);
    context.restoreGState();
}

bool SelectionMarkerRotate::isTurning() const
{
    // Both tests are needed, since pointInGrabHandle sets the handle on a mere hit, before any
    // drag.
    return m_trackingMode == trackingModeResizing && m_resizeHandle == kGrabRotate;
}

QString SelectionMarkerRotate::metricsText() const
{
    // QString::asprintf reads its format as UTF-8, so the degree sign has to be encoded that way.
    return isTurning() ? QString::asprintf("Angle: %0.1f\u00b0", m_angle) : SelectionMarkerPin::metricsText();
}

void SelectionMarkerRotate::drawMetrics(gfx::Context& context)
{
    // The angle sits right at the pointer.
    if (m_drawMetrics && isTurning()) {
        drawText(context, metricsText(), mouseLocationInDrawingSpace());
        return;
    }
    SelectionMarkerPin::drawMetrics(context);
}
