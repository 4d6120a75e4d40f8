#pragma once
// What the photo of a floating collage cell reads back from the marker that moves, resizes and
// rotates the cell (the canvas makes it for SelectionMarkerKind::LayoutCell) besides the selected
// rectangle of every marker. The flags, maximum size, aspect ratio, angle, bounds and guides are set
// through SelectionMarker; the marker never calls the photo.
#include "foundation/Geometry.h"

class IFLayoutCellMarker {
public:
    virtual ~IFLayoutCellMarker() = default;
    // Degrees, clockwise on screen.
    virtual double angle() const = 0;
    // The rotation centre, image coordinates.
    virtual foundation::Point center() const = 0;
};
