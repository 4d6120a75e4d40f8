#pragma once
// What the luminance and colour masks set up on, and read back from, the threshold dial (the
// canvas makes it for SelectionMarkerKind::Threshold): the knob's place on its track as a threshold
// 0 to 1, the opacity chosen by the dial's angular drag and the dial's centre (layer-relative).
#include "IFPinnedMarker.h"
#include "foundation/Geometry.h"

class IFThresholdMarker : public virtual IFPinnedMarker {
public:
    virtual double threshold() const = 0;
    virtual void setThreshold(double threshold) = 0;
    virtual double opacity() const = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual foundation::Point center() const = 0;
    // Also ends select mode.
    virtual void setCenter(const foundation::Point& center) = 0;
};
