#pragma once
// What the canvas asks of the object it selects. When the canvas makes an object its selection it
// asks for the object's marker (again at every later selection of the same object); while the user
// drags the marker it reports each change and once more on mouse-up, and it brackets the drag with
// the live-update calls.
#include "foundation/Geometry.h"

class IFSelectionCanvas;
class IFTextObjectMarker;

class SelectionObject {
public:
    virtual ~SelectionObject() = default;
    virtual IFTextObjectMarker* selectionMarker() const = 0;
    virtual IFTextObjectMarker* selectionMarkerWithView(IFSelectionCanvas& view) = 0;
    virtual void selectionMarkerChanged(IFTextObjectMarker& marker) = 0;
    virtual foundation::Rect selectionFrame() = 0;
    virtual bool containsPoint(const foundation::Point& point) = 0;
    virtual void selectionWillStartLiveUpdate() = 0;
    virtual void selectionDidEndLiveUpdate() = 0;
    // Sent to the previous selection when the canvas selects another object; optional.
    virtual void selectionWillUnselect() {}
    // Moves the object by a displacement; optional.
    virtual void setRelativePosition(const foundation::Point&) {}
};
