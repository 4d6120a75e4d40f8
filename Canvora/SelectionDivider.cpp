/*
 * Drags a collage divider along one axis and draws it. The line is held as two unit points within
 * the outer bounds plus midLine, an image coordinate set from outside. A press in the band sets
 * the centre handle, continueMovingAtPoint then writes the new offset into both unit points, and
 * snapSelectionMoveToGuides may adjust it at release. The band and the drawn line take their
 * crosswise place from midLine, so they stay put until setMidLine is called. Direction 0 is
 * vertical and works on x; other values work on y.
 */
#include "SelectionDivider.h"

#include "SelectionMarkerStyle.h"
#include "gfx/Context.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

std::unique_ptr<SelectionDivider> SelectionDivider::cropMarkerForView(SelectionMarkerTarget* view)
{
    // The constructor is protected, so std::make_unique could not call it; this static member can.
    return std::unique_ptr<SelectionDivider>(new SelectionDivider(view));
}

SelectionDivider::SelectionDivider(SelectionMarkerTarget* view) : SelectionMarker(view)
{
    setCanMove(true);
    setCanSelect(false);
    setCanResize(false);
    setHideHUDOnMouseUp(true);
    setContinuous(true);
    setStrokeColor(SelectionMarkerStyle::highlightColor());
    setFillColor(SelectionMarkerStyle::deviceColor(1, 1, 1, 1));
    setSelectedRect(Rect(0, 0, 1, 1));
}

// Reads one end only, relying on both ends sharing the crosswise value, as setUnitOffset leaves
// them.
double SelectionDivider::unitOffset() const { return vertical() ? m_startPoint.x : m_endPoint.y; }

void SelectionDivider::setUnitOffset(double u)
{
    if (vertical()) {
        m_startPoint.x = u;
        m_endPoint.x = u;
    } else {
        m_startPoint.y = u;
        m_endPoint.y = u;
    }
}

Rect SelectionDivider::grabHandleRect(int, const Rect&, float scale) const
{
    // A vertical line at midLine 300 with a scale of 0.5 gives k = 3.5, so the band runs from x
    // 296.5 to 303.5. The start must not lie past the end, or the length along the line comes out
    // negative.
    const double k = 7.0 * scale;
    const Rect ob = outerBoundsRect();
    if (vertical())
        return Rect(m_midLine - k, ob.origin.y + m_startPoint.y * ob.size.height, 2 * k,
                    (m_endPoint.y - m_startPoint.y) * ob.size.height);
    return Rect(ob.origin.x + m_startPoint.x * ob.size.width, m_midLine - k,
                (m_endPoint.x - m_startPoint.x) * ob.size.width, 2 * k);
}

Rect SelectionDivider::band() const
{
    return grabHandleRect(kGrabCenter, Rect(), float(ctmInScale().apply(Size(1, 1)).width));
}

bool SelectionDivider::pointInGrabHandle(const Point& point)
{
    if (!band().contains(point))
        return false;
    m_resizeHandle = kGrabCenter;
    return true;
}

bool SelectionDivider::pointInGrabHandle(const Point& point, int mode)
{
    if (mode != trackingModeMoving)
        return false;
    // The handle is set before the band is tested, so in moving mode it becomes the centre handle
    // even when the answer is false.
    m_resizeHandle = kGrabCenter;
    return band().contains(point);
}

bool SelectionDivider::selectionContainsPoint(const Point&) const
{
    // A move starts in the band only.
    return false;
}

bool SelectionDivider::mouseDownInHandle(const appkit::InputEvent& event)
{
    m_lastLocation = locationOfEvent(event);
    if (canMove())
        pointInGrabHandle(m_lastLocation);
    return false;
}

bool SelectionDivider::selectionMatchesModifierFlags(quint64 flags) const
{
    // The mask drops the other modifiers, so pressing Shift to round a drag does not count as a
    // mismatch.
    return (flags & appkit::kOptionKeyMask) == (selectionModifierFlags() & appkit::kOptionKeyMask);
}

// Kept for continueMovingAtPoint, which gets no event: Shift pressed during a drag takes effect at
// the next move.
void SelectionDivider::flagsChanged(const appkit::InputEvent& event) { m_modifierFlags = event.modifierFlags; }

void SelectionDivider::continueMovingAtPoint(const Point& p)
{
    if (m_resizeHandle != kGrabCenter)
        return;
    const Rect ob = outerBoundsRect();
    // With bounds starting at x 20 and 400 wide, p.x = 153 gives 0.3325, which Shift rounds to
    // 0.33. The clamp comes last, so a pointer beyond the bounds leaves the line on their edge.
    double u = vertical() ? (p.x - ob.origin.x) / ob.size.width : (p.y - ob.origin.y) / ob.size.height;
    if (m_modifierFlags & appkit::kShiftKeyMask)
        u = std::round(u * 100) / 100;
    setUnitOffset(std::clamp(u, 0.0, 1.0));
    m_lastLocation = p;
}

void SelectionDivider::snapMoveToGuides()
{
    // Cleared before the early return, so guides of an earlier move do not linger when there are
    // none now.
    m_guideArray.clear();
    const auto& guides = selectionGuides();
    if (!guides)
        return;
    const Rect ob = outerBoundsRect();
    const double u = unitOffset();
    // The line and its mirror position can find the same guide, which is then listed once. A null
    // result means no guide was found and is dropped.
    auto add = [this](std::shared_ptr<const IFGuide> guide) {
        if (guide && std::find(m_guideArray.begin(), m_guideArray.end(), guide) == m_guideArray.end())
            m_guideArray.push_back(std::move(guide));
    };
    if (vertical()) {
        add(guides->nearestVerticalGuideToPosition(u * ob.size.width));
        // A line placed symmetric to another shows that one too.
        if (u != 0.5)
            add(guides->nearestVerticalGuideToPosition((1 - u) * ob.size.width));
    } else {
        add(guides->nearestHorizontalGuideToPosition(u * ob.size.height));
    }
}

void SelectionDivider::snapSelectionMoveToGuides()
{
    const auto& guides = selectionGuides();
    if (!guides)
        return;
    const Rect ob = outerBoundsRect();
    const double u = unitOffset();
    if (vertical()) {
        // Guide positions count from the edge of the bounds, so no origin is subtracted: one at
        // 100 in a width of 400 gives 0.25. Without a guide the line stays where the drag left it.
        if (const auto guide = guides->nearestVerticalGuideToPosition(u * ob.size.width))
            setUnitOffset(guide->positionX() / ob.size.width);
    } else if (const auto guide = guides->nearestHorizontalGuideToPosition(u * ob.size.height)) {
        setUnitOffset(guide->positionY() / ob.size.height);
    }
}

void SelectionDivider::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    const Rect visible = visibleCursorRect(view, adjustRectToView(band()));
    if (!visible.isEmpty())
        view.addCursorRect(visible, vertical() ? appkit::Cursor::Shape::ResizeLeftRight : appkit::Cursor::Shape::ResizeUpDown);
}

QString SelectionDivider::positionText() const
{
    const double u = unitOffset();
    // A horizontal line is measured from the top edge, as the preset file measures y.
    return vertical() ? QString::asprintf("X: %0.2f%%", u * 100) : QString::asprintf("Y: %0.2f%%", (1 - u) * 100);
}

void SelectionDivider::drawSelectionMarker(gfx::Context& context)
{
    context.saveGState();
    const Point t = flooredTranslation();
    context.translateCTM(t.x, t.y);
    if (selectionHasFocus()) {
        const Rect ob = outerBoundsRect();
        // The points are scaled by hand rather than through the context, so the line width of 2
        // does not grow with the zoom.
        const double s = transformationScale();
        Point from, to;
        if (vertical()) {
            from = Point(m_midLine, ob.origin.y + m_startPoint.y * ob.size.height);
            to = Point(m_midLine, ob.origin.y + m_endPoint.y * ob.size.height);
        } else {
            from = Point(ob.origin.x + m_startPoint.x * ob.size.width, m_midLine);
            to = Point(ob.origin.x + m_endPoint.x * ob.size.width, m_midLine);
        }
        context.saveGState();
        context.setStrokeColor(strokeColor());
        context.setLineWidth(2);
        context.strokeLineSegments({Point(from.x * s, from.y * s), Point(to.x * s, to.y * s)});
        context.restoreGState();
        drawGuides(context);
        if (trackingMode() == trackingModeMoving) {
            const Point m = mouseLocationInDrawingSpace();
            // The label reads the unit offset, so it follows the drag at once even while the line
            // is still drawn at midLine.
            drawText(context, positionText(), Point(m.x + 10, m.y - 30));
        }
    }
    context.restoreGState();
}
