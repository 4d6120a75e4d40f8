/*
 * Gives a rectangle marker an arrow made of a tip, a bend point and a start point on one side of
 * the box. Dragging moves the tip and the bend, while the start is derived from where the tip lies
 * relative to the box, and a default bend is placed along with it. A press while the box is empty
 * puts the tip down and begins dragging it; otherwise the hit test picks a handle and the resize
 * steps move it. Those steps do not update the start: drawing does, so a redraw can change the
 * geometry.
 */
#include "SelectionMarkerAnnotate.h"

#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Half the distance between two coordinates, the difference taken in single precision.
double halfDistance(double a, double b) { return double(std::fabs(float(a - b))) / 2; }

// A line one unit wide through such points fills one row of pixels instead of half covering two;
// (10.7, 4) becomes (10.5, 4.5).
Point onPixelCentre(const Point& p) { return Point(std::floor(p.x) + 0.5, std::floor(p.y) + 0.5); }

}  // namespace

std::unique_ptr<SelectionMarkerAnnotate> SelectionMarkerAnnotate::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionMarkerAnnotate>(new SelectionMarkerAnnotate(view));
}

SelectionMarkerAnnotate::SelectionMarkerAnnotate(SelectionMarkerTarget* view) : SelectionMarkerRect(view) {}

// Horizontal sides are tested first and edges count as outside, so a tip up and to the left leaves
// from the left side however high it is. For a box spanning x 100 to 200 and y 50 to 90 with the
// tip at (40, 300), the start is the left handle, at x 100, and the default bend lies at x 40 + 60
// / 2 = 70, level with the start.
Point SelectionMarkerAnnotate::calculateStartPt()
{
    const Rect r = m_selectedRect;
    const Point e = m_endPt;
    Point s;
    Point d;
    if (e.x <= r.minX()) {
        s = SelectionMarkerRect::grabHandlePoint(kGrabLeft);
        d = Point(e.x + halfDistance(s.x, e.x), s.y);
    } else if (e.x >= r.maxX()) {
        s = SelectionMarkerRect::grabHandlePoint(kGrabRight);
        s.x += 1;
        d = Point(e.x - halfDistance(s.x, e.x), s.y);
    } else if (e.y >= r.maxY()) {
        s = SelectionMarkerRect::grabHandlePoint(kGrabTop);
        s.y += 1;
        d = Point(s.x, e.y - halfDistance(s.y, e.y));
    } else {
        // Below the box, or the tip inside it.
        s = SelectionMarkerRect::grabHandlePoint(kGrabBottom);
        d = Point(s.x, e.y + halfDistance(s.y, e.y));
    }
    // The user's bend survives only while the arrow leaves the box where it did.
    if (!(m_controlPtDefined && s == m_startPt))
        m_controlPt = d;
    // Stored only after the comparison above, which needs the previous start. That comparison is
    // exact, so even a small shift of the start point replaces the bend with the default.
    m_startPt = s;
    return s;
}

Point SelectionMarkerAnnotate::grabHandlePoint(int handle) const
{
    switch (handle) {
    case kGrabArrowStart: return m_startPt;
    case kGrabArrowEnd: return m_endPt;
    case kGrabArrowControl: return m_controlPt;
    default: return SelectionMarkerRect::grabHandlePoint(handle);
    }
}

// The scale is image units per view point, which keeps the square the same size on screen: at zoom
// 2 it is 0.5, and the side covers half as many image units.
Rect SelectionMarkerAnnotate::rectForGrabHandle(int handle, double scale) const
{
    const Point p = grabHandlePoint(handle);
    const double side = kRotateHandleHitSize * scale;
    return Rect(p.x - side / 2, p.y - side / 2, side, side);
}

// On a hit the handle id is left in m_resizeHandle for the drag that follows; a miss leaves the
// old id there, so only the return value tells the two apart.
bool SelectionMarkerAnnotate::pointInGrabHandle(const Point& point)
{
    if (m_selectedRect.isEmpty())
        return false;
    const double s = ctmInScale().apply(Size(1, 1)).width;
    // The box's handles win where they overlap the arrow's.
    for (int h = 1; h <= kGrabLastHandle; ++h) {
        if (grabHandleRect(h, m_selectedRect, float(s)).contains(point)) {
            m_resizeHandle = h;
            return true;
        }
    }
    // The arrow's start is not offered, because it is derived from the box and the tip.
    for (int h : {int(kGrabArrowEnd), int(kGrabArrowControl)}) {
        if (rectForGrabHandle(h, s).contains(point)) {
            m_resizeHandle = h;
            return true;
        }
    }
    return false;
}

// With no box yet, a press at (30, 40) puts the tip there and a box of no size at (130, 90). The
// tip is then left of the box, so the arrow starts at (130, 90) and its default bend is (80, 90).
void SelectionMarkerAnnotate::mouseDown(const appkit::InputEvent& event)
{
    if (!m_selectedRect.isEmpty()) {
        SelectionMarkerRect::mouseDown(event);
        return;
    }
    // A new annotation: the press is the tip, and the drag that follows moves it.
    const Point p = locationOfEvent(event);
    m_lastLocation = p;
    m_endPt = p;
    // Kept as it is: the base would store an empty rectangle as the zero rectangle.
    m_selectedRect = Rect(p.x + 100, p.y + 50, 0, 0);
    m_lastSelectedRect = m_selectedRect;
    updateCenterFromSelection();
    calculateStartPt();
    // Set directly, without a hit test, so that the drag steps take the arrow tip case of
    // continueResizingAtPoint.
    m_resizeHandle = kGrabArrowEnd;
    setTrackingMode(trackingModeResizing);
    calculateStartPt();
}

// The arrow's points simply follow the pointer's movement and leave the box untouched; only the
// other handles reach the inherited resizing.
void SelectionMarkerAnnotate::continueResizingAtPoint(const Point& point, const Size& delta)
{
    switch (m_resizeHandle) {
    case kGrabArrowControl:
        m_controlPt = Point(m_controlPt.x + delta.width, m_controlPt.y + delta.height);
        // From here on calculateStartPt keeps this bend for as long as the start point stays the
        // same.
        m_controlPtDefined = true;
        break;
    case kGrabArrowEnd:
        m_endPt = Point(m_endPt.x + delta.width, m_endPt.y + delta.height);
        break;
    default:
        SelectionMarkerRect::continueResizingAtPoint(point, delta);
        break;
    }
}

void SelectionMarkerAnnotate::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    // While selecting the inherited cursors put the crosshair over the whole view.
    if (trackingMode() != trackingModeSelecting) {
        const double s = ctmInScale().apply(Size(1, 1)).width;
        for (int h : {int(kGrabArrowEnd), int(kGrabArrowControl)}) {
            const Rect visible = visibleCursorRect(view, adjustRectToView(rectForGrabHandle(h, s)));
            // A handle scrolled wholly out of view gets no cursor rectangle.
            if (!visible.isEmpty())
                view.addCursorRect(visible, appkit::Cursor::Shape::Crosshair);
        }
    }
    SelectionMarkerRect::resetCursorRectsForView(view);
}

void SelectionMarkerAnnotate::drawSelectionMarker(gfx::Context& context)
{
    // A new annotation therefore shows nothing until its box has a size, and its start point is
    // not refreshed here either.
    if (m_selectedRect.isEmpty())
        return;
    context.saveGState();
    const Point t = flooredTranslation();
    // From here on coordinates are image points times the zoom, the space that scaledRect,
    // viewRect and toDrawingSpace work in.
    context.translateCTM(t.x, t.y);
    const Rect box = scaledRect(m_selectedRect);
    if (darkOverlay())
        SelectionMarkerStyle::drawOverlay(context, *this, viewRect(), box);
    if (drawSelectionFrame())
        SelectionMarkerStyle::drawFrame(context, *this, box);
    if (canResize()) {
        // Measured on screen, so zooming out far enough hides the arrow's handles along with the
        // box's.
        if (box.size.width > 10 && box.size.height > 10) {
            std::vector<std::pair<int, Point>> handles;
            for (int h = kGrabBottomLeft; h <= kGrabTopRight; ++h) {
                // The middle handles are left out where they would crowd the corners: a box of 60
                // by 15 gets its corners, top and bottom, but not left and right. This affects
                // drawing only; pointInGrabHandle has no such limit.
                if ((h == kGrabLeft || h == kGrabRight) && box.size.height < 19)
                    continue;
                if ((h == kGrabBottom || h == kGrabTop) && box.size.width < 19)
                    continue;
                // The box is already scaled, so these points need no conversion, unlike the
                // arrow's points below.
                handles.emplace_back(h, SelectionMarkerRect::grabHandlePoint(h, box));
            }
            handles.emplace_back(kGrabArrowEnd, toDrawingSpace(m_endPt));
            if (m_hasControlPt)
                handles.emplace_back(kGrabArrowControl, toDrawingSpace(m_controlPt));
            context.saveGState();
            context.setLineWidth(1);
            for (const auto& [h, p] : handles) {
                // The fill comes second and covers the inner half of the outline.
                const QPainterPath square = SelectionMarker::grabHandlePath(h, p);
                context.setStrokeColor(strokeColor());
                context.strokeQPainterPath(square);
                context.setFillColor(fillColor());
                context.fillQPainterPath(square);
            }
            context.restoreGState();
        }
        // The model reads the default bend back after a redraw.
        calculateStartPt();
        // Tested after the recalculation above, since the guide runs through the start and bend
        // points it sets.
        if (trackingMode() != trackingModeResizing && m_showControlPtGuides) {
            QPainterPath guide;
            const Point a = onPixelCentre(toDrawingSpace(m_startPt));
            const Point b = onPixelCentre(toDrawingSpace(m_controlPt));
            const Point c = onPixelCentre(toDrawingSpace(m_endPt));
            guide.moveTo(a.x, a.y);
            guide.lineTo(b.x, b.y);
            guide.lineTo(c.x, c.y);
            context.saveGState();
            context.setLineWidth(1);
            context.setGrayStrokeColor(0.5, 1);
            context.strokeQPainterPath(guide);
            // Black dashes go over the solid grey line, so the gaps show grey and the guide stands
            // out on both light and dark content.
            context.setGrayStrokeColor(0, 1);
            context.setLineDash(1, {3, 3});
            context.strokeQPainterPath(guide);
            context.restoreGState();
        }
    }
    // Drawn even when the marker cannot be resized, and before the restore because the guides need
    // the translated context.
    drawGuides(context);
    context.restoreGState();
}
