#pragma once
// Stand-ins for the canvas, its markers and a layer's owner, recording what the model objects
// ask of them.
#include "IFCanvasView.h"
#include "IFLayer.h"
#include "IFLayerDelegate.h"
#include "SelectionMarker.h"

#include <QStringList>

#include <vector>

namespace canvoratest {

struct FakeMarker : SelectionMarker {
    SelectionMarkerKind kind = SelectionMarkerKind::Image;
    foundation::Rect selected;
    foundation::Rect outerBounds;
    foundation::Size contentSize;
    std::shared_ptr<IFSelectionGuides> guides;

    void setSelectedRect(const foundation::Rect& rect) override { selected = rect.integral(); }
    foundation::Rect selectedRect() const override { return selected; }
    void setOuterBoundsRect(const foundation::Rect& rect) override { outerBounds = rect.integral(); }
    void setContentSize(const foundation::Size& size) override { contentSize = size; }
    void setSelectionGuides(std::shared_ptr<IFSelectionGuides> g) override { guides = std::move(g); }
};

struct FakeCanvasView : IFCanvasView {
    std::vector<SelectionMarkerKind> made;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        made.push_back(kind);
        auto marker = std::make_unique<FakeMarker>();
        marker->kind = kind;
        return marker;
    }
    double contentScale() const override { return 1.0; }
};

// Records every callback; `answers` false makes it a delegate that answers nothing.
struct RecordingLayerDelegate : IFLayerDelegate {
    bool answers = true;
    QStringList calls;
    std::optional<QImage> thumbnail;

    bool layerDidChange(IFLayer&) override { return record("layerDidChange"); }
    bool layerWillStartLiveUpdate(IFLayer&) override { return record("layerWillStartLiveUpdate"); }
    bool layerDidEndLiveUpdate(IFLayer&) override { return record("layerDidEndLiveUpdate"); }
    std::optional<QImage> thumbnailForIFLayer(IFLayer&) override
    {
        record("thumbnailForIFLayer");
        return answers ? thumbnail : std::nullopt;
    }

private:
    bool record(const char* call)
    {
        if (answers)
            calls << QString::fromLatin1(call);
        return answers;
    }
};

}  // namespace canvoratest
