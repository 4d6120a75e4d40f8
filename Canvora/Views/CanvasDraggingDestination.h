#pragma once
// An object that takes over file and photo drags over the canvas (the collage editor's preview and
// its photo browser, which highlight the cell under the pointer themselves). Each call is optional
// on its own: one the destination does not answer runs the canvas's own handling, so a destination
// answering only performDragOperation still sees the canvas show its drop zones while the drag
// hovers.
#include "CGImageView.h"

#include <optional>

class CanvasDraggingDestination {
public:
    using DraggingInfo = CGImageView::DraggingInfo;

    virtual ~CanvasDraggingDestination() = default;

    virtual std::optional<bool> wantsPeriodicDraggingUpdates(CGImageView&) { return {}; }
    // The drag operation offered (CGImageView::DragOperation bits).
    virtual std::optional<unsigned> draggingEntered(CGImageView&, const DraggingInfo&) { return {}; }
    virtual std::optional<unsigned> draggingUpdated(CGImageView&, const DraggingInfo&) { return {}; }
    // False: not implemented.
    virtual bool draggingExited(CGImageView&) { return false; }
    // Whether the drop was taken.
    virtual std::optional<bool> performDragOperation(CGImageView&, const DraggingInfo&) { return {}; }
};
