/*
 * Hit-tests and draws the pin, and holds the press, move-end and cursor steps that the effect
 * tools share. Hit tests work in image coordinates, so sizes given in view points are divided by
 * the zoom, while drawing scales only the pin's centre and keeps the radii fixed. trackToolPress
 * sets the handle and guide state at a press, and stopToolMove clears it when a move ends.
 */
#include "SelectionMarkerPin.h"

#include "gfx/Context.h"
#include "gfx/Gradient.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

Rect disc(const Point& c, double radius) { return Rect(c.x - radius, c.y - radius, 2 * radius, 2 * radius); }

gfx::Color deviceWhite(double white, double alpha) { return gfx::Color(gfx::ColorSpace::deviceGray(), {white, alpha}); }

}  // namespace

bool SelectionMarkerPin::pointInSelectionPin(const Point& point) const
{
    // At zoom 2 the radius is 15 / 2 = 7.5 image units, at zoom 0.5 it is 30. A point exactly on
    // the circle misses.
    const Point pin = selectionPinPoint();
    const double radius = kPinHitRadius / transformationScale();
    return std::hypot(point.x - pin.x, point.y - pin.y) < radius;
}

bool SelectionMarkerPin::mouseDownInPin(const appkit::InputEvent& event) const
{
    return pointInSelectionPin(locationOfEvent(event));
}

void SelectionMarkerPin::drawSelectionPin(gfx::Context& context)
{
    const double s = transformationScale();
    const Point pin = selectionPinPoint();
    const Point c(pin.x * s, pin.y * s);
    context.saveGState();
    context.translateCTM(flooredTranslation().x, flooredTranslation().y);

    // The shadow has its own saved state so that the gradient and the dot are drawn without one.
    context.saveGState();
    context.setShadowWithColor(Size(0, 0), 3.0, gfx::Color(gfx::ColorSpace::deviceGray(), {0, 0.3}));
    context.setFillColor(deviceWhite(1, 1));
    context.fillEllipseInRect(disc(c, 9));
    context.restoreGState();

    context.saveGState();
    context.beginPath();
    // Radius 7.5 inside the disc of 9 leaves a white ring 1.5 wide.
    context.addEllipseInRect(disc(c, 7.5));
    context.clip();
    const gfx::Gradient grey(gfx::ColorSpace::deviceGray(), {deviceWhite(0.25, 1), deviceWhite(0.425, 1)});
    context.drawLinearGradient(grey, Point(c.x, c.y - 7.5), Point(c.x, c.y + 7.5), 0);
    context.restoreGState();

    context.setFillColor(deviceWhite(1, 1));
    context.fillEllipseInRect(disc(c, 2));
    context.restoreGState();
}

Rect SelectionMarkerPin::grabHandleRect(int handle, double k) const
{
    const Point p = grabHandlePoint(handle);
    // With k = 1 / zoom the square keeps its size on screen: at zoom 2 it is 14 * 0.5 = 7 image
    // units wide.
    const double side = kKnobHitSize * k;
    return Rect(p.x - side / 2, p.y - side / 2, side, side);
}

// --- The effect tools' shared steps


void SelectionMarkerPin::trackToolPress(const appkit::InputEvent& event, bool moveFirst)
{
    const Point p = locationOfEvent(event);
    m_lastLocation = p;
    m_lastSelectedRect = m_selectedRect;
    m_showGuides = true;
    // The tests are lambdas so that the second runs only when the first fails; where a knob and
    // the move area overlap, the one tested first wins.
    const auto resizes = [&] { return canResize() && pointInGrabHandle(p); };
    const auto moves = [&] { return canMove() && pointInGrabHandle(p, trackingModeMoving); };
    if (moveFirst ? moves() : resizes()) {
        moveFirst ? startMovingAtPoint(p) : startResizingAtPoint(p);
    } else if (moveFirst ? resizes() : moves()) {
        moveFirst ? startResizingAtPoint(p) : startMovingAtPoint(p);
    } else if (canSelect()) {
        startSelectingAtPoint(p);
    } else {
        m_resizeHandle = kGrabNone;
        m_showGuides = false;
    }
}

bool SelectionMarkerPin::pointInCenterKnob(const Point& point)
{
    // The handle is set before the test and stays set on a miss, so a caller that starts nothing
    // must clear it, as the last branch of trackToolPress does.
    m_resizeHandle = kGrabCenter;
    return grabHandleRect(kGrabCenter, 1 / transformationScale()).contains(point);
}

void SelectionMarkerPin::stopToolMove(const Point& point)
{
    // The qualified call runs the base step itself, so an override of stopMovingAtPoint can call
    // this method without recursing.
    SelectionMarker::stopMovingAtPoint(point);
    m_resizeHandle = kGrabNone;
    m_showGuides = false;
}

void SelectionMarkerPin::addKnobCursorRects(SelectionMarkerTarget& view, std::initializer_list<int> handles) const
{
    const double k = 1 / transformationScale();
    for (int h : handles) {
        const Rect visible = visibleCursorRect(view, adjustRectToView(grabHandleRect(h, k)));
        // A handle scrolled out of view leaves an empty rectangle, which is not registered.
        if (!visible.isEmpty())
            view.addCursorRect(visible, appkit::Cursor::Shape::Crosshair);
    }
}
