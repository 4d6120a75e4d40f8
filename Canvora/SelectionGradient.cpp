/*
 * Lets the user draw a line from a start to an end point and then edit it by its knobs. The same
 * line is held twice: as the two points, and as centre, half-lengths and angle.
 * updateAngleAndDistance derives the second form from the points and updateEndPoints goes back, so
 * code that changes one form has to call the matching one. Select mode places the points by a drag
 * or by two clicks, after which switchToEditing turns on moving and resizing. The public point
 * setters and getters translate the origin, while the tracking methods store their points as
 * given.
 */
#include "SelectionGradient.h"

#include "IFToolLineGeometry.h"
#include "NSBezierPath_RectWithArrow.h"
#include "SelectionMarkerLabel.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"
#include "gfx/Gradient.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;
namespace geometry = IFToolLineGeometry;

namespace {

// angleBetweenPoint1 and angleForPoint answer in radians, while setAngle and angle() work in
// degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;


// The distance is rounded to single precision and widened again, so it can differ slightly from
// the plain hypot in updateAngleAndDistance.
double singleDistance(const Point& a, const Point& b) { return double(float(std::hypot(a.x - b.x, a.y - b.y))); }

// Adds the margin on all four sides: a 10 by 10 square grown by 5 becomes 20 by 20 about the same
// centre.
Rect grown(const Rect& r, double by) { return Rect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by); }

}  // namespace

std::unique_ptr<SelectionGradient> SelectionGradient::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionGradient>(new SelectionGradient(view));
}

SelectionGradient::SelectionGradient(SelectionMarkerTarget* view)
    : SelectionMarkerRotate(view), m_gridColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 0.35))
{
    // A new marker can only draw its line; switchToEditing flips these three flags once both ends
    // are there.
    setCanMove(false);
    setCanSelect(true);
    setCanResize(false);
    setHideHUDOnMouseUp(true);
    setContinuous(true);
    setStrokeColor(SelectionMarkerStyle::deviceColor(0.25, 0.25, 0.25, 1.0));
    setFillColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 1.0));
    // Not empty, so the canvas never replaces it with the model's frame at a press.
    setSelectedRect(Rect(0, 0, 1, 1));
    setRotateHandleLength(kRotateArmLength);
}

// --- The line

Point SelectionGradient::startPoint() const { return translateOriginOut().apply(m_startPoint); }

Point SelectionGradient::endPoint() const
{
    // While only the start is placed the end reads as the start, giving a line of zero length
    // instead of one running to an unset point.
    return translateOriginOut().apply(m_hasEndPoint || !m_hasStartPoint ? m_endPoint : m_startPoint);
}

void SelectionGradient::setStartPoint(const Point& point)
{
    m_hasStartPoint = true;
    m_startPoint = translateOriginIn().apply(point);
    updateAngleAndDistance();
}

void SelectionGradient::setEndPoint(const Point& point)
{
    m_hasEndPoint = true;
    m_endPoint = translateOriginIn().apply(point);
    // Only the end setter leaves select mode, and only with a start already set, so a caller that
    // places both ends has to set the start first.
    if (m_hasStartPoint)
        switchToEditing();
    updateAngleAndDistance();
}

void SelectionGradient::swapEndPoints()
{
    // With both ends set, the direction turns by half a turn while the centre and the half-lengths
    // keep their values.
    std::swap(m_startPoint, m_endPoint);
    updateAngleAndDistance();
}

void SelectionGradient::switchToEditing()
{
    setCanSelect(false);
    setCanMove(true);
    setCanResize(true);
}

void SelectionGradient::updateAngleAndDistance()
{
    // A line needs both ends: measuring against an end not yet set would place it at the origin.
    if (!m_hasStartPoint || !m_hasEndPoint)
        return;
    // The angle is the bearing from the end to the start, 0 along +y and 90 along +x. A start at
    // (100, 200) and an end at (100, 100) give angle 0, centre (100, 150) and both distances 50.
    setAngle(angleBetweenPoint1(m_startPoint, m_endPoint) * kDegreesPerRadian);
    m_startDistance = m_endDistance = std::hypot(m_startPoint.x - m_endPoint.x, m_startPoint.y - m_endPoint.y) / 2;
    m_center = Point((m_startPoint.x + m_endPoint.x) / 2, (m_startPoint.y + m_endPoint.y) / 2);
}

void SelectionGradient::updateEndPoints()
{
    // The start lies at the angle's bearing from the centre and the end lies opposite. Both points
    // are overwritten, so centre, distances and angle must be current before the call.
    m_startPoint = geometry::pointAtBearing(m_center, m_startDistance, angle());
    m_endPoint = geometry::pointAtBearing(m_center, m_endDistance, angle() + 180);
}

Rect SelectionGradient::toolBounds() const
{
    // Until outer bounds are set, the whole content counts as the area.
    return hasOuterBounds() ? outerBoundsRect() : Rect(0, 0, contentSize().width, contentSize().height);
}

// --- Handles

const int* SelectionGradient::selectableGrabHandles() const
{
    // The 0 ends the list, since the caller gets a bare pointer without a length.
    static constexpr int kHandles[] = {kGrabRotate, kGrabTop, kGrabBottom, kGrabLeft, kGrabRight, kGrabAuxTop, kGrabAuxBottom, 0};
    return kHandles;
}

Point SelectionGradient::grabHandlePoint(int handle) const
{
    switch (handle) {
    case kGrabCenter:
    case kGrabRotate: return SelectionMarkerRotate::grabHandlePoint(handle);
    case kGrabTop: return m_startPoint;
    case kGrabBottom: return m_endPoint;
    // The mid-line crosses the centre at right angles to the line. Its two knobs sit where it
    // meets the edge of the tool bounds, so they shift when the centre or the angle does.
    case kGrabLeft: return geometry::rayClip(m_center, angle() + 270, toolBounds());
    case kGrabRight: return geometry::rayClip(m_center, angle() + 90, toolBounds());
    default: return Point();
    }
}

// Claims the press wherever it lands, also away from the knobs.
bool SelectionGradient::mouseDownInHandle(const appkit::InputEvent&) { return true; }

bool SelectionGradient::pointInGrabHandle(const Point& point, int trackingMode)
{
    // Only the centre knob moves the line; a press elsewhere on it does not. Modes other than
    // moving and resizing find no handle.
    if (trackingMode == trackingModeMoving)
        return pointInCenterKnob(point);
    return trackingMode == trackingModeResizing && pointInGrabHandle(point);
}

// --- Tracking

void SelectionGradient::mouseDown(const appkit::InputEvent& event) { trackToolPress(event, false); }

void SelectionGradient::startSelectingAtPoint(const Point& point)
{
    setTrackingMode(trackingModeSelecting);
    m_lastLocation = point;
    // The first press places the start. If it ends without a drag there is no end yet, and the
    // next press places it here, so two clicks draw a line as well as one drag does.
    if (!m_hasStartPoint) {
        m_startPoint = point;
        m_center = point;
        m_hasStartPoint = true;
    } else if (!m_hasEndPoint) {
        m_endPoint = point;
        m_hasEndPoint = true;
        updateAngleAndDistance();
    } else {
        m_center = point;
    }
}

void SelectionGradient::continueSelectingAtPoint(const Point& point)
{
    m_endPoint = point;
    m_hasEndPoint = true;
    updateAngleAndDistance();
}

void SelectionGradient::stopSelectingAtPoint(const Point& point)
{
    // Without an end the press was a plain click: the marker stays in select mode and waits for
    // the second point.
    if (m_hasEndPoint) {
        m_endPoint = point;
        switchToEditing();
    }
    updateAngleAndDistance();
    setTrackingMode(trackingModeNone);
}

void SelectionGradient::continueMovingAtPoint(const Point& point)
{
    if (m_resizeHandle == kGrabCenter)
        SelectionMarkerRotate::continueMovingAtPoint(point);
}

// A move changes the centre; the points are derived from it again, which keeps the length and the
// angle.
void SelectionGradient::updateSelectionAfterMoving() { updateEndPoints(); }

void SelectionGradient::stopMovingAtPoint(const Point& point) { stopToolMove(point); }

void SelectionGradient::startResizingAtPoint(const Point& point)
{
    // The pivot is taken once, at the press. The opposite knob's place depends on the centre and
    // the angle, both of which the drag changes, so reading it later would let the pivot drift.
    if (m_resizeHandle == kGrabLeft)
        m_pivotPoint = grabHandlePoint(kGrabRight);
    else if (m_resizeHandle == kGrabRight)
        m_pivotPoint = grabHandlePoint(kGrabLeft);
    else
        m_pivotPoint = m_center;
    SelectionMarkerRotate::startResizingAtPoint(point);
}

void SelectionGradient::continueResizingAtPoint(const Point& point, const Size& delta)
{
    const int h = m_resizeHandle;
    switch (h) {
    case kGrabTop:
    case kGrabBottom: {
        Point& end = h == kGrabTop ? m_startPoint : m_endPoint;
        end.x += delta.width;
        end.y += delta.height;
        // With the centre locked the dragged end only sets the half-length: both ends are put back
        // on the line at the unchanged angle. Without the lock the other end stays fixed, and
        // centre, angle and length follow.
        if (m_lockCenter) {
            m_startDistance = m_endDistance = singleDistance(end, m_center);
            updateEndPoints();
        } else {
            updateAngleAndDistance();
        }
        break;
    }
    case kGrabRotate:
        // The rotate knob stands 90 degrees past the line's angle, so that much comes off the
        // pointer's bearing: 120 gives 30.
        setAngle(geometry::normalizedDegrees(angleForPoint(point) * kDegreesPerRadian - 90));
        updateEndPoints();
        break;
    case kGrabLeft:
    case kGrabRight: {
        double b = 0;
        if (!m_lockCenter) {
            // Swings about the far end of the mid-line, keeping the centre's distance from it.
            const double r = singleDistance(m_pivotPoint, m_center);
            b = angleBetweenPoint1(point, m_pivotPoint);
            // With the pivot at (400, 100), the centre at (200, 100) and the left knob dragged to
            // (400, 300), r is 200 and the bearing 0, so the centre goes to (400, 300).
            m_center = Point(m_pivotPoint.x + r * std::sin(b), m_pivotPoint.y + r * std::cos(b));
        } else {
            b = angleForPoint(point);
        }
        // Takes off the offset that grabHandlePoint adds for the knob, so a bearing of 300 on the
        // left knob gives angle 30.
        setAngle(geometry::normalizedDegrees(b * kDegreesPerRadian - (h == kGrabLeft ? 270 : 90)));
        updateEndPoints();
        break;
    }
    default: break;
    }
}

void SelectionGradient::rotateWithEvent(const appkit::InputEvent& event)
{
    SelectionMarkerRotate::rotateWithEvent(event);
    // The points are what the model reads: they turn with the angle.
    if (m_hasStartPoint && m_hasEndPoint)
        updateEndPoints();
}

// --- Keys and cursors

void SelectionGradient::flagsChanged(const appkit::InputEvent& event)
{
    // Read at the next resize step, so pressing or releasing Command during a drag switches its
    // behaviour midway.
    m_lockCenter = event.hasModifier(appkit::kCommandKeyMask);
}

bool SelectionGradient::keyDown(const appkit::InputEvent& event)
{
    switch (event.firstCharacter()) {
    case u'm': case u'M': m_hideMarker = !m_hideMarker; return true;
    case u'o': case u'O': m_showOverlay = !m_showOverlay; return true;
    case u's': case u'S': swapEndPoints(); return true;
    default: return SelectionMarkerRotate::keyDown(event);
    }
}

void SelectionGradient::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    addKnobCursorRects(view, {kGrabCenter, kGrabRotate, kGrabTop, kGrabBottom, kGrabLeft, kGrabRight, kGrabAuxTop, kGrabAuxBottom});
}

// --- Drawing

QString SelectionGradient::metricsText() const
{
    if (m_trackingMode == trackingModeResizing) {
        if (m_resizeHandle == kGrabLeft || m_resizeHandle == kGrabRight || m_resizeHandle == kGrabRotate)
            return QString::asprintf("Angle: %0.1f\u00b0", angle());
        return QString::asprintf("Distance: %0.0f px, Angle: %0.1f\u00b0", m_startDistance, angle());
    }
    if (m_trackingMode == trackingModeMoving) {
        // The models always set outer bounds; without a size to measure against there is no text.
        const Rect bounds = toolBounds();
        // Written as negated tests so that a NaN size is turned away too, before the divisions
        // below.
        if (!(bounds.size.width > 0) || !(bounds.size.height > 0))
            return {};
        const Point c = center();
        return QString::asprintf("X: %0.1f%%, Y: %0.1f%%", c.x / bounds.size.width * 100, c.y / bounds.size.height * 100);
    }
    if (m_lockCenter)
        return QStringLiteral("Lock the center, adjust feather and angle.");
    return {};
}

void SelectionGradient::drawCropMarkerOverlay(gfx::Context& context) const
{
    const gfx::Color red(gfx::ColorSpace::genericRGB(), {1, 0, 0, 0.75});
    const gfx::Color clear(gfx::ColorSpace::genericRGB(), {0, 0, 0, 0});
    const gfx::Gradient gradient(gfx::ColorSpace::deviceRGB(), {red, clear}, {0, 1});
    context.saveGState();
    // The gradient is extended past both ends in its end colours: the red keeps its full strength
    // beyond the start, and the area beyond the end stays clear.
    context.drawLinearGradient(gradient, toDrawingSpace(geometry::pointAtBearing(m_center, m_startDistance, angle())),
                               toDrawingSpace(geometry::pointAtBearing(m_center, m_endDistance, angle() + 180)),
                               gfx::DrawsBeforeStartLocation | gfx::DrawsAfterEndLocation);
    context.restoreGState();
}

void SelectionGradient::drawKnob(gfx::Context& context, int handle) const
{
    const Point p = toDrawingSpace(grabHandlePoint(handle));
    // The path serves only for its bounds, from which the shapes below take their place and size.
    const QRectF b = grabHandlePath(handle, p).boundingRect();
    const Rect square(b.x(), b.y(), b.width(), b.height());
    const bool active = m_resizeHandle == handle;
    context.saveGState();
    switch (handle) {
    case kGrabCenter: {
        const Rect ring = grown(square, 5);
        context.setLineWidth(2);
        context.setStrokeColor(SelectionMarkerStyle::deviceColor(0, 0, 0, 1));
        context.strokeEllipseInRect(ring);
        // The narrower stroke over the black one leaves a thin dark rim on both sides of the ring.
        context.setLineWidth(1.5);
        context.setStrokeColor(active ? SelectionMarkerStyle::highlightColor() : SelectionMarkerStyle::deviceColor(1, 1, 1, 1));
        context.strokeEllipseInRect(ring);
        break;
    }
    case kGrabRotate: {
        const QPainterPath diamond = NSBezierPath_RectWithArrow::bezierPathWithDiamondInRect(grown(square, 2));
        context.setFillColor(active ? SelectionMarkerStyle::highlightColor() : fillColor());
        context.fillQPainterPath(diamond);
        context.setLineWidth(1);
        context.setStrokeColor(strokeColor());
        context.strokeQPainterPath(diamond);
        break;
    }
    default: {
        const Rect dot = grown(square, 1);
        gfx::Color fill = SelectionMarkerStyle::deviceColor(0.75, 0.75, 0.75, 0.75);
        gfx::Color outline = strokeColor();
        // The highlight wins over the start and end colours. Otherwise a black start with a white
        // outline and a white end with a black one tell the two ends apart.
        if (active) {
            fill = SelectionMarkerStyle::highlightColor();
        } else if (handle == kGrabTop) {
            fill = SelectionMarkerStyle::deviceColor(0, 0, 0, 1);
            outline = SelectionMarkerStyle::deviceColor(1, 1, 1, 1);
        } else if (handle == kGrabBottom) {
            fill = SelectionMarkerStyle::deviceColor(1, 1, 1, 1);
            outline = SelectionMarkerStyle::deviceColor(0, 0, 0, 1);
        }
        context.setFillColor(fill);
        context.fillEllipseInRect(dot);
        context.setLineWidth(1);
        context.setStrokeColor(outline);
        context.strokeEllipseInRect(dot);
        break;
    }
    }
    context.restoreGState();
}

void SelectionGradient::drawSelectionMarker(gfx::Context& context)
{
    context.saveGState();
    context.concatCTM(ctmOut());
    if (m_hideMarker || !selectionHasFocus() || !m_hasStartPoint) {
        // The state was saved before this test, so this way out has to restore it as well.
        context.restoreGState();
        return;
    }
    if (m_showOverlay)
        drawCropMarkerOverlay(context);
    if (m_hasEndPoint) {
        const Point start = toDrawingSpace(m_startPoint), centre = toDrawingSpace(m_center), end = toDrawingSpace(m_endPoint);
        // The points are read in pairs, two to a segment. With guides on, the mid-line takes the
        // place of the arm from the centre to the rotate knob, though that knob is still drawn.
        std::vector<Point> segments{start, centre, centre, end};
        if (m_showGuides) {
            segments.push_back(toDrawingSpace(grabHandlePoint(kGrabLeft)));
            segments.push_back(toDrawingSpace(grabHandlePoint(kGrabRight)));
        } else {
            segments.push_back(centre);
            segments.push_back(toDrawingSpace(grabHandlePoint(kGrabRotate)));
        }
        // The wider pass in the grid colour goes first and shows as an edge around the thinner
        // white one.
        context.setLineWidth(2);
        context.setStrokeColor(m_gridColor);
        context.strokeLineSegments(segments);
        context.setLineWidth(1);
        context.setStrokeColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 0.75));
        context.strokeLineSegments(segments);
        // Drawn after the lines, so the knobs cover the places where the segments meet them.
        for (int h : {kGrabCenter, kGrabRotate, kGrabTop, kGrabBottom, kGrabLeft, kGrabRight})
            drawKnob(context, h);
    } else {
        drawKnob(context, kGrabTop);
    }
    const QString text = metricsText();
    if (!text.isEmpty()) {
        const double s = transformationScale();
        drawTextInRect(context, text, Rect(m_center.x * s, m_center.y * s, 50 * s, 50 * s).integral(),
                       SelectionMarkerLabel::kLocationLeft);
    }
    context.restoreGState();
}
