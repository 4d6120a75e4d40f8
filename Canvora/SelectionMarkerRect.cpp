/*
 * Edits a rectangle that is stored unrotated together with a clockwise angle in degrees and a
 * centre. A press on a handle records the opposite handle's point; each drag step then derives a
 * size and a midpoint from the pointer, applies the maximum size and the aspect ratio, and stores
 * the rounded rectangle. The rectangle and m_center must stay in step: moving derives the
 * rectangle from the centre, while key, rubber band and direct changes derive the centre from the
 * rectangle. Handle positions are computed on the image rectangle for tracking and on the scaled
 * one for drawing.
 */
#include "SelectionMarkerRect.h"

#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <QPolygonF>

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kPi = std::numbers::pi;

// Relies on the corner and edge codes lying in one run from kGrabBottomLeft to kGrabTopRight;
// another code numbered between them would count as a resize handle too.
bool isCornerOrEdge(int h) { return h >= SelectionMarker::kGrabBottomLeft && h <= SelectionMarker::kGrabTopRight; }

Point midpoint(const Point& a, const Point& b) { return Point((a.x + b.x) / 2, (a.y + b.y) / 2); }

}  // namespace

std::unique_ptr<SelectionMarkerRect> SelectionMarkerRect::cropMarkerForView(SelectionMarkerTarget* view)
{
    // The constructor is protected, so std::make_unique could not reach it.
    return std::unique_ptr<SelectionMarkerRect>(new SelectionMarkerRect(view));
}

int SelectionMarkerRect::oppositeHandleOf(int handle)
{
    switch (handle) {
    case kGrabBottomLeft: return kGrabTopRight;
    case kGrabBottom: return kGrabTop;
    case kGrabBottomRight: return kGrabTopLeft;
    case kGrabLeft: return kGrabRight;
    case kGrabRight: return kGrabLeft;
    case kGrabTopLeft: return kGrabBottomRight;
    case kGrabTop: return kGrabBottom;
    case kGrabTopRight: return kGrabBottomLeft;
    // The knob, the centre and unknown codes have no opposite; midPointForHandle answers the
    // centre code with the point it was given.
    default: return kGrabCenter;
    }
}

// --- Geometry

void SelectionMarkerRect::setSelectedRect(const Rect& rect)
{
    // The base setter goes first because the centre is taken from the rectangle as stored, not
    // from the argument.
    SelectionMarkerRotate::setSelectedRect(rect);
    updateCenterFromSelection();
}

void SelectionMarkerRect::updateCenterFromSelection()
{
    m_center = m_selectedRect.center();
}

QPainterPath SelectionMarkerRect::selectedPath() const
{
    const Rect& r = m_selectedRect;
    // The corners run around the outline; another order could make the path cross itself and break
    // the hit test.
    const Point corners[] = {Point(r.minX(), r.minY()), Point(r.minX(), r.maxY()), Point(r.maxX(), r.maxY()), Point(r.maxX(), r.minY())};
    QPainterPath path;
    for (const Point& corner : corners) {
        // rotatePointAroundCenter gets the negated angle because a positive one turns
        // counterclockwise here, with y up.
        const Point p = rotatePointAroundCenter(corner, -m_angle);
        if (path.elementCount() == 0)
            path.moveTo(p.x, p.y);
        else
            path.lineTo(p.x, p.y);
    }
    path.closeSubpath();
    return path;
}

bool SelectionMarkerRect::selectionContainsPoint(const Point& point) const
{
    return selectedPath().contains(QPointF(point.x, point.y));
}

const int* SelectionMarkerRect::selectableGrabHandles() const
{
    // The closing 0 ends the list for loops such as the one in drawHandles, so it must stay last.
    // The array is static, which keeps the returned pointer valid.
    static constexpr int kHandles[] = {kGrabRotate, kGrabBottomLeft, kGrabBottom, kGrabBottomRight, kGrabLeft,
                                       kGrabRight, kGrabTopLeft, kGrabTop, kGrabTopRight, 0};
    return kHandles;
}

Point SelectionMarkerRect::grabHandlePoint(int handle) const { return grabHandlePoint(handle, m_selectedRect); }

Point SelectionMarkerRect::grabHandlePoint(int handle, const Rect& r) const
{
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    Point p;
    switch (handle) {
    case kGrabBottomLeft: p = Point(x, y); break;
    case kGrabBottom: p = Point(x + w / 2, y); break;
    case kGrabBottomRight: p = Point(x + w, y); break;
    case kGrabLeft: p = Point(x, y + h / 2); break;
    case kGrabRight: p = Point(x + w, y + h / 2); break;
    case kGrabTopLeft: p = Point(x, y + h); break;
    case kGrabTop: p = Point(x + w / 2, y + h); break;
    case kGrabTopRight: p = Point(x + w, y + h); break;
    case kGrabCenter: p = Point(x + w / 2, y + h / 2); break;
    // The knob is placed from m_center with an arm in image units, so it needs the image
    // rectangle, not the scaled one; drawHandles skips it in its loop for that reason.
    case kGrabRotate: {
        // The arm grows with the rectangle within limits (image pixels), and keeps clear of the
        // right edge's handle.
        const double k = 1 / transformationScale();
        const double q = w / 4;
        // At zoom 1 a width of 100 gives q = 25 and an arm of 50 + 35 = 85; a width of 400 gives
        // 100, and from 800 on the arm stays at 200.
        double length = q < 75 ? w / 2 + 35 * k : std::min(q, 200.0);
        // Only the short-rectangle branch can land here, when zoomed in. A width of 200 at zoom 4
        // gives 100 + 8.75 = 108.75, between 80 and 120, so the arm becomes about 163.
        if (length > 0.4 * w && length < 0.6 * w)
            length *= 1.5;
        // Stored in view points, as a side effect that continueResizingAtPoint relies on.
        m_currentRotateHandleLength = length / k;
        // The bearing runs clockwise from straight up, hence the sine for x and the cosine for y.
        const double b = knobBearing();
        return Point(m_center.x + length * std::sin(b), m_center.y + length * std::cos(b));
    }
    default:
        return Point();
    }
    // Clockwise by the angle about the rectangle's midpoint.
    const double turn = double(std::fmod(float(360 - m_angle), 360.0f));
    return rotatePoint(p, Point(x + w / 2, y + h / 2), turn);
}

// --- Tracking

void SelectionMarkerRect::startResizingAtPoint(const Point& point)
{
    SelectionMarkerRotate::startResizingAtPoint(point);
    if (isCornerOrEdge(m_resizeHandle)) {
        m_oppositeHandle = oppositeHandleOf(m_resizeHandle);
        // Taken once per drag: m_selectedRect changes at every step, and reading the point again
        // would let rounding shift the fixed corner.
        m_oppositePoint = grabHandlePoint(m_oppositeHandle);
    } else {
        m_oppositeHandle = kGrabCenter;
        m_oppositePoint = Point();
    }
}

void SelectionMarkerRect::continueResizingAtPoint(const Point& p, const Size& e)
{
    const int h = m_resizeHandle;
    double w = m_selectedRect.size.width, hs = m_selectedRect.size.height;
    const double a = m_angle;
    // Refreshes the knob's arm when the knob is dragged.
    grabHandlePoint(h);

    Point q = p;
    Point m;
    double d = 0;
    if (m_lockCenter) {
        // With the centre locked the pointer marks half the extent, so the distance is doubled.
        d = 2 * distanceBetweenPoint1(m_center, p);
        m = m_center;
    } else {
        d = distanceBetweenPoint1(m_oppositePoint, p);
        // An edge handle moves along its own axis only.
        double theta = -1;
        switch (h) {
        case kGrabBottom: theta = a + 90; break;
        case kGrabLeft: theta = a + 180; break;
        case kGrabRight: theta = a; break;
        case kGrabTop: theta = a + 270; break;
        default: break;
        }
        if (theta >= 0) {
            const double t = theta * kPi / 180;
            // q is the pointer's distance laid along the edge's axis. With angle 0, the opposite
            // point at (0, 0) and the right handle dragged to (30, 40), d is 50, q is (50, 0) and
            // the midpoint (25, 0).
            q = Point(m_oppositePoint.x + d * std::cos(t), m_oppositePoint.y - d * std::sin(t));
        }
        m = midpoint(m_oppositePoint, q);
    }
    if (h != kGrabRotate) {
        const Size size = resizeWithOldSize(Size(w, hs), q, d);
        w = size.width;
        hs = size.height;
    }
    if (hasMaximumSize()) {
        const bool cut = w > maximumSize().width || hs > maximumSize().height;
        w = std::min(w, maximumSize().width);
        hs = std::min(hs, maximumSize().height);
        // The midpoint above belongs to the uncut size; without a new one the opposite handle
        // would drift once the limit is reached.
        if (cut && !m_lockCenter)
            m = midPointForHandle(m_oppositeHandle, m_oppositePoint, Size(w, hs));
    }
    const double ratio = aspectRatio();
    if (keepAspectRatio() && w / hs != ratio) {
        // A dragged edge leads and the other side follows: at ratio 1.5, dragging the top to a
        // height of 100 gives a width of 150. For corners, the larger whole-number part of the
        // step decides, and height leads on a tie.
        if (h == kGrabBottom || h == kGrabTop)
            w = ratio * hs;
        else if (h == kGrabLeft || h == kGrabRight)
            hs = w / ratio;
        else if (std::fabs(std::trunc(e.width)) <= std::fabs(std::trunc(e.height)))
            w = ratio * hs;
        else
            hs = w / ratio;
        if (!m_lockCenter)
            m = midPointForHandle(m_oppositeHandle, m_oppositePoint, Size(w, hs));
    }
    if (h == kGrabRotate) {
        // A pointer direction of 90 degrees counts as angle 0. The difference can leave the range,
        // so it is wrapped once: -90 becomes 270.
        double turned = (angleToCenterPoint(p) - kPi / 2) * 180 / kPi;
        if (turned < 0)
            turned += 360;
        else if (turned >= 360)
            turned -= 360;
        // The unsnapped angle is kept so that flagsChanged can return to it when Shift is
        // released.
        m_currentResizeAngle = turned;
        // For 100 degrees, 100 / 22.5 = 4.44 rounds to 4 steps, which is 90. From 348.75 up the
        // result is 360, not 0.
        m_angle = m_integralAngle ? double(std::round(float(turned / 22.5)) * 22.5f) : turned;
        // Replaces the midpoint computed above, which has no meaning for the knob because it has
        // no opposite point.
        m = m_center;
    }
    // Only the rectangle is rounded. m_center keeps the exact midpoint, so the two can differ by a
    // fraction of a unit.
    m_selectedRect = Rect(std::round(m.x - w / 2), std::round(m.y - hs / 2), std::round(w), std::round(hs));
    m_center = m;
}

Size SelectionMarkerRect::resizeWithOldSize(const Size& size, const Point& q, double d) const
{
    switch (m_resizeHandle) {
    case kGrabBottomLeft:
    case kGrabBottomRight:
    case kGrabTopLeft:
    case kGrabTopRight: {
        // Removing the rectangle's angle gives the diagonal's direction in its own frame, measured
        // from the vertical. With d = 50 and a sine of 0.61 the width is 30.5, cut to 30, and the
        // height 39.6, cut to 39. The absolute values keep the size positive when the pointer
        // crosses the opposite corner.
        const double beta = angleBetweenPoint1(m_oppositePoint, q) - m_angle * kPi / 180;
        double w = std::trunc(std::fabs(std::sin(beta) * d));
        double h = std::trunc(std::fabs(std::cos(beta) * d));
        if (keepAspectRatio()) {
            // The handle still has its place from the previous step, so the difference to q shows
            // which way the pointer went. If it went further vertically the width is kept and the
            // height derived: width 30 at ratio 2 gives 15.
            const Point g = grabHandlePoint(m_resizeHandle);
            if (std::trunc(std::fabs(q.x - g.x)) < std::trunc(std::fabs(q.y - g.y)))
                h = w / aspectRatio();
            else
                w = aspectRatio() * h;
        }
        return Size(w, h);
    }
    case kGrabBottom:
    case kGrabTop:
        return Size(size.width, d);
    case kGrabLeft:
    case kGrabRight:
        return Size(d, size.height);
    default:
        return size;
    }
}

Point SelectionMarkerRect::midPointForHandle(int handle, const Point& p, const Size& size) const
{
    const double w = size.width, h = size.height;
    // The offset leads from the fixed handle to the centre. With the lower left fixed at (10, 10)
    // and a size of 40 by 20, the centre is (30, 20) at angle 0 and (20, -10) at angle 90.
    Point offset;
    switch (handle) {
    case kGrabBottomLeft: offset = Point(w / 2, h / 2); break;
    case kGrabBottom: offset = Point(0, h / 2); break;
    case kGrabBottomRight: offset = Point(-w / 2, h / 2); break;
    case kGrabLeft: offset = Point(w / 2, 0); break;
    case kGrabRight: offset = Point(-w / 2, 0); break;
    case kGrabTopLeft: offset = Point(w / 2, -h / 2); break;
    case kGrabTop: offset = Point(0, -h / 2); break;
    case kGrabTopRight: offset = Point(-w / 2, -h / 2); break;
    default: return p;
    }
    // The offset lies in the rectangle's own frame: turned clockwise by the angle, so that the
    // fixed handle stays where it is on a turned rectangle too.
    const Point turned = rotatePoint(offset, Point(), -m_angle);
    return Point(p.x + turned.x, p.y + turned.y);
}

void SelectionMarkerRect::flagsChanged(const appkit::InputEvent& event)
{
    // Recorded even when no rotation is running, so one started with Shift held snaps from its
    // first step.
    m_integralAngle = event.hasModifier(appkit::kShiftKeyMask);
    if (m_resizeHandle == kGrabRotate)
        m_angle = m_integralAngle ? double(std::round(float(m_currentResizeAngle / 22.5)) * 22.5f) : m_currentResizeAngle;
}

bool SelectionMarkerRect::keyDown(const appkit::InputEvent& event)
{
    const Rect before = m_selectedRect;
    const bool used = SelectionMarkerRotate::keyDown(event);
    // The centre is touched only on a real change, so other keys leave the exact centre of an
    // earlier resize alone.
    if (m_selectedRect != before)
        updateCenterFromSelection();
    return used;
}

void SelectionMarkerRect::continueSelectingAtPoint(const Point& point)
{
    SelectionMarkerRotate::continueSelectingAtPoint(point);
    // The knob and selectedPath turn about m_center but the other handles about the rectangle's
    // midpoint, so they would come apart while the band grows if the centre were not renewed.
    updateCenterFromSelection();
}

void SelectionMarkerRect::stopSelectingAtPoint(const Point& point)
{
    SelectionMarkerRotate::stopSelectingAtPoint(point);
    updateCenterFromSelection();
}

void SelectionMarkerRect::updateSelectionAfterMoving()
{
    const Size size = m_selectedRect.size;
    // The size stays and only the origin is rounded: a centre at 50.3 with width 41 gives 29.8,
    // stored as 30. m_center is not rounded back.
    m_selectedRect.origin = Point(std::round(m_center.x - size.width / 2), std::round(m_center.y - size.height / 2));
}

// --- Drawing

void SelectionMarkerRect::rotateAbout(gfx::Context& context, const Point& centre) const
{
    if (m_angle == 0)
        return;
    // Moves the centre to the origin, turns, and moves it back; the negative angle makes the turn
    // clockwise with y up.
    context.translateCTM(centre.x, centre.y);
    context.rotateCTM(-m_angle * kPi / 180.0);
    context.translateCTM(-centre.x, -centre.y);
}

void SelectionMarkerRect::drawSelection(gfx::Context& context)
{
    const Rect r = scaledRect(m_selectedRect);
    // The overlay does not depend on the frame: it is drawn even when the frame is switched off
    // below.
    if (darkOverlay())
        SelectionMarkerStyle::drawOverlay(context, *this, viewRect(), r);
    if (!drawSelectionFrame())
        return;
    context.saveGState();
    context.setStrokeColor(strokeColor());
    context.setLineWidth(1);
    if (selectionFrameDashed())
        context.setLineDash(0, {5, 4});
    if (m_angle == 0) {
        // A one-point line inside the rectangle.
        context.strokeRect(r.insetBy(0.5, 0.5));
    } else {
        QPolygonF corners;
        for (int h : {kGrabTopLeft, kGrabTopRight, kGrabBottomRight, kGrabBottomLeft}) {
            // Turning the scaled rectangle about its own midpoint gives corners in drawing space,
            // so the context itself needs no rotation.
            const Point p = grabHandlePoint(h, r);
            corners << QPointF(p.x, p.y);
        }
        QPainterPath frame;
        frame.addPolygon(corners);
        frame.closeSubpath();
        context.strokeQPainterPath(frame);
    }
    context.restoreGState();
}

void SelectionMarkerRect::drawHandles(gfx::Context& context)
{
    if (m_selectedRect.isEmpty())
        return;
    const Rect r = scaledRect(m_selectedRect);
    // The limits are checked on the scaled rectangle, so a small selection gets its handles back
    // on zooming in.
    if (canResize() && r.size.width > 10 && r.size.height > 10) {
        for (const int* id = selectableGrabHandles(); *id != 0; ++id) {
            const int h = *id;
            if (h == kGrabRotate || h == kGrabCenter)
                continue;
            // Middle handles need 19 units along their side, corners just over 10 both ways. At 15
            // wide and 30 high, the left and right handles show but the top and bottom ones do
            // not.
            if ((h == kGrabLeft || h == kGrabRight) && r.size.height < 19)
                continue;
            if ((h == kGrabBottom || h == kGrabTop) && r.size.width < 19)
                continue;
            // While a handle is dragged only it (and the anchor) shows.
            if (m_resizeHandle != kGrabNone && h != m_resizeHandle && h != anchorHandle())
                continue;
            drawHandle(context, h, grabHandlePoint(h, r), h == anchorHandle() ? kGrabOptionAnchor : 0);
        }
    }
    // Draws what the loop left out, and runs even when the rectangle is too small for resize
    // handles.
    SelectionMarkerRotate::drawHandles(context);
}

void SelectionMarkerRect::drawHandle(gfx::Context& context, int handle, const Point& point, unsigned options)
{
    if (handle != kGrabCenter && handle != kGrabRotate && canRotate() && (options & kGrabOptionAnchor)) {
        // The anchor handle shows its line whether or not the metrics are on.
        drawAnchorFromPoint(context, point, anchorPosition());
        drawRoundHandle(context, point, options);
        // Returning here keeps the base method from drawing the anchor handle a second time.
        return;
    }
    SelectionMarkerRotate::drawHandle(context, handle, point, options);
}
