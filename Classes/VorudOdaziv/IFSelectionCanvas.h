#pragma once
// The canvas view as a selected object sees it: the view makes the rotating rectangle marker with
// which the object is shown, drawn out, moved, resized and turned.
#include <memory>

#include "IFTextObjectMarker.h"

class IFSelectionCanvas {
public:
    virtual ~IFSelectionCanvas() = default;
    // A new rectangle marker for this view, with an empty selected rectangle.
    virtual std::unique_ptr<IFTextObjectMarker> cropMarkerForView() = 0;
};
