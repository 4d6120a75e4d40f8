#pragma once
// What the canvas asks of a layer or mask it selects: the object makes its own marker, reads its
// geometry back after every change the canvas reports, and is told when a drag starts and ends.
// The canvas never picks an object whose selectionFrame is empty by a click.
#include "IFCanvasView.h"
#include "SelectionMarker.h"
#include "foundation/Geometry.h"

#include <memory>

class CanvasSelectionObject {
public:
    virtual ~CanvasSelectionObject() = default;
    virtual SelectionMarker* selectionMarker() const = 0;
    // Takes ownership of the marker and gives up the one held before.
    virtual void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) = 0;
    // The object's marker, made on the first request; none when the view offers no marker.
    virtual SelectionMarker* selectionMarkerWithView(IFCanvasView& view) = 0;
    // Reads the marker's geometry back; a null marker stands for "no marker".
    virtual void selectionMarkerChanged(SelectionMarker* marker) = 0;
    virtual foundation::Rect selectionFrame() const = 0;
    // Image coordinates.
    virtual bool containsPoint(const foundation::Point& point) const = 0;
    virtual void selectionWillStartLiveUpdate() = 0;
    virtual void selectionDidEndLiveUpdate() = 0;
};
