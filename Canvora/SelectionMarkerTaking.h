#pragma once
// Keeping a marker handed to a selectable object (made by the canvas view, or given from outside)
// only when it is of the class the object works with.
#include "SelectionMarker.h"

#include <memory>

// The marker as the wanted class; a marker of another class is let go and none is answered.
template <class Marker>
std::unique_ptr<Marker> takeMarkerOfKind(std::unique_ptr<SelectionMarker> marker)
{
    if (!dynamic_cast<Marker*>(marker.get()))
        return nullptr;
    return std::unique_ptr<Marker>(static_cast<Marker*>(marker.release()));
}
