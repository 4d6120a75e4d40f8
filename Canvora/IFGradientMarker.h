#pragma once
// What a gradient mask sets up on, and reads back from, the gradient line marker (the canvas makes
// it for SelectionMarkerKind::Gradient). Points are layer-relative: the marker adds its origin
// translation to what it is given and takes it off what it answers.
#include "IFPinnedMarker.h"
#include "foundation/Geometry.h"

class IFGradientMarker : public virtual IFPinnedMarker {
public:
    // The opaque and the transparent end of the ramp.
    virtual foundation::Point startPoint() const = 0;
    virtual foundation::Point endPoint() const = 0;
    // Once both ends are set the marker leaves select mode.
    virtual void setStartPoint(const foundation::Point& point) = 0;
    virtual void setEndPoint(const foundation::Point& point) = 0;
    virtual void swapEndPoints() = 0;
};
