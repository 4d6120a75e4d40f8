#include "SelectionMarkerBorder.h"

#include "gfx/Context.h"

using foundation::Rect;

std::unique_ptr<SelectionMarkerBorder> SelectionMarkerBorder::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionMarkerBorder>(new SelectionMarkerBorder(view));
}

SelectionMarkerBorder::SelectionMarkerBorder(SelectionMarkerTarget* view)
    : SelectionMarkerRect(view)
{
    setCanMove(false);
    setCanSelect(false);
    setCanRotate(false);
    setStrokeColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.255, 0.549, 0.898, 1.0}));
    setFillColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 1, 1, 0.85}));
}

double SelectionMarkerBorder::leftBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_zeroRect.minX() - selectedRect().minX();
    return selectedRect().minX() - outerBoundsRect().minX();
}

double SelectionMarkerBorder::rightBorder() const
{
    if (!m_zeroRect.isEmpty())
        return selectedRect().maxX() - m_zeroRect.maxX();
    return outerBoundsRect().maxX() - selectedRect().maxX();
}

double SelectionMarkerBorder::topBorder() const
{
    if (!m_zeroRect.isEmpty())
        return selectedRect().maxY() - m_zeroRect.maxY();
    return outerBoundsRect().maxY() - selectedRect().maxY();
}

double SelectionMarkerBorder::bottomBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_zeroRect.minY() - selectedRect().minY();
    return selectedRect().minY() - outerBoundsRect().minY();
}

void SelectionMarkerBorder::drawSelection(gfx::Context& context)
{
    if (selectedRect().isEmpty())
        return;
    const Rect scaled = scaledRect(selectedRect());
    if (darkOverlay()) {
        context.beginPath();
        context.addRect(viewRect().insetBy(5, 5));
        context.addRect(scaled);
        context.setFillColor(fillColor());
        context.eoFillPath();
    }
    const bool idle = trackingMode() == trackingModeNone;
    if (idle && selectionHasFocus() && drawSelectionFrame()) {
        context.saveGState();
        rotateAbout(context, scaled.center());
        context.setLineDash(0, {6, 4});
        context.setLineWidth(1);
        context.setStrokeColor(strokeColor());
        context.strokeRect(scaled.insetBy(0.5, 0.5));
        context.restoreGState();
    }
    if (idle && m_drawBoundsFrame && hasOuterBounds()) {
        context.saveGState();
        context.setLineWidth(3);
        context.setStrokeColor(strokeColor());
        context.strokeRect(scaledRect(outerBoundsRect()).insetBy(0.5, 0.5));
        context.restoreGState();
    }
}
