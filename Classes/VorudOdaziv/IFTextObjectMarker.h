#pragma once
// What a text object sets and reads on the on-canvas marker it made for itself (a rotating
// rectangle marker). The canvas subsystem supplies the marker; the object owns it.
#include "IFSelectionGuides.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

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
    // The marker's turn as the user left it.
    virtual double angle() const { return 0; }
    virtual void setCanResize(bool) {}
    virtual void setCanMove(bool) {}
    virtual void setCanRotate(bool) {}
    // Keeps the selection inside the canvas content.
    virtual void setKeepSelectionInCanvas(bool) {}
    virtual void setSelectionFrameDashed(bool) {}
    // Size and origin read-outs and the anchor line.
    virtual void setShowMetrics(bool) {}
    virtual void setStrokeColor(const gfx::Color&) {}
    virtual void setContentSize(const foundation::Size&) {}
    // Handle codes: 0 none, 1…8 around the box from the lower left, 14 the centre.
    virtual void setAnchorHandle(int) {}
    virtual void setAnchorPosition(int) {}
    virtual void setSelectionGuides(const IFSelectionGuides&) {}
};
