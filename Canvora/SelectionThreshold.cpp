/*
 * Turns drags on a dial into two fractions, threshold and opacity, and draws the dial. Hit testing
 * records the part that was pressed in m_resizeHandle; the tracking steps, the metrics text and
 * the drawing then read that field to decide what to change, name or highlight. Hit testing and
 * tracking work in image units, so sizes given in view points are first multiplied by viewPoint().
 * Drawing goes the other way: it scales the centre up, moves the origin there and uses the
 * view-point constants as they are.
 */
#include "SelectionThreshold.h"

#include "NSBezierPath_RectWithArrow.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"
#include "gfx/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegreesPerRadian = 57.29577951308232;

gfx::Color deviceWhite(double white, double alpha) { return gfx::Color(gfx::ColorSpace::deviceGray(), {white, alpha}); }
Rect disc(const Point& c, double radius) { return Rect(c.x - radius, c.y - radius, 2 * radius, 2 * radius); }

}  // namespace

std::unique_ptr<SelectionThreshold> SelectionThreshold::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionThreshold>(new SelectionThreshold(view));
}

SelectionThreshold::SelectionThreshold(SelectionMarkerTarget* view) : SelectionMarkerPin(view)
{
    setCanMove(true);
    setCanSelect(false);
    setCanResize(true);
    setHideHUDOnMouseUp(true);
    setContinuous(true);
    setStrokeColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 0.85));
    setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 1));
    // Not empty, so the canvas leaves it alone at a press.
    setSelectedRect(Rect(0, 0, 1, 1));
    // The models place the dial at once; until then it stands in the middle of the view.
    if (SelectionMarkerTarget* v = target()) {
        const Rect b = v->bounds();
        m_center = Point(b.size.width / 2, b.size.height / 2);
    }
}

void SelectionThreshold::setThreshold(double threshold)
{
    // A NaN would fail both of clamp's comparisons and come out unchanged, so non-finite input is
    // replaced first. Infinity therefore gives 0, not 1.
    m_threshold = std::isfinite(threshold) ? std::clamp(threshold, 0.0, 1.0) : 0.0;
}

Point SelectionThreshold::center() const { return translateOriginOut().apply(m_center); }

void SelectionThreshold::setCenter(const Point& center)
{
    m_center = translateOriginIn().apply(center);
    setCanSelect(false);
}

double SelectionThreshold::thresholdDistance() const
{
    // Both ends of the track shrink as the zoom grows. At scale 2 they are 5 and 100 image units,
    // so a threshold of 0.5 gives 52.5, which is drawn at 105 view points, the same as at any
    // other scale.
    const double a = kTrackStart * viewPoint(), b = kTrackEnd * viewPoint();
    return a + m_threshold * (b - a);
}

// Bearings run clockwise from straight up. The angle e is taken from absolute differences, so it
// lies in one quadrant and each branch places it in its own: (3, 3) gives π/4, (3, -3) 3π/4, (-3,
// -3) 5π/4 and (-3, 3) 7π/4. Truncation makes differences under one unit count as zero, so a point
// barely left of straight up gives 2π while one exactly above gives 0.
double SelectionThreshold::angleForPoint(const Point& point) const
{
    const double dx = point.x - m_center.x, dy = point.y - m_center.y;
    const double e = std::atan2(std::fabs(std::trunc(dy)), std::fabs(std::trunc(dx)));
    if (dx >= 0 && dy >= 0)
        return kPi / 2 - e;
    if (dx < 0 && dy >= 0)
        return e + 3 * kPi / 2;
    if (dx >= 0)
        return e + kPi / 2;
    return 3 * kPi / 2 - e;
}

// --- Knobs

Point SelectionThreshold::grabHandlePoint(int handle) const
{
    if (handle == kGrabCenter)
        return m_center;
    if (handle == kGrabRotate)
        return Point(m_center.x + thresholdDistance(), m_center.y);
    // The opacity ring has no point of its own: it is hit by distance, not by a rectangle.
    return Point();
}

Rect SelectionThreshold::grabHandleRect(int handle, double k) const
{
    const Point p = grabHandlePoint(handle);
    const double half = double(float(7 * k));
    return Rect(p.x - half, p.y - half, 2 * half, 2 * half);
}

bool SelectionThreshold::mouseDownInHandle(const appkit::InputEvent&) { return true; }

bool SelectionThreshold::pointInGrabHandle(const Point& point)
{
    const double k = viewPoint();
    if (grabHandleRect(kGrabRotate, k).contains(point)) {
        m_resizeHandle = kGrabRotate;
        return true;
    }
    const double d = std::hypot(point.x - m_center.x, point.y - m_center.y);
    // The band includes its inner edge and excludes its outer one: with radius 45 at scale 1 it
    // takes 33 <= d < 45. A miss leaves m_resizeHandle as it was.
    if (d < m_opacityRadius * k && !(d < (m_opacityRadius - kRingWidth) * k)) {
        m_resizeHandle = kGrabOpacity;
        return true;
    }
    return false;
}

bool SelectionThreshold::pointInGrabHandle(const Point& point, int trackingMode)
{
    if (trackingMode == trackingModeMoving)
        return pointInCenterKnob(point);
    return trackingMode == trackingModeResizing && pointInGrabHandle(point);
}

// --- Tracking

void SelectionThreshold::mouseDown(const appkit::InputEvent& event) { trackToolPress(event, false); }

void SelectionThreshold::continueMovingAtPoint(const Point& point)
{
    if (m_resizeHandle != kGrabCenter)
        return;
    m_center.x += point.x - m_lastLocation.x;
    m_center.y += point.y - m_lastLocation.y;
    // The centre moves by the step since the last event, so the location must advance too.
    // Otherwise each event would add the whole travel since the press again.
    m_lastLocation = point;
}

void SelectionThreshold::stopMovingAtPoint(const Point& point) { stopToolMove(point); }

void SelectionThreshold::continueResizingAtPoint(const Point& point, const Size& delta)
{
    m_lastLocation = point;
    if (m_resizeHandle == kGrabOpacity) {
        const double bearing = double(float(angleForPoint(point)));
        const double o = bearing * kDegreesPerRadian / 360;
        // A clockwise drag across the top stops at full opacity instead of wrapping to nothing.
        m_opacity = delta.width >= 0 && m_opacity > 0.97 && m_opacity > o ? 1.0 : o;
    } else if (m_resizeHandle == kGrabRotate) {
        // Measured from the centre, where the knob's distance is measured too: the knob stays under
        // the pointer.
        const float dx = float(point.x - m_center.x), dy = float(point.y - m_center.y);
        const double r = std::round(std::sqrt(double(dx) * dx + double(dy) * dy));
        const double a = kTrackStart * viewPoint(), b = kTrackEnd * viewPoint();
        // The clamp keeps the result within 0 and 1. At scale 1 a distance of 105 gives (105 - 10)
        // / 190 = 0.5, whatever the direction of the pointer from the centre.
        m_threshold = (std::clamp(r, a, b) - a) / (b - a);
        // Both comparisons are strict, so at exactly 0.25 the ring stays where it is. The knob is
        // then 57.5 view points out, between the inner ring's outer edge at 45 and the outer
        // ring's inner edge at 73.
        if (m_threshold < 0.25 && m_opacityRadius == kInnerRingRadius)
            m_opacityRadius = kOuterRingRadius;
        else if (m_threshold > 0.25 && m_opacityRadius == kOuterRingRadius)
            m_opacityRadius = kInnerRingRadius;
    }
}

// --- Keys and cursors

bool SelectionThreshold::keyDown(const appkit::InputEvent& event)
{
    switch (event.firstCharacter()) {
    // Taken without any effect, so the key does not reach the pin's own handling.
    case u'm': case u'M': return true;
    case u'o': case u'O': m_showOverlay = !m_showOverlay; return true;
    default: return SelectionMarkerPin::keyDown(event);
    }
}

void SelectionThreshold::resetCursorRectsForView(SelectionMarkerTarget& view) { addKnobCursorRects(view, {kGrabCenter, kGrabRotate}); }

// --- Drawing

QString SelectionThreshold::metricsText() const
{
    if (m_trackingMode != trackingModeResizing)
        return {};
    if (m_resizeHandle == kGrabRotate)
        return QString::asprintf("Threshold: %0.0f%%", m_threshold * 100);
    if (m_resizeHandle == kGrabOpacity)
        return QString::asprintf("Opacity: %0.0f%%", m_opacity * 100);
    return {};
}

void SelectionThreshold::drawSelectionMarker(gfx::Context& context)
{
    if (!selectionHasFocus())
        return;
    const double s = transformationScale();
    context.saveGState();
    context.concatCTM(ctmOut());
    // From here on (0, 0) is the dial's centre, rounded to a whole drawing unit.
    context.translateCTM(std::round(m_center.x * s), std::round(m_center.y * s));

    // The track, lighter towards its end.
    const Rect track(kTrackStart, -3, kTrackEnd - kTrackStart, 6);
    context.saveGState();
    // The gradient is bounded only along its axis; the clip limits its height. Restoring the state
    // afterwards keeps the clip from cutting the border.
    context.clipToRect(track);
    const gfx::Gradient shade(gfx::ColorSpace::deviceGray(), {deviceWhite(0.45, 1), deviceWhite(1, 1)});
    context.drawLinearGradient(shade, Point(kTrackStart, 0), Point(kTrackEnd, 0), 0);
    context.restoreGState();
    context.setLineWidth(1);
    context.setStrokeColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.75));
    // Half a unit outwards, so the one-unit stroke lies wholly outside the shaded track.
    context.strokeRect(Rect(track.origin.x - 0.5, track.origin.y - 0.5, track.size.width + 1, track.size.height + 1));

    // The centre knob.
    const Point origin(0, 0);
    context.saveGState();
    context.setShadowWithColor(Size(0, 0), 3.0, gfx::Color(gfx::ColorSpace::deviceGray(), {0, 0.3}));
    context.setFillColor(m_resizeHandle == kGrabCenter ? SelectionMarkerStyle::highlightColor() : deviceWhite(1, 1));
    context.fillEllipseInRect(disc(origin, 9));
    context.restoreGState();
    context.saveGState();
    context.beginPath();
    context.addEllipseInRect(disc(origin, 7));
    context.clip();
    const gfx::Gradient inside(gfx::ColorSpace::deviceGray(), {deviceWhite(0.25, 1), deviceWhite(0.425, 1)});
    context.drawLinearGradient(inside, Point(0, -7), Point(0, 7), 0);
    context.restoreGState();
    context.setFillColor(deviceWhite(1, 1));
    context.fillEllipseInRect(disc(origin, 2));

    // The opacity ring, hidden while the threshold knob is dragged.
    if (m_resizeHandle != kGrabRotate) {
        const double r = m_opacityRadius;
        const double o = m_opacity;
        context.beginPath();
        context.addEllipseInRect(disc(origin, r));
        context.addEllipseInRect(disc(origin, r - kRingWidth));
        context.setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.25));
        // Even-odd filling leaves the inner disc empty, because it lies inside both circles.
        context.eoFillPath();
        if (o > 0) {
            context.beginPath();
            // At a full turn the start and end angles coincide, so two whole circles replace the
            // arcs.
            if (o >= 1) {
                context.addEllipseInRect(disc(origin, r));
                context.addEllipseInRect(disc(origin, r - kRingWidth));
            } else {
                // From the top, clockwise through o of a full turn (bearings to the drawing's angles).
                const double start = kPi / 2, end = kPi / 2 - o * 2 * kPi;
                // Out along the outer arc and back along the inner one, which closes into a band.
                // An opacity of 0.25 ends at angle 0, a quarter turn from the top.
                context.addArc(0, 0, r, start, end, true);
                context.addArc(0, 0, r - kRingWidth, end, start, false);
                context.closePath();
            }
            // setOpacity does not limit its value, so the alpha is capped here.
            context.setFillColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.25 + 0.75 * std::min(o, 1.0)));
            context.eoFillPath();
        }
        context.setLineWidth(0.5);
        context.setStrokeColor(deviceWhite(1, 0.85));
        context.strokeEllipseInRect(disc(origin, r));
        context.strokeEllipseInRect(disc(origin, r - kRingWidth));
        const double b = o * 2 * kPi;
        // Sine gives x and cosine y because the bearing starts at the top. The radius less 6 is
        // the middle of the 12-wide ring: opacity 0.25 at radius 45 puts the knob at (39, 0).
        const Point knob(std::round((r - 6) * std::sin(b)), std::round((r - 6) * std::cos(b)));
        context.setFillColor(deviceWhite(1, 0.85));
        context.fillEllipseInRect(disc(knob, 4));
    }

    // The threshold knob, its grey matching the track under it.
    const Point at(thresholdDistance() * s, 0);
    const QPainterPath diamond = NSBezierPath_RectWithArrow::bezierPathWithDiamondInRect(Rect(at.x - 6, at.y - 6, 12, 12));
    context.setFillColor(deviceWhite(0.45 + 0.55 * m_threshold, 1));
    context.fillQPainterPath(diamond);
    context.setLineWidth(1);
    context.setStrokeColor(m_resizeHandle == kGrabRotate ? SelectionMarkerStyle::highlightColor() : SelectionMarkerStyle::deviceColor(0, 0, 0, 0.75));
    context.strokeQPainterPath(diamond);
    context.restoreGState();

    const QString text = metricsText();
    if (!text.isEmpty()) {
        context.saveGState();
        // The pointer is not relative to the dial's centre, so the text is drawn after the centre
        // translation has been undone.
        context.concatCTM(ctmOut());
        const Point pointer = mouseLocationInDrawingSpace();
        drawText(context, text, Point(pointer.x + 10, pointer.y - 30));
        context.restoreGState();
    }
}
