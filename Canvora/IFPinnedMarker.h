#pragma once
// A marker with a pin on the canvas (gradient line, shape rectangle, focus ellipse, threshold
// dial): clicking the pin selects the object the marker edits. The marker keeps that object
// without owning it and never calls it; the canvas does.
class SelectionObject;

class IFPinnedMarker {
public:
    virtual ~IFPinnedMarker() = default;
    virtual void setSelectionObject(SelectionObject* object) = 0;
};
