#pragma once
// The canvas view as the objects it selects see it (SelectionObject::selectionMarkerWithView): it
// makes the markers through which its selected object is edited, each with the canvas as its
// target view, and tells the scale at which it shows the image.
#include "SelectionMarker.h"

#include <memory>

class IFCanvasView {
public:
    virtual ~IFCanvasView() = default;
    // A new marker of the kind whose target is this view; the caller owns it. None when the view
    // offers no marker of that kind.
    virtual std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) = 0;
    // The resolution at which the canvas shows the image relative to full size (1.0 after a
    // content-size change).
    virtual double contentScale() const = 0;
};
