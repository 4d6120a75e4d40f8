/*
 * Lets mask code run without real canvas markers. A mask asks MaskCanvasView for a marker and gets
 * a fake that joins FakeMarker with the interface for that kind, so a cast from the base marker
 * finds it. Values then pass through plain public fields: a test reads what the mask stored there,
 * or fills them for the mask to read back. LayerStandIn plays the other side, answering the mask's
 * questions about the layer it sits on.
 */
#pragma once
// Stand-ins for the markers of the mask kinds, keeping what a mask sets and answering what a test
// gives them, and a canvas that makes them by kind.
#include "CanvoraTestSupport.h"
#include "IFEllipseMarker.h"
#include "IFGradientMarker.h"
#include "IFPaintMarker.h"
#include "IFThresholdMarker.h"

#include <optional>

namespace canvoratest {

// The object a pinned marker was given.
struct PinnedObject {
    // Stays null until a mask pins itself; the marker does not own the object.
    SelectionObject* object = nullptr;
};

struct FakeGradientMarker : FakeMarker, PinnedObject, IFGradientMarker {
    // Optional, so that a test can tell a point never set from one set to the default value; the
    // getters answer the default point in both cases.
    std::optional<foundation::Point> start, end;
    foundation::Point startPoint() const override { return start.value_or(foundation::Point()); }
    foundation::Point endPoint() const override { return end.value_or(foundation::Point()); }
    void setStartPoint(const foundation::Point& p) override { start = p; }
    void setEndPoint(const foundation::Point& p) override { end = p; }
    // Swaps the optionals themselves, so when just one end was set, the unset state changes sides
    // too.
    void swapEndPoints() override { std::swap(start, end); }
    void setSelectionObject(SelectionObject* o) override { object = o; }
};

struct FakeShapeMarker : FakeMarker, PinnedObject, IFPinnedMarker {
    void setSelectionObject(SelectionObject* o) override { object = o; }
};

struct FakeEllipseMarker : FakeMarker, PinnedObject, IFEllipseMarker {
    std::optional<foundation::Point> centre;
    // Angle, radii and feather have getters but no setters here: the test writes the fields as if
    // the user had dragged the knobs.
    double turn = 0;
    foundation::Size radii;
    double ring = 0;
    foundation::Point center() const override { return centre.value_or(foundation::Point()); }
    void setCenter(const foundation::Point& c) override { centre = c; }
    double angle() const override { return turn; }
    foundation::Size focusRadii() const override { return radii; }
    double feather() const override { return ring; }
    void setSelectionObject(SelectionObject* o) override { object = o; }
};

struct FakeThresholdMarker : FakeMarker, PinnedObject, IFThresholdMarker {
    std::optional<double> dialThreshold;
    // Opacity starts at 1 and cannot show whether it was ever set, unlike the optional threshold.
    double dialOpacity = 1;
    std::optional<foundation::Point> centre;
    double threshold() const override { return dialThreshold.value_or(0); }
    void setThreshold(double t) override { dialThreshold = t; }
    double opacity() const override { return dialOpacity; }
    void setOpacity(double o) override { dialOpacity = o; }
    foundation::Point center() const override { return centre.value_or(foundation::Point()); }
    void setCenter(const foundation::Point& c) override { centre = c; }
    void setSelectionObject(SelectionObject* o) override { object = o; }
};

struct FakePaintMarker : FakeMarker, IFPaintMarker {
    ci::Image full;
    ci::Image display;
    double displayScale = 1;
    ci::Image maskImage() const override { return full; }
    ci::Image maskImageAtScale(double scale) const override
    {
        // Scales are compared in whole percents, so 0.504 matches a displayScale of 0.5 (both 50)
        // while 0.51 does not. A scale that doesn't match gets an empty image.
        return std::lround(scale * 100) == std::lround(displayScale * 100) ? display : ci::Image();
    }
};

// Makes the fake of each mask marker kind, remembering the kinds asked for.
struct MaskCanvasView : IFCanvasView {
    std::vector<SelectionMarkerKind> made;
    double scale = 1.0;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        // Recorded before the switch, so kinds without a fake of their own are listed too.
        made.push_back(kind);
        std::unique_ptr<FakeMarker> marker;
        switch (kind) {
        case SelectionMarkerKind::Gradient: marker = std::make_unique<FakeGradientMarker>(); break;
        case SelectionMarkerKind::Shape: marker = std::make_unique<FakeShapeMarker>(); break;
        // Defocus is the kind that brings the ellipse marker; Shape brings the merely pinned one.
        case SelectionMarkerKind::Defocus: marker = std::make_unique<FakeEllipseMarker>(); break;
        case SelectionMarkerKind::Threshold: marker = std::make_unique<FakeThresholdMarker>(); break;
        case SelectionMarkerKind::Paint: marker = std::make_unique<FakePaintMarker>(); break;
        // Any other kind gets the bare FakeMarker, without the interfaces added above.
        default: marker = std::make_unique<FakeMarker>(); break;
        }
        marker->kind = kind;
        return marker;
    }
    double contentScale() const override { return scale; }
};

// A mask delegate standing for a stack over a layer: it records announcements and answers the
// layer's translation, frame and picture.
struct LayerStandIn : RecordingMaskDelegate {
    foundation::Point translation;
    foundation::Rect frame;
    foundation::Rect visibleFrame;
    std::optional<ci::Image> picture;
    // Translation and both frames are always answered, with default values if the test sets none;
    // only the picture can be missing.
    std::optional<foundation::Point> translatedOriginForMask() const override { return translation; }
    std::optional<foundation::Rect> frameForMask() const override { return frame; }
    std::optional<foundation::Rect> visibleFrameForMask() const override { return visibleFrame; }
    std::optional<ci::Image> imageForMask() const override { return picture; }
};

}  // namespace canvoratest
