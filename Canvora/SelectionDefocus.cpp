/*
 * Edits a focus ellipse with a feather outline around it: centre, two radii and blur distance are
 * kept in canvas units, the angle in degrees. A first drag draws a circle from its centre; after
 * that pointInGrabHandle finds the knob or ring under a press and stores it in m_resizeHandle,
 * which continueResizingAtPoint and the drawing then read. Hit tests therefore come before
 * resizing. Points are turned into the ellipse's unturned frame for the tests, knobs are turned
 * the other way to reach the canvas, and drawing turns the context instead.
 */
#include "SelectionDefocus.h"

#include "NSBezierPath_RectWithArrow.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;


// The distance of two points from single-precision differences, rounded to a whole number.
double roundedDistance(const Point& from, const Point& to)
{
    const float dx = float(to.x - from.x);
    const float dy = float(from.y - to.y);
    return std::round(std::sqrt(double(dx) * dx + double(dy) * dy));
}

Rect grown(const Rect& r, double by) { return Rect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by); }

bool isFeatherHandle(int h)
{
    return h == SelectionMarker::kGrabAuxLeft || h == SelectionMarker::kGrabAuxRight || h == SelectionMarker::kGrabAuxTop ||
           h == SelectionMarker::kGrabAuxBottom || h == SelectionMarker::kGrabRing;
}

}  // namespace

std::unique_ptr<SelectionDefocus> SelectionDefocus::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionDefocus>(new SelectionDefocus(view));
}

SelectionDefocus::SelectionDefocus(SelectionMarkerTarget* view) : SelectionMarkerRotate(view)
{
    setCanMove(true);
    setCanSelect(true);
    setCanResize(true);
    setHideHUDOnMouseUp(true);
    setContinuous(true);
    setStrokeColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 0.85));
    setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 1));
}

void SelectionDefocus::setCenter(const Point& center)
{
    // A centre given directly replaces the rubber band, so presses far from the ellipse are no
    // longer taken.
    setCanSelect(false);
    SelectionMarkerRotate::setCenter(center);
}

// --- Ellipse geometry

bool SelectionDefocus::pointInEllipse(const Point& p, const Point& o, const Size& radii, double degrees)
{
    const Point q = rotatePoint(p, o, degrees);
    const double u = q.x - o.x, v = q.y - o.y;
    // With radii 50 and 30 the offset (30, 0) gives 0.36 and is inside; (50, 0) gives 1 and, being
    // on the line, is not.
    return (v * v) / (radii.height * radii.height) + (u * u) / (radii.width * radii.width) < 1;
}

Point SelectionDefocus::pointIntersectsEllipse(const Point& p, const Point& o, const Size& radii, double degrees)
{
    const Point q = rotatePoint(p, o, degrees);
    const double u = q.x - o.x, v = q.y - o.y;
    const double rx = radii.width, ry = radii.height;
    // The offset is scaled by rx * ry / n to land on the ellipse: radii 50 and 30 with offset
    // (100, 0) give n = 3000 and the point 50 right of the centre. The answer stays in the
    // unturned frame.
    const double n = std::sqrt((v * rx) * (v * rx) + (u * ry) * (u * ry));
    return Point(o.x + rx * ry * u / n, o.y + v * rx * ry / n);
}

double SelectionDefocus::pointDistanceFromEllipse(const Point& p, const Point& o, const Size& radii, double degrees)
{
    if (pointInEllipse(p, o, radii, degrees))
        return 0;
    // The point is turned as in pointIntersectsEllipse, so both points share a frame. The distance
    // runs along the ray through the centre, not along the shortest way: offset (100, 0) and radii
    // 50 and 30 give 50.
    const Point q = rotatePoint(p, o, degrees);
    const Point meet = pointIntersectsEllipse(p, o, radii, degrees);
    const double d = std::hypot(q.x - meet.x, q.y - meet.y);
    // Radii of zero make the meeting point 0 / 0; that case counts as distance 0 rather than
    // passing NaN into the blur distance.
    return std::isfinite(d) ? std::round(d) : 0;
}

// --- Knobs

double SelectionDefocus::rotateArmLength() const
{
    // The arm is in view points, the radius in canvas units. At scale 2 the factor is 0.5, so a
    // radius of 50, which is 100 on screen, falls between 40 and 60 and gets the short arm; a
    // 100-point arm would put the rotate knob on the right-hand one.
    const double k = 1 / transformationScale();
    const double rx = m_focusRadii.width;
    return rx > 80 * k && rx < 120 * k ? 50 : 100;
}

Point SelectionDefocus::unturnedHandlePoint(int handle) const
{
    const Point m = m_center;
    const double rx = m_focusRadii.width, ry = m_focusRadii.height;
    const double bw = m_blurDistance.width, bh = m_blurDistance.height;
    switch (handle) {
    case kGrabCenter: return m;
    case kGrabRotate: return Point(m.x + rotateArmLength() / transformationScale(), m.y);
    case kGrabTop: return Point(m.x, m.y + ry);
    case kGrabBottom: return Point(m.x, m.y - ry);
    case kGrabRight: return Point(m.x + rx, m.y);
    case kGrabLeft: return Point(m.x - rx, m.y);
    case kGrabAuxTop: return Point(m.x, m.y + ry + bh);
    case kGrabAuxBottom: return Point(m.x, m.y - ry - bh);
    case kGrabAuxRight: return Point(m.x + rx + bw, m.y);
    case kGrabAuxLeft: return Point(m.x - rx - bw, m.y);
    default: return Point();
    }
}

Point SelectionDefocus::grabHandlePoint(int handle) const
{
    if (handle == kGrabRing || handle == kGrabNone)
        return Point();
    // An angle of 30 becomes a turn of 330, the inverse of the turn the ellipse tests use, since a
    // knob goes from the unturned frame to the canvas.
    const double turn = double(std::fmod(float(360 - angle()), 360.0f));
    return rotatePointAroundCenter(unturnedHandlePoint(handle), turn);
}

Rect SelectionDefocus::grabHandleRect(int handle, double k) const
{
    const Point p = grabHandlePoint(handle);
    // The factor is canvas units per view point: at scale 2 the half side is 3.5, which stays 7 on
    // screen.
    const double half = double(float(7 * k));
    return Rect(p.x - half, p.y - half, 2 * half, 2 * half);
}

// --- Hit testing

bool SelectionDefocus::mouseDownInHandle(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    const double g = 8 / transformationScale();
    const double f = feather();
    const Size grownRadii(m_focusRadii.width + f + g, m_focusRadii.height + f + g);
    return pointInEllipse(p, m_center, grownRadii, angle()) || canSelect();
}

bool SelectionDefocus::pointInGrabHandle(const Point& point)
{
    if (m_focusRadii.width == 0 && m_focusRadii.height == 0)
        return false;
    const double k = 1 / transformationScale();
    // The first match wins, so where knobs overlap the order here decides. kGrabCenter is left
    // out: a press on it is a move, tested in the overload below.
    static constexpr int kKnobs[] = {kGrabRotate, kGrabAuxTop, kGrabAuxBottom, kGrabAuxLeft, kGrabAuxRight,
                                     kGrabTop, kGrabBottom, kGrabLeft, kGrabRight};
    for (int h : kKnobs) {
        // No rotate knob is drawn for a circle, so it must not be hit either.
        if (h == kGrabRotate && isCircular())
            continue;
        if (grabHandleRect(h, k).contains(point)) {
            m_resizeHandle = h;
            return true;
        }
    }
    const double outline = m_focusRadii.width + feather();
    bool onRing = false;
    if (!isCircular()) {
        const double outlineY = m_focusRadii.height + feather();
        const double band = 16 * k;
        onRing = pointInEllipse(point, m_center, Size(outline + band, outlineY + band), angle()) &&
                 !pointInEllipse(point, m_center, Size(outline - band, outlineY - band), angle());
    } else {
        // For a circle the ring is 8 view points either side: radius 50, feather 20 and scale 2
        // accept distances between 66 and 74.
        const double d = std::hypot(double(float(point.x - m_center.x)), double(float(m_center.y - point.y)));
        onRing = std::fabs(outline - d) < 8 * k;
    }
    if (onRing) {
        m_resizeHandle = kGrabRing;
        return true;
    }
    return false;
}

bool SelectionDefocus::pointInGrabHandle(const Point& point, int trackingMode)
{
    if (trackingMode == trackingModeMoving) {
        // Without an ellipse there is nothing to move: a press draws the first circle.
        if (!hasEllipse())
            return false;
        const bool onKnob = pointInCenterKnob(point);
        return onKnob || pointInEllipse(point, m_center, m_focusRadii, angle());
    }
    return trackingMode == trackingModeResizing && pointInGrabHandle(point);
}

// --- Tracking

void SelectionDefocus::mouseDown(const appkit::InputEvent& event) { trackToolPress(event, false); }

void SelectionDefocus::startSelectingAtPoint(const Point& point)
{
    setTrackingMode(trackingModeSelecting);
    m_lastLocation = point;
    m_center = point;
}

void SelectionDefocus::continueSelectingAtPoint(const Point& point)
{
    // The press point stays the centre and both radii are equal, so the drag makes a circle.
    const double r = roundedDistance(m_center, point);
    m_focusRadii = Size(r, r);
}

void SelectionDefocus::stopSelectingAtPoint(const Point&)
{
    // A press without a drag leaves the tool waiting for its circle.
    if (!hasEllipse())
        return;
    setCanSelect(false);
    setTrackingMode(trackingModeNone);
}

void SelectionDefocus::stopMovingAtPoint(const Point& point) { stopToolMove(point); }

void SelectionDefocus::continueResizingAtPoint(const Point& point, const Size& delta)
{
    const int h = m_resizeHandle;
    // A knob's place is moved by the drag delta instead of put under the pointer, so a press off
    // the knob's middle causes no jump; the ring has no place of its own and uses the pointer.
    Point t = grabHandlePoint(h);
    if (h == kGrabRing) {
        t = point;
    } else if (h != kGrabCenter && h != kGrabNone) {
        t.x += delta.width;
        t.y += delta.height;
    }
    m_lastLocation = point;
    // A radius never reaches zero: the ellipse tests divide by it.
    const double r = std::max(roundedDistance(m_center, t), kMinimumRadius);
    switch (h) {
    case kGrabTop:
    case kGrabBottom:
        m_focusRadii.height = r;
        if (m_keepCircular)
            m_focusRadii.width = r;
        break;
    case kGrabLeft:
    case kGrabRight:
        m_focusRadii.width = r;
        if (m_keepCircular)
            m_focusRadii.height = r;
        break;
    case kGrabAuxLeft:
    case kGrabAuxRight:
    case kGrabAuxTop:
    case kGrabAuxBottom:
    case kGrabRing: {
        // Measured from the pointer and shared by both axes; a pointer inside the ellipse gives 0,
        // which closes the feather.
        const double w = pointDistanceFromEllipse(point, m_center, m_focusRadii, angle());
        m_blurDistance = Size(w, w);
        break;
    }
    case kGrabRotate: {
        // A result of pi / 3 becomes -pi / 6, is wrapped to 11 pi / 6 and passed on as 330
        // degrees.
        double b = angleToCenterPoint(point) - kPi / 2;
        if (b < 0)
            b = 2 * kPi - std::fabs(b);
        setAngle(b * kDegreesPerRadian);
        break;
    }
    default: break;
    }
}

// --- Keys and cursors

bool SelectionDefocus::keyDown(const appkit::InputEvent& event)
{
    switch (event.firstCharacter()) {
    case u'c': case u'C': m_keepCircular = !m_keepCircular; return true;
    case u'm': case u'M': m_hideMarker = !m_hideMarker; return true;
    case u'o': case u'O': m_showOverlay = !m_showOverlay; return true;
    default: return SelectionMarkerRotate::keyDown(event);
    }
}

void SelectionDefocus::flagsChanged(const appkit::InputEvent& event)
{
    // Overwrites the state the c key toggled with whether Option is down; the radii themselves
    // change only at the next resize.
    m_keepCircular = event.hasModifier(appkit::kOptionKeyMask);
}

void SelectionDefocus::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    addKnobCursorRects(view, {kGrabCenter, kGrabRotate, kGrabTop, kGrabBottom, kGrabLeft, kGrabRight, kGrabAuxTop, kGrabAuxBottom});
}

// --- Drawing

void SelectionDefocus::drawKnob(gfx::Context& context, int handle, const Point& at) const
{
    const QRectF b = grabHandlePath(handle, at).boundingRect();
    const Rect square(b.x(), b.y(), b.width(), b.height());
    const bool active = m_resizeHandle == handle;
    context.saveGState();
    if (handle == kGrabCenter) {
        const Rect ring = grown(square, 5);
        context.setLineWidth(2);
        context.setStrokeColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 1));
        context.strokeEllipseInRect(ring);
        context.setLineWidth(1.5);
        context.setStrokeColor(active ? SelectionMarkerStyle::highlightColor() : strokeColor());
        context.strokeEllipseInRect(ring);
    } else if (handle == kGrabRotate) {
        const QPainterPath diamond = NSBezierPath_RectWithArrow::bezierPathWithDiamondInRect(grown(square, 2));
        context.setFillColor(active ? SelectionMarkerStyle::highlightColor() : fillColor());
        context.fillQPainterPath(diamond);
        context.setLineWidth(1);
        context.setStrokeColor(strokeColor());
        context.strokeQPainterPath(diamond);
    } else {
        context.setFillColor(active ? SelectionMarkerStyle::highlightColor() : fillColor());
        context.fillEllipseInRect(square);
        context.setLineWidth(1);
        context.setStrokeColor(strokeColor());
        context.strokeEllipseInRect(square);
    }
    context.restoreGState();
}

void SelectionDefocus::drawSelectionMarker(gfx::Context& context)
{
    if (m_hideMarker || !selectionHasFocus() || !hasEllipse())
        return;
    const double s = transformationScale();
    const double rx = m_focusRadii.width * s, ry = m_focusRadii.height * s;
    const double bw = m_blurDistance.width * s, bh = m_blurDistance.height * s;
    context.saveGState();
    context.concatCTM(ctmOut());
    // Translating before rotating makes the turn go about the ellipse's centre, which is (0, 0)
    // from here on. Lengths were multiplied by the scale above, so the line widths and knob sizes
    // here need no zoom correction.
    context.translateCTM(m_center.x * s, m_center.y * s);
    context.rotateCTM(-angle() * kPi / 180);

    // A dark line under a narrower light one stays visible on both light and dark images.
    auto strokeTwice = [&](const std::function<void()>& stroke) {
        context.setLineWidth(2);
        context.setStrokeColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.75));
        stroke();
        context.setLineWidth(1);
        context.setStrokeColor(strokeColor());
        stroke();
    };
    const Point knob(rotateArmLength(), 0);
    if (!isCircular())
        strokeTwice([&] { context.strokeLineSegments({Point(10, 0), knob}); });
    const Rect ellipse(-rx, -ry, 2 * rx, 2 * ry);
    strokeTwice([&] { context.strokeEllipseInRect(ellipse); });

    const Rect outline(-rx - bw, -ry - bh, 2 * (rx + bw), 2 * (ry + bh));
    context.setLineWidth(1);
    context.setLineDash(0, {5, 5});
    context.setStrokeColor(isFeatherHandle(m_resizeHandle) ? SelectionMarkerStyle::highlightColor() : SelectionMarkerStyle::deviceColor(0, 0, 0, 0.75));
    context.strokeEllipseInRect(outline);
    // Starting 5 into the pattern puts the white dashes into the gaps of the first pass.
    context.setLineDash(5, {5, 5});
    context.setStrokeColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 0.75));
    context.strokeEllipseInRect(outline);
    // Back to solid lines, or the knob outlines would be dashed.
    context.setLineDash(0, {});

    // These are the places of unturnedHandlePoint times the scale; change both together, or knobs
    // are drawn where they cannot be grabbed.
    const struct {
        int handle;
        Point at;
    } places[] = {
        {kGrabCenter, Point(0, 0)},         {kGrabRotate, knob},
        {kGrabTop, Point(0, ry)},           {kGrabBottom, Point(0, -ry)},
        {kGrabLeft, Point(-rx, 0)},         {kGrabRight, Point(rx, 0)},
        {kGrabAuxTop, Point(0, ry + bh)},   {kGrabAuxBottom, Point(0, -ry - bh)},
        {kGrabAuxLeft, Point(-rx - bw, 0)}, {kGrabAuxRight, Point(rx + bw, 0)},
    };
    for (const auto& place : places) {
        if (place.handle == kGrabRotate && isCircular())
            continue;
        drawKnob(context, place.handle, place.at);
    }
    context.restoreGState();
}
