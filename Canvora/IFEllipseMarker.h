#pragma once
// What a circular shape mask sets up on, and reads back from, the focus-ellipse marker (the canvas
// makes it for SelectionMarkerKind::Defocus). The centre is layer-relative; the angle turns the
// ellipse clockwise on screen, in degrees; the radii are the ellipse's before its turn and the
// feather the width of the ring beyond them.
#include "IFPinnedMarker.h"
#include "foundation/Geometry.h"

class IFEllipseMarker : public virtual IFPinnedMarker {
public:
    virtual foundation::Point center() const = 0;
    // Also ends select mode.
    virtual void setCenter(const foundation::Point& center) = 0;
    virtual double angle() const = 0;
    virtual foundation::Size focusRadii() const = 0;
    // The mean of the ring's two widths.
    virtual double feather() const = 0;
};
