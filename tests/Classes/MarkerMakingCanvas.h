#pragma once
// A canvas view that makes the framework's own width and photo markers for the objects that ask it.
#include "IFCanvasView.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerImage.h"

#include <memory>
#include <vector>

namespace markertest {

// Makes width markers (kind Border) and photo markers (kind Image) with `target` as their view,
// recording each kind asked for; other kinds get none. `answer` replaces what it makes: Offers::None
// answers none for every kind, Offers::Swapped a photo marker for a width marker and the reverse.
struct MarkerMakingCanvas : IFCanvasView {
    enum class Offers { Own, None, Swapped };
    SelectionMarkerTarget* target = nullptr;
    Offers answer = Offers::Own;
    std::vector<SelectionMarkerKind> asked;

    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        asked.push_back(kind);
        if (answer == Offers::None)
            return nullptr;
        if (answer == Offers::Swapped)
            kind = kind == SelectionMarkerKind::Border ? SelectionMarkerKind::Image : SelectionMarkerKind::Border;
        if (kind == SelectionMarkerKind::Border)
            return SelectionMarkerBorder::cropMarkerForView(target);
        if (kind == SelectionMarkerKind::Image)
            return SelectionMarkerImage::cropMarkerForView(target);
        return nullptr;
    }
    double contentScale() const override { return 1.0; }
};

}  // namespace markertest
