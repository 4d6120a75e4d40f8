#pragma once
// What a text annotation sets up on, and reads back from, the marker that edits its callout
// (SelectionMarkerAnnotate, made by its cropMarkerForView): the text box is the marker's selected
// rectangle (SelectionMarker::setSelectedRect / selectedRect), the arrow's tip and the bend of a
// curved arrow are points of their own, all in image coordinates. The marker never calls the
// annotation; the annotation reads these back in selectionMarkerChanged.
//
// Set-up: the box and its parent's frame as outer bounds; for an annotation without a box yet the
// selecting tracking mode (the next press places the tip and an empty box); otherwise the tip,
// and the bend with controlPtDefined when the user once placed it; hasControlPt and
// showControlPtGuides for a curved arrow. Read-back: the box, the tip, the bend and whether the
// user placed it (the bend otherwise follows its default place beside the box).
#include "foundation/Geometry.h"

class IFCalloutMarker {
public:
    virtual ~IFCalloutMarker() = default;

    // The arrow's tip.
    virtual void setEndPt(const foundation::Point& point) = 0;
    virtual foundation::Point endPt() const = 0;
    // The bend (curve control point) of a curved arrow.
    virtual void setControlPt(const foundation::Point& point) = 0;
    virtual foundation::Point controlPt() const = 0;
    // The user placed the bend: it stays while the arrow leaves the box at the same point.
    virtual void setControlPtDefined(bool defined) = 0;
    virtual bool controlPtDefined() const = 0;
    // A curved arrow: the bend has a handle.
    virtual void setHasControlPt(bool on) = 0;
    // The dashed guide from the box through the bend to the tip.
    virtual void setShowControlPtGuides(bool on) = 0;
    // Where the arrow leaves the box, worked out from the box and the tip.
    virtual foundation::Point startPt() const = 0;
};
