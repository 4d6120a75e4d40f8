#include "SelectionMarkerRect.h"

#include "gfx/Context.h"

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;

namespace {

gfx::Color deviceRGB(double r, double g, double b, double a)
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a});
}

Point rounded(const Point& p) { return Point(std::round(p.x), std::round(p.y)); }

}  // namespace

SelectionMarkerRect::SelectionMarkerRect(SelectionMarkerTarget* target)
    : m_target(target),
      m_strokeColor(deviceRGB(0.9, 0.9, 0.9, 0.85)),
      m_fillColor(deviceRGB(0, 0, 0, 0.5))
{
    if (target)
        m_targetLifetime = target->lifetime();
}

SelectionMarkerTarget* SelectionMarkerRect::target() const
{
    return m_targetLifetime.expired() ? nullptr : m_target;
}

void SelectionMarkerRect::setSelectedRect(const Rect& rect)
{
    m_selectedRect = rect.isEmpty() ? Rect() : rect.integral();
}

void SelectionMarkerRect::setOuterBoundsRect(const Rect& rect)
{
    m_outerBoundsRect = rect.integral();
}

void SelectionMarkerRect::setTransformationScale(double scale, const Point& translation)
{
    m_scale = scale > 0 ? scale : 1;
    m_translation = translation;
}

Point SelectionMarkerRect::flooredTranslation() const
{
    return Point(std::floor(m_translation.x), std::floor(m_translation.y));
}

Point SelectionMarkerRect::convertPoint(const Point& viewPoint) const
{
    const Point t = flooredTranslation();
    return Point((viewPoint.x - t.x) / m_scale, (viewPoint.y - t.y) / m_scale);
}

Rect SelectionMarkerRect::adjustRectToView(const Rect& imageRect) const
{
    const Point t = flooredTranslation();
    return Rect(imageRect.origin.x * m_scale + t.x, imageRect.origin.y * m_scale + t.y,
                imageRect.size.width * m_scale, imageRect.size.height * m_scale);
}

Point SelectionMarkerRect::locationOfEvent(const appkit::InputEvent& event) const
{
    const SelectionMarkerTarget* view = target();
    return convertPoint(view ? view->convertPointFromWindow(event.locationInWindow) : event.locationInWindow);
}

void SelectionMarkerRect::setTrackingMode(int mode)
{
    if (mode == m_trackingMode)
        return;
    m_trackingMode = mode;
    if (SelectionMarkerTarget* view = target())
        view->invalidateCursorRects();
}

void SelectionMarkerRect::mouseDown(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    m_lastSelectedRect = m_selectedRect;
    if (m_canMove && !m_selectedRect.isEmpty() && m_selectedRect.contains(p))
        startMovingAtPoint(p);
}

void SelectionMarkerRect::mouseDragged(const appkit::InputEvent& event)
{
    if (m_trackingMode != trackingModeMoving)
        return;
    Point q = locationOfEvent(event);
    if (event.hasModifier(appkit::kShiftKeyMask))
        q = Point(m_lastLocation.x + event.deltaX, m_lastLocation.y - event.deltaY);
    continueMovingAtPoint(rounded(q));
}

void SelectionMarkerRect::mouseUp(const appkit::InputEvent& event)
{
    if (m_trackingMode == trackingModeMoving)
        stopMovingAtPoint(locationOfEvent(event));
}

bool SelectionMarkerRect::keyDown(const appkit::InputEvent& event)
{
    if (event.firstCharacter() != appkit::KeyCharacter::Escape)
        return false;
    // Stored directly: the cursor rectangles are left as they are.
    m_trackingMode = trackingModeNone;
    m_selectedRect = m_lastSelectedRect;
    return true;
}

void SelectionMarkerRect::startMovingAtPoint(const Point& point)
{
    setTrackingMode(trackingModeMoving);
    m_lastLocation = rounded(point);
    if (SelectionMarkerTarget* view = target())
        view->pushCursor(MarkerCursor::ClosedHand);
}

void SelectionMarkerRect::continueMovingAtPoint(const Point& point)
{
    m_selectedRect.origin.x += point.x - m_lastLocation.x;
    m_selectedRect.origin.y += point.y - m_lastLocation.y;
    m_lastLocation = point;
    checkSelectionBounds();
}

void SelectionMarkerRect::stopMovingAtPoint(const Point&)
{
    setTrackingMode(trackingModeNone);
    if (SelectionMarkerTarget* view = target())
        view->popCursor();
}

Rect SelectionMarkerRect::visibleCursorRect(const SelectionMarkerTarget& view, const Rect& rect)
{
    return rect.intersection(view.bounds());
}

void SelectionMarkerRect::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    if (m_trackingMode == trackingModeSelecting)
        view.addCursorRect(view.bounds(), MarkerCursor::Crosshair);
    if (m_canMove && !m_selectedRect.isEmpty()) {
        const Rect visible = visibleCursorRect(view, adjustRectToView(m_selectedRect));
        if (!visible.isEmpty())
            view.addCursorRect(visible, MarkerCursor::OpenHand);
    }
}

Rect SelectionMarkerRect::scaledRect(const Rect& imageRect) const
{
    return Rect(imageRect.origin.x * m_scale, imageRect.origin.y * m_scale, imageRect.size.width * m_scale,
                imageRect.size.height * m_scale)
        .integral();
}

Rect SelectionMarkerRect::viewRect() const
{
    const SelectionMarkerTarget* view = target();
    if (!view)
        return Rect();
    const Point t = flooredTranslation();
    Rect bounds = view->bounds();
    bounds.origin.x -= t.x;
    bounds.origin.y -= t.y;
    return bounds;
}

void SelectionMarkerRect::rotateAbout(gfx::Context& context, const Point& centre) const
{
    if (m_angle == 0)
        return;
    context.translateCTM(centre.x, centre.y);
    context.rotateCTM(-m_angle * std::numbers::pi / 180.0);
    context.translateCTM(-centre.x, -centre.y);
}

void SelectionMarkerRect::drawSelectionMarker(gfx::Context& context)
{
    context.saveGState();
    const Point t = flooredTranslation();
    context.translateCTM(t.x, t.y);
    drawSelection(context);
    context.restoreGState();
}

void SelectionMarkerRect::drawSelection(gfx::Context& context)
{
    if (m_selectedRect.isEmpty() || !m_drawSelectionFrame)
        return;
    const Rect scaled = scaledRect(m_selectedRect);
    context.saveGState();
    rotateAbout(context, scaled.center());
    if (m_selectionFrameDashed)
        context.setLineDash(0, {5, 4});
    context.setLineWidth(1);
    context.setStrokeColor(m_strokeColor);
    context.strokeRect(scaled.insetBy(0.5, 0.5));
    context.restoreGState();
}
