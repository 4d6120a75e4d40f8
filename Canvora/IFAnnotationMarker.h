#pragma once
// What a text annotation sets on its callout marker and reads back from it, besides what every
// rectangle marker carries (the box as the selected rectangle, the flags, bounds and guides).
//
// The callout marker is a SelectionMarkerRect that also implements this interface; a canvas makes
// it for SelectionMarkerKind::Annotate. The annotation sets the tip and the bend when it places
// itself and when it makes the marker, offers the bend handle for a curved arrow only, and after
// every change the canvas reports reads the tip, the bend and the bend flag back. The marker never
// calls the annotation. Points are in image coordinates (y up).
#include "foundation/Geometry.h"

class IFAnnotationMarker {
public:
    virtual ~IFAnnotationMarker() = default;

    // The arrow's tip; the user drags it by its own handle.
    virtual foundation::Point endPt() const = 0;
    virtual void setEndPt(const foundation::Point& point) = 0;
    // The bend of a curved arrow; the marker keeps a default bend of its own until the user drags
    // the bend handle.
    virtual foundation::Point controlPt() const = 0;
    virtual void setControlPt(const foundation::Point& point) = 0;
    // The user has placed the bend: the marker sets it when the bend handle is dragged.
    virtual bool controlPtDefined() const = 0;
    virtual void setControlPtDefined(bool on) = 0;
    // Offer the bend handle, and draw the guide lines start → bend → tip.
    virtual void setHasControlPt(bool on) = 0;
    virtual void setShowControlPtGuides(bool on) = 0;
};
