#pragma once
// What a text object sets and reads on the on-canvas marker it made for itself (a rotating
// rectangle marker). The canvas subsystem supplies the marker; the object owns it.
#include "foundation/Geometry.h"

class IFTextObjectMarker {
public:
    // Tracking modes shared by all markers.
    enum TrackingMode : int { trackingModeNone = 0, trackingModeSelecting = 1, trackingModeMoving = 2, trackingModeResizing = 3 };

    virtual ~IFTextObjectMarker() = default;
    virtual int trackingMode() const = 0;
    virtual void setTrackingMode(int mode) = 0;
    // Whether a drag outside the selection draws out a new one.
    virtual void setCanSelect(bool on) = 0;
    virtual void setSelectedRect(const foundation::Rect& rect) = 0;
    virtual foundation::Rect selectedRect() const = 0;
    virtual void setDrawSelectionFrame(bool on) = 0;
    // Made integral by the marker; an empty rectangle means no bounds.
    virtual void setOuterBoundsRect(const foundation::Rect& rect) = 0;
    virtual void setAngle(double degrees) = 0;
};
