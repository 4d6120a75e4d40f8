#pragma once
// What the photo of a floating collage cell sets up on, and reads back from, the marker that moves,
// resizes and rotates the cell (the canvas makes it for SelectionMarkerKind::LayoutCell). The
// selection rectangle, bounds and guides are those of SelectionMarker; the marker never calls the
// photo.
#include "foundation/Geometry.h"

class IFLayoutCellMarker {
public:
    virtual ~IFLayoutCellMarker() = default;
    virtual void setCanMove(bool on) = 0;
    virtual void setCanResize(bool on) = 0;
    // Degrees, clockwise on screen.
    virtual void setAngle(double degrees) = 0;
    virtual double angle() const = 0;
    virtual void setKeepAspectRatio(bool on) = 0;
    // Width / height.
    virtual void setAspectRatio(double ratio) = 0;
    // Caps width and height while resizing; zero means no limit.
    virtual void setMaximumSize(const foundation::Size& size) = 0;
    // The rotation centre, image coordinates.
    virtual foundation::Point center() const = 0;
};
