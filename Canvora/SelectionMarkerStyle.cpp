/*
 * Fills the area around a selection and strokes its frame, with colours and dashing read from the
 * marker at each call.
 */
#include "SelectionMarkerStyle.h"

#include "SelectionMarker.h"
#include "gfx/Context.h"

gfx::Color SelectionMarkerStyle::deviceColor(double r, double g, double b, double a)
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a});
}

void SelectionMarkerStyle::drawOverlay(gfx::Context& context, const SelectionMarker& marker, const foundation::Rect& outer,
                                       const foundation::Rect& hole)
{
    context.beginPath();
    context.addRect(outer);
    context.addRect(hole);
    context.setFillColor(marker.fillColor());
    // Points inside both rectangles count twice and stay unfilled, provided the hole lies within
    // the outer one.
    context.eoFillPath();
}

void SelectionMarkerStyle::drawFrame(gfx::Context& context, const SelectionMarker& marker, const foundation::Rect& rect)
{
    context.saveGState();
    context.setStrokeColor(marker.strokeColor());
    context.setLineWidth(1);
    if (marker.selectionFrameDashed())
        context.setLineDash(0, {5, 4});
    // Stroked half a point in, the line covers exactly the outermost point.
    context.strokeRect(rect.insetBy(0.5, 0.5));
    context.restoreGState();
}
