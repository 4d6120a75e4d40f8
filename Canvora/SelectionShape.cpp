/*
 * Rubber-bands a rectangle from a press to its release, then switches from selecting to moving,
 * which leaves later drags to SelectionCrop. The stored rectangle includes the origin translation,
 * so the tracking steps write it directly, while the public accessors convert on the way in and
 * out.
 */
#include "SelectionShape.h"

#include "gfx/Context.h"

using foundation::Point;
using foundation::Rect;

std::unique_ptr<SelectionShape> SelectionShape::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionShape>(new SelectionShape(view));
}

SelectionShape::SelectionShape(SelectionMarkerTarget* view) : SelectionCrop(view)
{
    setCanMove(false);
    setCanSelect(true);
    setBindHorizontalResize(false);
    setBindVerticalResize(false);
    setDarkOverlay(false);
}

Rect SelectionShape::selectedRect() const
{
    return translateOriginOut().apply(SelectionCrop::selectedRect());
}

void SelectionShape::setSelectedRect(const Rect& rect)
{
    m_selectedRect = translateOriginIn().apply(rect);
}

bool SelectionShape::mouseDownInHandle(const appkit::InputEvent& event)
{
    SelectionCrop::mouseDownInHandle(event);
    return true;
}

void SelectionShape::drawSelectionMarker(gfx::Context& context)
{
    if (selectionHasFocus())
        SelectionCrop::drawSelectionMarker(context);
}

void SelectionShape::startSelectingAtPoint(const Point& point)
{
    setTrackingMode(trackingModeSelecting);
    m_startPoint = point;
    pushCursor(appkit::Cursor::Shape::Crosshair);
}

void SelectionShape::continueSelectingAtPoint(const Point& point)
{
    // Built anew from the fixed press point each time, so rounding never accumulates over a drag.
    m_selectedRect = rectFromPoints(m_startPoint, point).integral();
}

void SelectionShape::stopSelectingAtPoint(const Point& point)
{
    m_selectedRect = rectFromPoints(m_startPoint, point).integral();
    setTrackingMode(trackingModeNone);
    // Balances the push made at the start of the band.
    popCursor();
    setCanSelect(false);
    setCanMove(true);
}
