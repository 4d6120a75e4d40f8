#include "SelectionMarkerRect.h"

#include "gfx/Context.h"

#include <numbers>

using foundation::Point;
using foundation::Rect;

std::unique_ptr<SelectionMarkerRect> SelectionMarkerRect::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionMarkerRect>(new SelectionMarkerRect(view));
}

void SelectionMarkerRect::rotateAbout(gfx::Context& context, const Point& centre) const
{
    if (m_angle == 0)
        return;
    context.translateCTM(centre.x, centre.y);
    context.rotateCTM(-m_angle * std::numbers::pi / 180.0);
    context.translateCTM(-centre.x, -centre.y);
}

void SelectionMarkerRect::drawSelection(gfx::Context& context)
{
    if (m_angle == 0) {
        drawCropMarker(context);
        return;
    }
    if (m_selectedRect.isEmpty() || !drawSelectionFrame())
        return;
    const Rect scaled = scaledRect(m_selectedRect);
    context.saveGState();
    rotateAbout(context, scaled.center());
    if (selectionFrameDashed())
        context.setLineDash(0, {5, 4});
    context.setLineWidth(1);
    context.setStrokeColor(strokeColor());
    context.strokeRect(scaled.insetBy(0.5, 0.5));
    context.restoreGState();
}
