#pragma once
// The look the markers share: their colours (given in the device RGB space), the dimming around a
// selection and the selection's frame, drawn in a marker's own colours.
#include "foundation/Geometry.h"
#include "gfx/Color.h"

namespace gfx {
class Context;
}
class SelectionMarker;

class SelectionMarkerStyle {
public:
    static gfx::Color deviceColor(double r, double g, double b, double a);
    // The highlight blue that strokes the rotate family and the border, image, crop, shape and
    // collage markers.
    static gfx::Color highlightColor() { return deviceColor(0.255, 0.549, 0.898, 1.0); }
    // Fills `outer` less `hole` (even-odd) with the marker's fill colour.
    static void drawOverlay(gfx::Context& context, const SelectionMarker& marker, const foundation::Rect& outer,
                            const foundation::Rect& hole);
    // Frames a drawing-space rectangle one point wide inside its edge in the marker's stroke colour,
    // dashed 5 on 4 off when the marker's frame is dashed.
    static void drawFrame(gfx::Context& context, const SelectionMarker& marker, const foundation::Rect& rect);
};
