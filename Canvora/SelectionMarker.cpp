/*
 * Keeps a selection rectangle in image coordinates and turns presses, drags and keys into changes
 * of it. A press tries resizing, then moving, then selecting, and sets a tracking mode; drags and
 * the release dispatch on that mode to the continue and stop methods, which subclasses can
 * override. Resizing and drawing a selection both end in one constraint step for bounds, maximum
 * size and aspect ratio. Guides gathered during a drag are for display, and a moved rectangle
 * snaps to them on release. Input is converted to image space by zoom and translation; drawing
 * goes the other way, with coordinates scaled by hand under a translated context.
 */
#include "SelectionMarker.h"

#include "SelectionMarkerLabel.h"
#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <cmath>

using foundation::AffineTransform;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

gfx::Color deviceRGB(double r, double g, double b, double a)
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a});
}

// Differences the constraints and snapping take in single precision.
double single(double value) { return double(float(value)); }

Point rounded(const Point& p) { return Point(std::round(p.x), std::round(p.y)); }

// A corner handle belongs to two of these four groups, one per axis, so a corner drag moves two
// edges while an edge handle moves one.
bool isLeftHandle(int h)
{
    return h == SelectionMarker::kGrabBottomLeft || h == SelectionMarker::kGrabLeft || h == SelectionMarker::kGrabTopLeft;
}
bool isRightHandle(int h)
{
    return h == SelectionMarker::kGrabBottomRight || h == SelectionMarker::kGrabRight || h == SelectionMarker::kGrabTopRight;
}
bool isBottomHandle(int h)
{
    return h == SelectionMarker::kGrabBottomLeft || h == SelectionMarker::kGrabBottom || h == SelectionMarker::kGrabBottomRight;
}
bool isTopHandle(int h)
{
    return h == SelectionMarker::kGrabTopLeft || h == SelectionMarker::kGrabTop || h == SelectionMarker::kGrabTopRight;
}

// Which clamps of the outer bounds fired.
struct Clamped {
    bool horizontal = false;
    bool vertical = false;
};

// Keeps r inside the bounds b; `singlePrecision` rounds the differences as the first pass does.
Clamped clampToBounds(Rect& r, const Rect& b, bool singlePrecision)
{
    // The constraint step asks for single precision in its first pass and full precision after the
    // ratio correction.
    auto diff = [singlePrecision](double v) { return singlePrecision ? single(v) : v; };
    Clamped fired;
    // Size shrinks by as much as the origin moves, so the opposite edge stays put: with bounds
    // starting at 0, x -10 and width 50 become x 0 and width 40.
    if (b.minX() > r.origin.x) {
        r.size.width -= diff(b.minX() - r.origin.x);
        r.origin.x = b.minX();
        fired.horizontal = true;
    }
    if (b.minY() > r.origin.y) {
        r.size.height -= diff(b.minY() - r.origin.y);
        r.origin.y = b.minY();
        fired.vertical = true;
    }
    // Relies on the minimum edges being clamped first. The origin is kept and the size cut to
    // reach the far edge: in bounds 0 to 100, x 80 with width 40 gets width 100 - 80 = 20.
    if (r.origin.x + r.size.width > b.maxX()) {
        r.size.width = b.size.width - diff(r.origin.x - b.minX());
        fired.horizontal = true;
    }
    if (r.origin.y + r.size.height > b.maxY()) {
        r.size.height = b.size.height - diff(r.origin.y - b.minY());
        fired.vertical = true;
    }
    return fired;
}

}  // namespace

Rect rectFromPoints(const Point& a, const Point& b)
{
    // Any two opposite corners will do, in either order; the size is never negative.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

SelectionMarker::SelectionMarker(SelectionMarkerTarget* target)
    : m_target(target), m_fillColor(deviceRGB(0, 0, 0, 0.5)), m_strokeColor(deviceRGB(0.9, 0.9, 0.9, 0.85))
{
    // The lifetime token lets target() find out that the view is gone without touching the view
    // itself.
    if (target)
        m_targetLifetime = target->lifetime();
    // A move shows at most four guides: left, right, bottom and top edge when no centre guide is
    // near.
    m_guideArray.reserve(4);
}

SelectionMarker::~SelectionMarker()
{
    // Takes back cursors still pushed if the marker goes away in mid-drag. The loop ends even
    // without a view, since popCursor counts down first.
    while (m_pushedCursors > 0)
        popCursor();
}

SelectionMarkerTarget* SelectionMarker::target() const
{
    // Every use of the view in this class goes through here and must handle null, as the marker
    // can outlive its view.
    return m_targetLifetime.expired() ? nullptr : m_target;
}

// --- Geometry

void SelectionMarker::setSelectedRect(const Rect& rect)
{
    // An empty rectangle loses its position too; it is stored as the default rectangle.
    m_selectedRect = rect.isEmpty() ? Rect() : rect.integral();
}

Rect SelectionMarker::selectedRect() const
{
    // Drags and Shift-resizes work on m_selectedRect directly and can leave fractions in it, so
    // the rounding is repeated for readers while the stored value keeps its precision.
    return m_selectedRect.isEmpty() ? m_selectedRect : m_selectedRect.integral();
}

void SelectionMarker::setOuterBoundsRect(const Rect& rect)
{
    // An empty rectangle switches the limit off; the flag, not the stored rectangle, is what the
    // constraints test.
    m_hasOuterBounds = !rect.isEmpty();
    m_outerBounds = rect.isEmpty() ? rect : rect.integral();
}

void SelectionMarker::setMaximumSize(const Size& size)
{
    // Only 0 x 0 means no limit. A size such as 100 x 0 still counts as a limit and would force
    // the height to 0.
    m_hasMaximumSize = size != Size(0, 0);
    m_maximumSize = size;
}

void SelectionMarker::setSelectionGuides(std::shared_ptr<IFSelectionGuides> guides)
{
    m_guides = std::move(guides);
    // The guides shown came from the previous set, so they must not be drawn once it is replaced.
    m_guideArray.clear();
}

void SelectionMarker::setAspectRatio(double ratio)
{
    // The ratio takes effect only while m_keepAspectRatio is set. With no edge priority the height
    // is kept: at ratio 1 a 100 x 50 selection becomes 50 wide, losing 25 on each side when no
    // corner handle is active.
    m_aspectRatio = ratio;
    // Nothing selected yet has nothing to re-shape; an empty selection stays empty.
    if (!m_selectedRect.isEmpty())
        constrainSelectedRectAfterResize(Size(0, 0));
}

// --- Zoom and scroll

void SelectionMarker::setTransformationScale(double scale, const Point& translation)
{
    // The scale is a divisor in convertPoint and grabberScale, so zero, negative and non-finite
    // values fall back to 1.
    m_scale = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    // Whole points keep the drawing aligned; floor also goes down for negative offsets, so -3.2
    // becomes -4.
    m_translation = Point(std::floor(translation.x), std::floor(translation.y));
}

Point SelectionMarker::flooredTranslation() const { return m_translation; }

// Applying ctmIn and then ctmInScale maps a view point to the image as convertPoint does;
// ctmOutScale followed by ctmOut leads back as adjustRectToView does. Swapping the order within a
// pair would scale the translation as well.
AffineTransform SelectionMarker::ctmIn() const { return AffineTransform::makeTranslation(-m_translation.x, -m_translation.y); }
AffineTransform SelectionMarker::ctmInScale() const { return AffineTransform::makeScale(1 / m_scale, 1 / m_scale); }
AffineTransform SelectionMarker::ctmOut() const { return AffineTransform::makeTranslation(m_translation.x, m_translation.y); }
AffineTransform SelectionMarker::ctmOutScale() const { return AffineTransform::makeScale(m_scale, m_scale); }
AffineTransform SelectionMarker::translateOriginIn() const
{
    // In adds the offset here, whereas ctmIn subtracts its translation; translateOriginOut is the
    // inverse.
    return AffineTransform::makeTranslation(m_originTranslation.x, m_originTranslation.y);
}
AffineTransform SelectionMarker::translateOriginOut() const
{
    return AffineTransform::makeTranslation(-m_originTranslation.x, -m_originTranslation.y);
}

Point SelectionMarker::convertPoint(const Point& viewPoint) const
{
    // With translation 20 and scale 2, view x 120 gives image x (120 - 20) / 2 = 50.
    return Point((viewPoint.x - m_translation.x) / m_scale, (viewPoint.y - m_translation.y) / m_scale);
}

Rect SelectionMarker::adjustRectToView(const Rect& imageRect) const
{
    return Rect(imageRect.origin.x * m_scale + m_translation.x, imageRect.origin.y * m_scale + m_translation.y,
                imageRect.size.width * m_scale, imageRect.size.height * m_scale);
}

Point SelectionMarker::locationOfEvent(const appkit::InputEvent& event) const
{
    // Without a view the window location is taken as if it were the view location, so tracking
    // code still gets a usable point.
    const SelectionMarkerTarget* view = target();
    return convertPoint(view ? view->convertPointFromWindow(event.locationInWindow) : event.locationInWindow);
}

float SelectionMarker::grabberScale() const { return float(1 / m_scale); }

void SelectionMarker::setTrackingMode(int mode)
{
    // Cursor rectangles depend on the mode, so a real change invalidates them; setting the same
    // mode again costs nothing.
    if (mode == m_trackingMode)
        return;
    m_trackingMode = mode;
    if (SelectionMarkerTarget* view = target())
        view->invalidateCursorRects();
}

void SelectionMarker::pushCursor(const appkit::Cursor& cursor)
{
    // Counted even when the view is gone, so that pushes and pops stay paired.
    ++m_pushedCursors;
    if (SelectionMarkerTarget* view = target())
        view->pushCursor(cursor);
}

void SelectionMarker::popCursor()
{
    // With nothing pushed by this marker there is nothing to pop; going on would remove a cursor
    // that someone else put on the view's stack.
    if (m_pushedCursors == 0)
        return;
    --m_pushedCursors;
    if (SelectionMarkerTarget* view = target())
        view->popCursor();
}

// --- Hit testing

Rect SelectionMarker::grabHandleRect(int handle, const Rect& r, float scale) const
{
    Point centre;
    switch (handle) {
    case kGrabBottomLeft: centre = Point(r.origin.x, r.origin.y); break;
    case kGrabBottom: centre = Point(r.origin.x + r.size.width / 2, r.origin.y); break;
    case kGrabBottomRight: centre = Point(r.origin.x + r.size.width, r.origin.y); break;
    case kGrabLeft: centre = Point(r.origin.x, r.origin.y + r.size.height / 2); break;
    case kGrabRight: centre = Point(r.origin.x + r.size.width, r.origin.y + r.size.height / 2); break;
    case kGrabTopLeft: centre = Point(r.origin.x, r.origin.y + r.size.height); break;
    case kGrabTop: centre = Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height); break;
    case kGrabTopRight: centre = Point(r.origin.x + r.size.width, r.origin.y + r.size.height); break;
    default:
        // Only the edge and corner handles have a place on a plain rectangle; kinds that offer
        // other handles give them their squares.
        return Rect();
    }
    // The scale passed in is image units per view point, so the square covers the same area on
    // screen at every zoom: at scale 0.5 it is twice kGrabHandleHitSize in image units.
    const double side = double(float(kGrabHandleHitSize * scale));
    return Rect(centre.x - side / 2, centre.y - side / 2, side, side);
}

bool SelectionMarker::pointInGrabHandle(const Point& point)
{
    // A hit has a side effect: it records the handle in m_resizeHandle, which the resize,
    // constraint and guide code then reads. Where squares overlap on a small selection the lowest
    // handle number wins, and a miss leaves the recorded handle as it was.
    if (m_selectedRect.isEmpty())
        return false;
    const float k = grabberScale();
    for (int h = 1; h <= kGrabLastHandle; ++h) {
        if (grabHandleRect(h, m_selectedRect, k).contains(point)) {
            m_resizeHandle = h;
            return true;
        }
    }
    return false;
}

bool SelectionMarker::pointInGrabHandle(const Point& point, int trackingMode)
{
    // This base offers no handle for moving, so that mode answers false; mouseDown still asks, for
    // kinds that have a move knob.
    return trackingMode == trackingModeResizing && pointInGrabHandle(point);
}

bool SelectionMarker::selectionContainsPoint(const Point& point) const
{
    return m_selectedRect.contains(point);
}

QPainterPath SelectionMarker::selectedPath() const
{
    QPainterPath path;
    path.addRect(m_selectedRect.origin.x, m_selectedRect.origin.y, m_selectedRect.size.width, m_selectedRect.size.height);
    return path;
}

bool SelectionMarker::mouseDownInHandle(const appkit::InputEvent& event)
{
    m_lastLocation = locationOfEvent(event);
    return m_canResize && pointInGrabHandle(m_lastLocation);
}

// --- Tracking

void SelectionMarker::mouseDown(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    m_lastLocation = p;
    // Kept so that Escape can bring back the rectangle as it was before this press.
    m_lastSelectedRect = m_selectedRect;
    m_showGuides = true;
    // Handles are tried before the interior because part of each square lies inside the selection;
    // the other way round, a press there would start a move. Selecting comes last, when the press
    // hit neither.
    if (m_canResize && pointInGrabHandle(p)) {
        m_drawMetrics = true;
        startResizingAtPoint(p);
    } else if (m_canMove && (selectionContainsPoint(p) || pointInGrabHandle(p, trackingModeMoving))) {
        m_drawMetrics = true;
        startMovingAtPoint(p);
    } else if (m_canSelect) {
        startSelectingAtPoint(p);
    }
}

void SelectionMarker::mouseDragged(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    // Option inverts the marker's own setting: it locks the centre of a marker that normally
    // leaves it free, and frees one that is normally locked.
    m_lockCenter = forceLockedCenter() != event.hasModifier(appkit::kOptionKeyMask);
    const bool fine = event.hasModifier(appkit::kShiftKeyMask);
    switch (m_trackingMode) {
    case trackingModeSelecting:
        continueSelectingAtPoint(p);
        break;
    case trackingModeMoving: {
        // Shift adds the raw view-point deltas unscaled: fine positioning when zoomed out.
        const Point q = fine ? Point(m_lastLocation.x + event.deltaX, m_lastLocation.y - event.deltaY) : p;
        // Whole-pixel points keep the move in whole pixels. The guides are looked up after the
        // move so that they match the new position; the rectangle itself isn't snapped until the
        // release.
        continueMovingAtPoint(rounded(q));
        snapMoveToGuides();
        break;
    }
    case trackingModeResizing: {
        // The vertical delta is negated because image y grows upwards. At scale 0.5 a drag of 3
        // points becomes 6 image pixels; with Shift it stays 3, which gives finer control when
        // zoomed out.
        Size d(event.deltaX, -event.deltaY);
        if (!fine)
            d = Size(std::round(d.width / m_scale), std::round(d.height / m_scale));
        continueResizingAtPoint(p, d);
        // While dragging only the guides shown follow the edges.
        snapResizeToGuides();
        break;
    }
    default:
        break;
    }
}

void SelectionMarker::mouseUp(const appkit::InputEvent& event)
{
    // Cleared before the stop methods run, and whatever the mode, so a press that started nothing
    // also ends with metrics and guides hidden.
    m_drawMetrics = false;
    m_showGuides = false;
    const Point p = locationOfEvent(event);
    switch (m_trackingMode) {
    case trackingModeSelecting:
        stopSelectingAtPoint(p);
        break;
    case trackingModeMoving:
        // The move is ended first, then the final rectangle is snapped; snapping during the drag
        // would make the next delta start from a shifted position.
        stopMovingAtPoint(p);
        snapSelectionMoveToGuides();
        break;
    case trackingModeResizing:
        stopResizingAtPoint(p);
        break;
    default:
        break;
    }
}

void SelectionMarker::startSelectingAtPoint(const Point& point)
{
    setTrackingMode(trackingModeSelecting);
    // While selecting, this stays the fixed corner for the whole drag; a move, by contrast,
    // advances it with every step.
    m_lastLocation = point;
    pushCursor(appkit::Cursor::Shape::Crosshair);
}

void SelectionMarker::continueSelectingAtPoint(const Point& point)
{
    m_selectedRect = rectFromPoints(m_lastLocation, point).integral();
    // The corner under the pointer, so that a ratio correction moves the edges the pointer drags
    // and leaves the press point where it is.
    const bool left = point.x <= m_lastLocation.x;
    const bool bottom = point.y <= m_lastLocation.y;
    m_resizeHandle = left ? (bottom ? kGrabBottomLeft : kGrabTopLeft) : (bottom ? kGrabBottomRight : kGrabTopRight);
    // With zero priority the height decides. Dragging from 0, 0 to 90, 40 at ratio 1 makes the top
    // right corner active, and the width drops from 90 to 40 with the press point unmoved.
    constrainSelectedRectAfterResize(Size(0, 0));
}

void SelectionMarker::stopSelectingAtPoint(const Point& point)
{
    const Rect drawn = rectFromPoints(m_lastLocation, point).integral();
    // A click, or a drag along one axis only, leaves an empty selection at the release point.
    m_selectedRect = drawn.isEmpty() ? Rect(point.x, point.y, 0, 0) : drawn;
    m_resizeHandle = kGrabNone;
    setTrackingMode(trackingModeNone);
    popCursor();
}

void SelectionMarker::startMovingAtPoint(const Point& point)
{
    setTrackingMode(trackingModeMoving);
    // Rounded like the points mouseDragged passes on, so that the first difference is a whole
    // number too.
    m_lastLocation = rounded(point);
    pushCursor(appkit::Cursor::Shape::ClosedHand);
}

void SelectionMarker::continueMovingAtPoint(const Point& point)
{
    // Works by differences from the last point, so that point must be advanced after each step or
    // the movement would be added twice. After a Shift-drag it lags behind the pointer, and the
    // next plain drag makes up the distance.
    m_selectedRect.origin.x += point.x - m_lastLocation.x;
    m_selectedRect.origin.y += point.y - m_lastLocation.y;
    m_lastLocation = point;
    checkSelectionBounds();
}

void SelectionMarker::stopMovingAtPoint(const Point&)
{
    setTrackingMode(trackingModeNone);
    popCursor();
}

void SelectionMarker::startResizingAtPoint(const Point& point)
{
    // No cursor is pushed for a resize, so stopping or cancelling one must not pop any.
    setTrackingMode(trackingModeResizing);
    m_lastLocation = point;
}

void SelectionMarker::continueResizingAtPoint(const Point&, const Size& delta)
{
    double dx = delta.width, dy = delta.height;
    Rect& r = m_selectedRect;
    const int h = m_resizeHandle;
    // A bound axis resizes about its centre even without the lock, independently of the other
    // axis.
    const bool aboutCentreX = m_lockCenter || m_bindHorizontalResize;
    const bool aboutCentreY = m_lockCenter || m_bindVerticalResize;
    // Moving the left edge by dx changes origin and width together, so the right edge stays. About
    // the centre the width changes twice: x 10, width 40 and dx 5 give x 15, width 30, which
    // brings the right edge in from 50 to 45.
    if (isLeftHandle(h)) {
        // The edge moves only as far as the maximum width allows.
        if (m_hasMaximumSize && r.size.width - dx > m_maximumSize.width)
            dx = r.size.width - m_maximumSize.width;
        r.origin.x += dx;
        if (aboutCentreX)
            r.size.width -= dx;
        r.size.width -= dx;
    } else if (isRightHandle(h)) {
        // The right edge needs no origin change unless the centre is fixed; then the left edge
        // moves by dx the opposite way. The maximum width is applied later, by the constraint
        // step.
        if (aboutCentreX) {
            r.origin.x -= dx;
            r.size.width += dx;
        }
        r.size.width += dx;
    }
    // Same scheme as the horizontal pair, with the bottom edge as the origin. The limit is applied
    // to dy before the origin moves: height 90, maximum 100 and dy -20 leave dy -10, so the top
    // edge isn't pushed.
    if (isBottomHandle(h)) {
        if (m_hasMaximumSize && r.size.height - dy > m_maximumSize.height)
            dy = r.size.height - m_maximumSize.height;
        r.origin.y += dy;
        if (aboutCentreY)
            r.size.height -= dy;
        r.size.height -= dy;
    } else if (isTopHandle(h)) {
        if (aboutCentreY) {
            r.origin.y -= dy;
            r.size.height += dy;
        }
        r.size.height += dy;
    }
    // The movement doubles as the priority: the axis that moved further decides the other when a
    // ratio is kept.
    constrainSelectedRectAfterResize(Size(dx, dy));
}

void SelectionMarker::stopResizingAtPoint(const Point&)
{
    setTrackingMode(trackingModeNone);
    m_resizeHandle = kGrabNone;
    // An edge dragged past its opposite leaves a negative size during the drag. It is turned
    // around here: x 50 with width -20 becomes x 30 with width 20.
    Rect& r = m_selectedRect;
    if (r.size.width < 0) {
        r.origin.x -= std::fabs(r.size.width);
        r.size.width = std::fabs(r.size.width);
    }
    if (r.size.height < 0) {
        r.origin.y -= std::fabs(r.size.height);
        r.size.height = std::fabs(r.size.height);
    }
}

// --- Constraints

void SelectionMarker::constrainSelectedRectAfterResize(const Size& edgePriority)
{
    // The order matters: the limits come first so that the ratio is worked out from an allowed
    // size, then bounds and maximum are applied again because the ratio correction can enlarge a
    // side.
    Rect& r = m_selectedRect;
    if (m_hasOuterBounds)
        clampToBounds(r, m_outerBounds, true);
    if (m_hasMaximumSize) {
        r.size.width = std::min(r.size.width, m_maximumSize.width);
        r.size.height = std::min(r.size.height, m_maximumSize.height);
    }
    if (!m_keepAspectRatio)
        return;
    r = constrainRect(r, m_aspectRatio, edgePriority);
    if (m_hasOuterBounds) {
        const Rect& b = m_outerBounds;
        // The flags tell which axis was cut and so no longer fits the ratio. In the priorities
        // below, 0 against 1 makes the cut axis follow the other, and 2 against 1 makes it lead.
        const Clamped fired = clampToBounds(r, b, false);
        // A clamped dimension still smaller than the bounds is worked out from the other one; one
        // that fills the bounds decides the other.
        if (fired.horizontal)
            r = constrainRect(r, m_aspectRatio, Size(b.size.width > r.size.width ? 0.0 : 2.0, 1.0));
        if (fired.vertical)
            r = constrainRect(r, m_aspectRatio, Size(1.0, b.size.height > r.size.height ? 0.0 : 2.0));
    }
    // Applied last, so the maximum size takes precedence over the ratio where both can't hold.
    if (m_hasMaximumSize) {
        r.size.width = std::min(r.size.width, m_maximumSize.width);
        r.size.height = std::min(r.size.height, m_maximumSize.height);
    }
}

Rect SelectionMarker::constrainRect(const Rect& rect, double a, const Size& e) const
{
    Rect r = rect;
    // The negated comparison also rejects NaN, so an unusable ratio leaves the rectangle alone.
    if (r.size.width / r.size.height == a || !(a > 0) || !std::isfinite(a))
        return r;
    // The excess of each side over what the other asks for; a negative value means the side must
    // grow. For 100 x 40 at ratio 2, dw is 100 - 80 = 20 and dh is 40 - 50 = -10, so the result is
    // 80 x 40 if the height wins or 100 x 50 if the width does.
    const double dw = std::round(float(float(r.size.width) - float(r.size.height) * float(a)));
    const double dh = std::round(float(float(r.size.height) - float(r.size.width) / float(a)));
    // Fractions are dropped before comparing, so priorities of 1.5 and 1 tie, and a tie goes to
    // the height.
    const int pw = int(std::fabs(e.width));
    const int ph = int(std::fabs(e.height));
    const int h = m_resizeHandle;
    if (pw <= ph) {
        // The height wins: the width is corrected.
        if (h == kGrabBottomLeft || h == kGrabTopLeft) {
            // On a left corner the origin takes up the correction, which keeps the right edge
            // fixed; on a right corner the origin stays and the right edge moves.
            r.origin.x += dw;
            r.size.width -= dw;
        } else if (h == kGrabBottomRight || h == kGrabTopRight) {
            r.size.width -= dw;
        } else {
            // Without a corner the correction is split evenly about the centre. Half is rounded
            // and then used twice, so edges stay whole: a dw of 5 takes 3 from each side, 6 in
            // all.
            const double half = std::round(float(dw / 2));
            r.origin.x += half;
            r.size.width -= 2 * half;
        }
    } else {
        if (h == kGrabBottomLeft || h == kGrabBottomRight) {
            // On a bottom corner the origin absorbs the change and the top edge stays; on a top
            // corner the bottom edge stays.
            r.origin.y += dh;
            r.size.height -= dh;
        } else if (h == kGrabTopLeft || h == kGrabTopRight) {
            r.size.height -= dh;
        } else {
            const double half = std::round(float(dh / 2));
            r.origin.y += half;
            r.size.height -= 2 * half;
        }
    }
    return r;
}

// --- Guides

void SelectionMarker::snapMoveToGuides()
{
    // Rebuilt on every drag step, before the null check, so no guide from an earlier position
    // stays on display.
    m_guideArray.clear();
    if (!m_guides)
        return;
    const Rect& r = m_selectedRect;
    auto add = [this](std::shared_ptr<const IFGuide> guide) {
        if (guide)
            m_guideArray.push_back(std::move(guide));
    };
    // A guide near the centre takes precedence; the two edges are tried only when there is none.
    // Each axis is decided separately.
    if (auto centre = m_guides->nearestVerticalGuideToPosition(r.origin.x + r.size.width / 2)) {
        add(centre);
    } else {
        add(m_guides->nearestVerticalGuideToPosition(r.origin.x));
        add(m_guides->nearestVerticalGuideToPosition(r.origin.x + r.size.width));
    }
    if (auto centre = m_guides->nearestHorizontalGuideToPosition(r.origin.y + r.size.height / 2)) {
        add(centre);
    } else {
        add(m_guides->nearestHorizontalGuideToPosition(r.origin.y));
        add(m_guides->nearestHorizontalGuideToPosition(r.origin.y + r.size.height));
    }
}

void SelectionMarker::snapSelectionMoveToGuides()
{
    if (m_guides)
        m_selectedRect = m_guides->snapRectToGuide(m_selectedRect);
}

Rect SelectionMarker::snapResizeToGuides()
{
    m_guideArray.clear();
    // Works on a copy: the snapped rectangle is returned and m_selectedRect stays untouched, while
    // the guides found are kept for drawing.
    Rect r = m_selectedRect;
    if (!m_guides)
        return r;
    const int h = m_resizeHandle;
    const bool aboutCentreX = m_lockCenter || m_bindHorizontalResize;
    const bool aboutCentreY = m_lockCenter || m_bindVerticalResize;
    // Follows the edge rules of continueResizingAtPoint with the distance to the guide as the
    // delta. A left edge at 103 and a guide at 100 give d -3, so width 50 becomes 53, or 56 about
    // the centre.
    if (isLeftHandle(h)) {
        if (auto g = m_guides->nearestVerticalGuideToPosition(r.origin.x)) {
            m_guideArray.push_back(g);
            const double d = single(g->positionX() - r.origin.x);
            r.origin.x += d;
            if (aboutCentreX)
                r.size.width -= d;
            r.size.width -= d;
        }
    } else if (isRightHandle(h)) {
        if (auto g = m_guides->nearestVerticalGuideToPosition(r.origin.x + r.size.width)) {
            m_guideArray.push_back(g);
            const double d = single(g->positionX() - (r.origin.x + r.size.width));
            if (aboutCentreX) {
                r.origin.x -= d;
                r.size.width += d;
            }
            r.size.width += d;
        }
    }
    if (isBottomHandle(h)) {
        if (auto g = m_guides->nearestHorizontalGuideToPosition(r.origin.y)) {
            m_guideArray.push_back(g);
            const double d = single(g->positionY() - r.origin.y);
            r.origin.y += d;
            if (aboutCentreY)
                r.size.height -= d;
            r.size.height -= d;
        }
    } else if (isTopHandle(h)) {
        if (auto g = m_guides->nearestHorizontalGuideToPosition(r.origin.y + r.size.height)) {
            m_guideArray.push_back(g);
            const double d = single(g->positionY() - (r.origin.y + r.size.height));
            if (aboutCentreY) {
                r.origin.y -= d;
                r.size.height += d;
            }
            r.size.height += d;
        }
    }
    return r;
}

// --- Keys

void SelectionMarker::endDragDisplay()
{
    // Escape is the end of the drag for the user: the canvas sends no release after it.
    if (m_trackingMode == trackingModeMoving || m_trackingMode == trackingModeSelecting)
        popCursor();
    // The mode was read above to decide whether a cursor must be popped, so it is reset at the
    // very end; resetting it first would leave the cursor pushed.
    m_drawMetrics = false;
    m_showGuides = false;
    m_guideArray.clear();
    if (m_trackingMode == trackingModeSelecting || m_trackingMode == trackingModeResizing)
        m_resizeHandle = kGrabNone;
    setTrackingMode(trackingModeNone);
}

void SelectionMarker::abandonTracking()
{
    // This pops at most one cursor; the loop after it takes back whatever else the marker still
    // has on the stack.
    endDragDisplay();
    while (m_pushedCursors > 0)
        popCursor();
}

bool SelectionMarker::keyDown(const appkit::InputEvent& event)
{
    const char16_t key = event.firstCharacter();
    if (key == appkit::KeyCharacter::None)
        return false;
    static constexpr double kSteps[2] = {10.0, 1.0};
    // Shift picks the first entry: 10 image pixels with it, 1 without.
    const double step = kSteps[event.hasModifier(appkit::kShiftKeyMask) ? 0 : 1];
    Rect& r = m_selectedRect;
    switch (key) {
    case appkit::FunctionKey::UpArrow: r.origin.y += step; return true;
    case appkit::FunctionKey::DownArrow: r.origin.y -= step; return true;
    case appkit::FunctionKey::LeftArrow: r.origin.x -= step; return true;
    case appkit::FunctionKey::RightArrow: r.origin.x += step; return true;
    case appkit::KeyCharacter::Escape:
        endDragDisplay();
        // Goes back to the copy mouseDown took. The display is ended first, so the mode is already
        // none and later drag events change nothing.
        m_selectedRect = m_lastSelectedRect;
        return true;
    case u'a': case u'A': m_keepAspectRatio = !m_keepAspectRatio; return true;
    case u'c': case u'C':
        if (m_hasOuterBounds) {
            const Rect& b = m_outerBounds;
            // Rounding keeps the origin whole when the gap is odd: a width of 51 in bounds from 0
            // to 200 gives 74.5, so x becomes 75.
            r.origin = Point(std::round(b.origin.x + (b.size.width - r.size.width) / 2),
                             std::round(b.origin.y + (b.size.height - r.size.height) / 2));
        } else {
            r.origin = Point(std::round((m_contentSize.width - r.size.width) / 2),
                             std::round((m_contentSize.height - r.size.height) / 2));
        }
        return true;
    case u'd': case u'D': m_showDebug = !m_showDebug; return true;
    case u'm': case u'M': m_canMove = !m_canMove; return true;
    case u'o': case u'O': m_darkOverlay = !m_darkOverlay; return true;
    case u's': case u'S': m_drawMetrics = !m_drawMetrics; return true;
    default: return false;
    }
}

// --- Cursors

Rect SelectionMarker::visibleCursorRect(const SelectionMarkerTarget& view, const Rect& rect)
{
    // Clipped to the visible part, and the caller drops the rectangle if nothing of it remains.
    return rect.intersection(view.visibleRect());
}

void SelectionMarker::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    auto add = [&view](const Rect& rect, const appkit::Cursor& cursor) {
        const Rect visible = visibleCursorRect(view, rect);
        if (!visible.isEmpty())
            view.addCursorRect(visible, cursor);
    };
    if (m_trackingMode == trackingModeSelecting)
        add(view.visibleRect(), appkit::Cursor::Shape::Crosshair);
    if (m_canMove)
        add(adjustRectToView(m_selectedRect), appkit::Cursor::Shape::OpenHand);
    // The squares are built in image units and then mapped to the view, where the zoom cancels
    // out, so cursor areas match the hit areas used for presses.
    const float k = grabberScale();
    for (int h = 1; h <= kGrabLastHandle; ++h) {
        const Rect square = grabHandleRect(h, m_selectedRect, k);
        if (!square.isEmpty())
            add(adjustRectToView(square), appkit::Cursor::Shape::Crosshair);
    }
}

// --- Drawing

Rect SelectionMarker::scaledRect(const Rect& imageRect) const
{
    // Leaves out the translation, because the drawing context already has it; adding it here would
    // shift everything twice.
    return Rect(imageRect.origin.x * m_scale, imageRect.origin.y * m_scale, imageRect.size.width * m_scale,
                imageRect.size.height * m_scale)
        .integral();
}

Rect SelectionMarker::viewRect() const
{
    const SelectionMarkerTarget* view = target();
    if (!view)
        return Rect();
    // The view's bounds in the drawing space, hence the translation is subtracted.
    Rect bounds = view->bounds();
    bounds.origin.x -= m_translation.x;
    bounds.origin.y -= m_translation.y;
    return bounds;
}

void SelectionMarker::drawSelectionMarker(gfx::Context& context)
{
    context.saveGState();
    // Only the translation goes into the context. Zoom is applied to the coordinates instead, so
    // line widths and handle sizes don't grow with it.
    context.translateCTM(m_translation.x, m_translation.y);
    if (shouldDrawSelectionMarker()) {
        drawSelection(context);
        if (m_canResize)
            drawHandles(context);
        drawGuides(context);
        drawMetrics(context);
    }
    context.restoreGState();
}

void SelectionMarker::drawCropMarker(gfx::Context& context)
{
    if (m_selectedRect.isEmpty())
        return;
    const Rect r = scaledRect(m_selectedRect);
    if (m_darkOverlay)
        SelectionMarkerStyle::drawOverlay(context, *this, viewRect(), r);
    if (m_drawSelectionFrame)
        SelectionMarkerStyle::drawFrame(context, *this, r);
    // Selections of 10 points or less on screen in either direction show no handles at all.
    if (!m_canResize || r.size.width <= 10 || r.size.height <= 10)
        return;
    for (int h = kGrabBottomLeft; h <= kGrabTopRight; ++h) {
        // Middle handles need room between the corners. Squares reach 4 points either side of
        // their point: at height 19 the middle one spans 5.5 to 13.5 between corner squares ending
        // at 4 and starting at 14, while at 18 it would touch the upper one.
        if ((h == kGrabLeft || h == kGrabRight) && r.size.height < 19)
            continue;
        if ((h == kGrabBottom || h == kGrabTop) && r.size.width < 19)
            continue;
        drawHandle(context, h, grabHandlePoint(h, r), h == m_anchorHandle ? kGrabOptionAnchor : 0);
    }
}

Point SelectionMarker::grabHandlePoint(int handle, const Rect& r) const
{
    // Far edges are drawn one point inside, on the last point the rectangle covers: x 0 with width
    // 100 puts the right handles at 99. Hit testing uses grabHandleRect, which centres on the full
    // edge.
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (handle) {
    case kGrabBottomLeft: return Point(x, y);
    case kGrabBottom: return Point(x + w / 2, y);
    case kGrabBottomRight: return Point(x + w - 1, y);
    case kGrabLeft: return Point(x, y + h / 2);
    case kGrabRight: return Point(x + w - 1, y + h / 2);
    case kGrabTopLeft: return Point(x, y + h - 1);
    case kGrabTop: return Point(x + w / 2, y + h - 1);
    case kGrabTopRight: return Point(x + w - 1, y + h - 1);
    case kGrabCenter: return Point(x + w / 2, y + h / 2);
    default: return Point();
    }
}

QPainterPath SelectionMarker::grabHandlePath(int, const Point& p) const
{
    // Whole points plus a half, so one-point strokes fall on pixel centres.
    QPainterPath path;
    // For x 10 the square runs from 6.5 to 14.5.
    path.addRect(std::floor(p.x - 4) + 0.5, std::floor(p.y - 4) + 0.5, 8, 8);
    return path;
}

gfx::Color SelectionMarker::anchorColor() { return deviceRGB(1, 1, 0, 0.85); }

void SelectionMarker::drawHandle(gfx::Context& context, int handle, const Point& point, unsigned options)
{
    const QPainterPath path = grabHandlePath(handle, point);
    context.saveGState();
    context.setLineWidth(1);
    // While metrics show, the anchored handle is filled and joined by a line to its reference
    // point; otherwise just its outline takes the anchor colour.
    if (m_drawMetrics && (options & kGrabOptionAnchor)) {
        drawAnchorFromPoint(context, point, m_anchorPosition);
        context.setFillColor(anchorColor());
        context.fillQPainterPath(path);
    } else {
        context.setFillColor(m_fillColor);
        context.fillQPainterPath(path);
        context.setStrokeColor(options & kGrabOptionAnchor ? anchorColor() : m_strokeColor);
        context.strokeQPainterPath(path);
    }
    context.restoreGState();
}

void SelectionMarker::drawGuides(gfx::Context& context)
{
    if (!m_showGuides || m_guideArray.empty())
        return;
    context.saveGState();
    // Guide paths are in image coordinates, so unlike the other marks they need the zoom in the
    // context.
    context.scaleCTM(m_scale, m_scale);
    context.setStrokeColor(deviceRGB(1, 0, 0, 1));
    context.setLineWidth(1);
    for (const auto& guide : m_guideArray)
        context.strokeQPainterPath(guide->bezierPath());
    context.restoreGState();
}

Point SelectionMarker::mouseLocationInDrawingSpace() const
{
    const SelectionMarkerTarget* view = target();
    if (!view)
        return Point();
    // Going through image coordinates and back to scaled ones amounts to subtracting the
    // translation from the view point, which is where the drawing space starts.
    const Point image = convertPoint(view->convertPointFromWindow(view->mouseLocationInWindow()));
    return Point(image.x * m_scale, image.y * m_scale);
}

QString SelectionMarker::metricsText() const
{
    const Rect selected = selectedRect();
    if (m_trackingMode == trackingModeResizing)
        return QString::asprintf("Size: %0.0f x %0.0f px", selected.size.width, selected.size.height);
    if (m_trackingMode == trackingModeMoving && m_anchorHandle == kGrabNone)
        return QString::asprintf("Origin: %0.1f, %0.1f px", selected.origin.x, selected.origin.y);
    // An empty text means no label, which is also the case while moving with an anchor handle set.
    return {};
}

void SelectionMarker::drawMetrics(gfx::Context& context)
{
    if (!m_drawMetrics)
        return;
    const Rect r = scaledRect(m_selectedRect);
    const Point m = mouseLocationInDrawingSpace();
    const QString text = metricsText();
    if (!text.isEmpty())
        drawText(context, text, Point(m.x + 10, m.y - 30));
    // A centre anchor isn't among the handles drawn on the frame, so its line and disc are drawn
    // here.
    if (m_anchorHandle == kGrabCenter) {
        const Point c = r.center();
        drawAnchorFromPoint(context, c, m_anchorPosition);
        context.saveGState();
        const Rect disc(c.x - 4, c.y - 4, 8, 8);
        context.setFillColor(anchorColor());
        context.fillEllipseInRect(disc);
        context.setStrokeColor(deviceRGB(0, 0, 0, 1));
        context.setLineWidth(1);
        context.strokeEllipseInRect(disc);
        context.restoreGState();
    }
}

void SelectionMarker::drawAnchorFromPoint(gfx::Context& context, const Point& point, int anchor) const
{
    // The reference frame is the outer bounds, or the whole content when none are set.
    const Rect b = m_hasOuterBounds ? scaledRect(m_outerBounds)
                                    : Rect(0, 0, m_contentSize.width * m_scale, m_contentSize.height * m_scale);
    const double minX = b.origin.x, minY = b.origin.y, maxX = minX + b.size.width, maxY = minY + b.size.height;
    const double midX = minX + b.size.width / 2, midY = minY + b.size.height / 2;
    // The bottom left corner is the starting value and also serves any handle the switch doesn't
    // name.
    Point q(minX, minY);
    switch (anchor) {
    case kGrabBottom: q = Point(midX, minY); break;
    case kGrabBottomRight: q = Point(maxX, minY); break;
    case kGrabLeft: q = Point(minX, midY); break;
    case kGrabRight: q = Point(maxX, midY); break;
    case kGrabTopLeft: q = Point(minX, maxY); break;
    case kGrabTop: q = Point(midX, maxY); break;
    case kGrabTopRight: q = Point(maxX, maxY); break;
    case kGrabCenter: q = Point(midX, midY); break;
    default: break;
    }
    drawAnchorFromPoint(context, point, q);
}

void SelectionMarker::drawAnchorFromPoint(gfx::Context& context, const Point& from, const Point& to) const
{
    context.saveGState();
    context.setStrokeColor(anchorColor());
    context.setLineWidth(1);
    context.strokeLineSegments({from, to});
    // Drawn after the line so that the disc covers its end.
    const Rect disc(to.x - 4, to.y - 4, 8, 8);
    context.setFillColor(anchorColor());
    context.fillEllipseInRect(disc);
    context.setStrokeColor(deviceRGB(0, 0, 0, 1));
    context.strokeEllipseInRect(disc);
    context.restoreGState();
}

void SelectionMarker::drawText(gfx::Context& context, const QString& text, const Point& point, int arrowEdge) const
{
    SelectionMarkerLabel::drawText(context, text, point, arrowEdge, viewRect());
}

void SelectionMarker::drawTextInRect(gfx::Context& context, const QString& text, const Rect& rect, int location) const
{
    SelectionMarkerLabel::drawTextInRect(context, text, rect, location, viewRect());
}
