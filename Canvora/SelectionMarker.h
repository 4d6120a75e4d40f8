#pragma once
// What layers and masks set up and read back on the on-canvas marker they make for themselves.
// The marker classes of the canvas implement it; a model object owns its marker and the marker
// never calls the model object.
#include "IFSelectionGuides.h"
#include "foundation/Geometry.h"

#include <memory>

// The marker classes a model object can ask its canvas for.
enum class SelectionMarkerKind { Image, Rect, Border, Crop, Shape, Gradient, TiltShift, Defocus, Threshold, Paint };

class SelectionMarker {
public:
    virtual ~SelectionMarker() = default;

    // The selection rectangle in image coordinates (stored made integral).
    virtual void setSelectedRect(const foundation::Rect& rect) = 0;
    virtual foundation::Rect selectedRect() const = 0;
    // The bounds of the selection (made integral); an empty rectangle means no bounds.
    virtual void setOuterBoundsRect(const foundation::Rect& rect) = 0;
    // The canvas content size, used for centring and as bounds when no outer bounds are set.
    virtual void setContentSize(const foundation::Size& size) = 0;
    // The guides to snap to while moving or resizing; shared with the model object that set them.
    virtual void setSelectionGuides(std::shared_ptr<IFSelectionGuides> guides) = 0;

    // Resizing rules of markers that resize; markers that do not ignore them.
    virtual void setKeepAspectRatio(bool on) {}
    // Width over height, kept while resizing when keepAspectRatio is on.
    virtual void setAspectRatio(double ratio) {}
    // The largest selection the marker offers (a picture's own pixel size).
    virtual void setMaximumSize(const foundation::Size& size) {}
    // The turn of the selected object, in degrees.
    virtual void setAngle(double degrees) {}
};
