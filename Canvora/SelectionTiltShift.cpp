/*
 * Edits a band made of an inner and an outer pair of lines, parallel to a centre line and turned
 * by one angle. Each change made here keeps both sides equal and the outer distance at the inner
 * distance plus the transition width. Knob positions are not stored but worked out from the
 * centre, the distances and the angle, and hit testing, dragging and drawing all use those same
 * positions. A press records its knob or line in m_resizeHandle, which decides what a drag changes
 * and what is highlighted. Bearings are in degrees for the geometry helpers, but angleForPoint
 * gives radians.
 */
#include "SelectionTiltShift.h"

#include "IFToolLineGeometry.h"
#include "SelectionMarkerLabel.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"
#include "gfx/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;
namespace geometry = IFToolLineGeometry;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;


// A band line's end in drawing space: on a pixel centre, so one-point lines stay sharp.
Point onPixelCentre(const Point& imagePoint, double s)
{
    return Point(std::round(imagePoint.x * s) + 0.5, std::round(imagePoint.y * s) + 0.5);
}

}  // namespace

std::unique_ptr<SelectionTiltShift> SelectionTiltShift::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionTiltShift>(new SelectionTiltShift(view));
}

SelectionTiltShift::SelectionTiltShift(SelectionMarkerTarget* view)
    : SelectionMarkerRotate(view), m_guideColor(SelectionMarkerStyle::deviceColor(0.75, 0.75, 0.75, 0.85))
{
    setCanMove(true);
    setCanSelect(false);
    setCanResize(true);
    setHideHUDOnMouseUp(true);
    setContinuous(true);
    setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 1));
    // The models place the band at once; until then it stands in the middle of the view.
    if (SelectionMarkerTarget* v = target()) {
        const Rect b = v->bounds();
        m_center = Point(b.size.width / 2, b.size.height / 2);
    }
}

void SelectionTiltShift::setUpperFocusStart(double distance)
{
    // Moving the inner lines carries the outer ones along at the same width. A start of 50 and a
    // width of 30 put the outer lines at 80, whichever setter is called last.
    m_upperFocusStart = m_lowerFocusStart = distance;
    m_farFocusDistance = m_nearFocusDistance = distance + m_transitionWidth;
}

void SelectionTiltShift::setTransitionWidth(double width)
{
    m_transitionWidth = width;
    m_farFocusDistance = m_nearFocusDistance = m_upperFocusStart + width;
}

// --- Geometry

Rect SelectionTiltShift::toolBounds() const
{
    return hasOuterBounds() ? outerBoundsRect() : Rect(0, 0, contentSize().width, contentSize().height);
}

const int* SelectionTiltShift::selectableGrabHandles() const
{
    // Loops stop at the 0, so it must stay last. The order is also the order of hit testing: where
    // knobs overlap, as the centre and the inner pair do at a focus start of 0, the earlier one
    // wins. Static storage keeps the returned pointer valid.
    static constexpr int kHandles[] = {kGrabCenter, kGrabRotate, kGrabTop, kGrabBottom, kGrabLeft, kGrabRight,
                                       kGrabAuxTop, kGrabAuxBottom, 0};
    return kHandles;
}

Point SelectionTiltShift::grabHandlePoint(int handle) const
{
    const double a = angle();
    switch (handle) {
    case kGrabTop: return geometry::pointAtBearing(m_center, m_farFocusDistance, a);
    case kGrabBottom: return geometry::pointAtBearing(m_center, m_nearFocusDistance, a + 180);
    case kGrabLeft: return geometry::rayClip(m_center, a + 270, toolBounds());
    case kGrabRight: return geometry::rayClip(m_center, a + 90, toolBounds());
    case kGrabAuxTop: return geometry::pointAtBearing(m_center, m_upperFocusStart, a);
    case kGrabAuxBottom: return geometry::pointAtBearing(m_center, m_lowerFocusStart, a + 180);
    default: return SelectionMarkerRotate::grabHandlePoint(handle);
    }
}

void SelectionTiltShift::linePointsFromPoint(const Point& point, Point* p1, Point* p2) const
{
    const Rect bounds = toolBounds();
    if (p1)
        *p1 = geometry::rayClip(point, angle() + 270, bounds);
    if (p2)
        *p2 = geometry::rayClip(point, angle() + 90, bounds);
}

double SelectionTiltShift::distanceFromCenterLineToPoint(const Point& point) const
{
    return geometry::distanceFromLinePoint(point, grabHandlePoint(kGrabLeft), grabHandlePoint(kGrabRight));
}

bool SelectionTiltShift::isOnUpperSide(const Point& point) const
{
    const double bearing = angleForPoint(point) * kDegreesPerRadian;
    // Normalizing the difference handles the wrap at north: with an angle of 350, a bearing of 10
    // gives -340, then 20, which is the upper side. Exactly 90 or 270 counts as lower.
    const double side = geometry::normalizedDegrees(bearing - geometry::normalizedDegrees(angle()));
    return side < 90 || side > 270;
}

// --- Hit testing

bool SelectionTiltShift::mouseDownInHandle(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    // Dividing by the scale keeps the margin the same width on screen at every zoom.
    return distanceFromCenterLineToPoint(p) < m_farFocusDistance + kClaimMargin / transformationScale();
}

bool SelectionTiltShift::pointInGrabHandle(const Point& point)
{
    const double k = 1 / transformationScale();
    // Knobs go before lines, because the top and bottom knobs lie on the lines and would otherwise
    // be taken for them.
    for (const int* h = selectableGrabHandles(); *h != 0; ++h) {
        if (grabHandleRect(*h, k).contains(point)) {
            m_resizeHandle = *h;
            return true;
        }
    }
    const double d = distanceFromCenterLineToPoint(point);
    const bool upper = isOnUpperSide(point);
    const double tolerance = kLineHitTolerance * k;
    // The distance is compared alike for both sides; only the choice of handle depends on the
    // side. Where inner and outer lines are both within tolerance, the inner one is taken.
    if (std::fabs(m_upperFocusStart - d) < tolerance) {
        m_resizeHandle = upper ? kGrabFocusLineUpper : kGrabFocusLineLower;
        return true;
    }
    if (std::fabs(m_farFocusDistance - d) < tolerance) {
        m_resizeHandle = upper ? kGrabTransitionLineUpper : kGrabTransitionLineLower;
        return true;
    }
    return false;
}

bool SelectionTiltShift::pointInGrabHandle(const Point& point, int trackingMode)
{
    if (trackingMode == trackingModeMoving)
        return pointInCenterKnob(point);
    return trackingMode == trackingModeResizing && pointInGrabHandle(point);
}

// --- Tracking

void SelectionTiltShift::mouseDown(const appkit::InputEvent& event)
{
    // The centre before the knobs and lines, the reverse of the base marker.
    trackToolPress(event, true);
}

void SelectionTiltShift::continueMovingAtPoint(const Point& point)
{
    if (m_resizeHandle == kGrabCenter)
        SelectionMarkerRotate::continueMovingAtPoint(point);
}

void SelectionTiltShift::stopMovingAtPoint(const Point& point) { stopToolMove(point); }

void SelectionTiltShift::continueResizingAtPoint(const Point& point, const Size& delta)
{
    const int h = m_resizeHandle;
    Point q = grabHandlePoint(h);
    // These knobs are tracked by adding the delta to their present position, which is worked out
    // again from the band at each event.
    if (h == kGrabBottom || h == kGrabLeft || h == kGrabRight || h == kGrabTop || h == kGrabAuxTop || h == kGrabAuxBottom) {
        q.x += delta.width;
        q.y += delta.height;
    }
    const bool onLine = h >= kGrabFocusLineUpper && h <= kGrabTransitionLineLower;
    // A line can be grabbed anywhere along its length, so only the pointer's distance from the
    // centre line counts. A knob uses its straight distance from the centre: one 40 away, pulled
    // 30 sideways, gives 50.
    const double d = onLine ? distanceFromCenterLineToPoint(point) : std::hypot(q.x - m_center.x, q.y - m_center.y);
    double b = angleForPoint(point);
    // The side knobs stand at the band's angle plus 270 and plus 90 degrees, so that offset is
    // removed. The left knob at bearing 10 gives -260, which the wrap below turns into 100.
    if (h == kGrabLeft)
        b -= 3 * kPi / 2;
    else if (h == kGrabRight)
        b -= kPi / 2;
    if (b < 0)
        b += 2 * kPi;

    switch (h) {
    case kGrabBottom: {
        // The outer line stops at the inner one, so the width cannot go negative: a pointer at 30
        // with the inner line at 50 gives distance 50 and width 0.
        const double e = std::max(d, m_lowerFocusStart);
        m_nearFocusDistance = m_farFocusDistance = e;
        m_transitionWidth = e - m_upperFocusStart;
        break;
    }
    case kGrabTop:
    case kGrabTransitionLineUpper:
    case kGrabTransitionLineLower: {
        const double s = std::max(d, m_upperFocusStart);
        m_farFocusDistance = m_nearFocusDistance = s;
        m_transitionWidth = s - m_upperFocusStart;
        break;
    }
    case kGrabAuxTop:
    case kGrabFocusLineUpper:
    case kGrabFocusLineLower: {
        // One event can push the inner line out only as far as the present outer line, which then
        // moves on by the width. From 50 and 80, a pointer at 200 gives 80 and 110, and the next
        // event 110 and 140.
        const double f = std::min(d, m_farFocusDistance);
        m_upperFocusStart = m_lowerFocusStart = f;
        m_farFocusDistance = m_nearFocusDistance = f + m_transitionWidth;
        break;
    }
    case kGrabAuxBottom: {
        const double f = std::min(d, m_nearFocusDistance);
        m_lowerFocusStart = m_upperFocusStart = f;
        m_nearFocusDistance = m_farFocusDistance = f + m_transitionWidth;
        break;
    }
    case kGrabLeft:
    case kGrabRight: setAngle(geometry::normalizedDegrees(b * kDegreesPerRadian)); break;
    // Takes a quarter turn off the pointer's bearing; a bearing of 45 gives -45, normalized to
    // 315.
    case kGrabRotate: setAngle(geometry::normalizedDegrees((angleForPoint(point) - kPi / 2) * kDegreesPerRadian)); break;
    default: break;
    }
}

// --- Keys and cursors

bool SelectionTiltShift::keyDown(const appkit::InputEvent& event)
{
    switch (event.firstCharacter()) {
    case u'm': case u'M': m_hideMarker = !m_hideMarker; return true;
    case u'o': case u'O': m_showOverlay = !m_showOverlay; return true;
    default: return SelectionMarkerRotate::keyDown(event);
    }
}

void SelectionTiltShift::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    addKnobCursorRects(view, {kGrabCenter, kGrabRotate, kGrabTop, kGrabBottom, kGrabLeft, kGrabRight, kGrabAuxTop, kGrabAuxBottom});
}

// --- Drawing

void SelectionTiltShift::strokeBandLine(gfx::Context& context, const Point& through) const
{
    Point p1, p2;
    linePointsFromPoint(through, &p1, &p2);
    const double s = transformationScale();
    context.strokeLineSegments({onPixelCentre(p1, s), onPixelCentre(p2, s)});
}

void SelectionTiltShift::drawSelection(gfx::Context& context)
{
    if (m_showOverlay)
        drawCropMarkerOverlay(context);
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(m_guideColor);
    // The inner lines are drawn before any dash is set, so they come out solid.
    strokeBandLine(context, grabHandlePoint(kGrabAuxTop));
    strokeBandLine(context, grabHandlePoint(kGrabAuxBottom));

    const int h = m_resizeHandle;
    if (m_showGuides && (h == kGrabLeft || h == kGrabRight || h == kGrabCenter)) {
        const double s = transformationScale();
        context.setLineDash(0, {8, 4});
        context.strokeLineSegments({onPixelCentre(grabHandlePoint(kGrabLeft), s), onPixelCentre(grabHandlePoint(kGrabRight), s)});
    }
    context.setLineDash(0, {5, 4});
    // Only holding the line itself highlights it; holding its knob does not.
    context.setStrokeColor(h == kGrabTransitionLineUpper ? SelectionMarkerStyle::highlightColor() : m_guideColor);
    strokeBandLine(context, grabHandlePoint(kGrabTop));
    context.setStrokeColor(h == kGrabTransitionLineLower ? SelectionMarkerStyle::highlightColor() : m_guideColor);
    strokeBandLine(context, grabHandlePoint(kGrabBottom));
    context.restoreGState();
}

void SelectionTiltShift::drawHandles(gfx::Context& context)
{
    for (const int* h = selectableGrabHandles(); *h != 0; ++h) {
        // These two are left to the base call after the loop.
        if (*h == kGrabCenter || *h == kGrabRotate)
            continue;
        // While something is held, the knobs drawn by this loop are limited to the held one and
        // the anchor.
        if (m_resizeHandle != kGrabNone && m_resizeHandle != *h && anchorHandle() != *h)
            continue;
        drawHandle(context, *h, toDrawingSpace(grabHandlePoint(*h)), anchorHandle() == *h ? kGrabOptionAnchor : 0);
    }
    SelectionMarkerRotate::drawHandles(context);
}

void SelectionTiltShift::drawCropMarkerOverlay(gfx::Context& context) const
{
    // Guards the divisions below, as both distances are zero when their sum is.
    if (!(m_farFocusDistance + m_nearFocusDistance > 0))
        return;
    const double t = double(float(m_farFocusDistance / (m_farFocusDistance + m_nearFocusDistance)));
    const gfx::Color red(gfx::ColorSpace::genericRGB(), {1, 0, 0, 0.75});
    const gfx::Color clear(gfx::ColorSpace::genericRGB(), {0, 0, 0, 0});
    // The stops are fractions of the way from one outer line to the other. Inner 50 and outer 80
    // give 0.1875 and 0.8125 of 160, so red fades out over 30 units, the middle 100 are clear and
    // it returns over the last 30. The floor of 0.001 keeps this stop apart from the one at 0 when
    // the width is zero.
    const double first = std::max(std::min(t, t - 0.5 * m_upperFocusStart / m_farFocusDistance), 0.001);
    const double second = t + 0.5 * m_lowerFocusStart / m_nearFocusDistance;
    const gfx::Gradient gradient(gfx::ColorSpace::deviceRGB(), {red, clear, clear, red}, {0, first, second, 1});
    const Point from = toDrawingSpace(geometry::pointAtBearing(m_center, m_farFocusDistance, angle()));
    const Point to = toDrawingSpace(geometry::pointAtBearing(m_center, m_nearFocusDistance, angle() + 180));
    context.saveGState();
    // The options carry the solid red on beyond both outer lines.
    context.drawLinearGradient(gradient, from, to, gfx::DrawsBeforeStartLocation | gfx::DrawsAfterEndLocation);
    context.restoreGState();
}

QString SelectionTiltShift::metricsText() const
{
    const Point c = m_center;
    if (m_trackingMode == trackingModeResizing) {
        switch (m_resizeHandle) {
        case kGrabTop:
        case kGrabBottom:
        case kGrabTransitionLineUpper:
        case kGrabTransitionLineLower: return QString::asprintf("Feather: %0.0f", m_transitionWidth);
        case kGrabLeft:
        case kGrabRight: return QString::asprintf("Angle: %0.1f\u00b0", angle());
        default: return QString::asprintf("%0.0f, %0.0f px  %0.1f\u00b0", c.x, c.y, angle());
        }
    }
    if (m_trackingMode == trackingModeMoving)
        return QString::asprintf("%0.0f, %0.0f px", c.x, c.y);
    return {};
}

void SelectionTiltShift::drawMetrics(gfx::Context& context)
{
    const QString text = metricsText();
    if (text.isEmpty())
        return;
    const double s = transformationScale();
    // The box has its origin at the centre and grows with the zoom: 50 image units are 100 drawing
    // units at scale 2.
    const Rect box = Rect(m_center.x * s, m_center.y * s, 50 * s, 50 * s).integral();
    drawTextInRect(context, text, box,
                   m_trackingMode == trackingModeResizing ? SelectionMarkerLabel::kLocationCenter : SelectionMarkerLabel::kLocationLeft);
}
