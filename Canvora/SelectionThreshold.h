#pragma once
// The dial of the luminance and colour masks: a centre with a threshold knob on a horizontal track
// to its right and an opacity ring around it. The knob's distance from the centre along the track
// (10 to 200 view points) gives the threshold, 0 to 1; dragging on the ring sets the opacity to the
// pointer's bearing from the centre as a fraction of a full turn. The centre knob moves the dial;
// for the colour mask the centre is also the point whose colour is picked.
//
// The dial keeps its size in view points at every zoom. The threshold is its state: the knob's
// distance in image units is worked out from it at the current zoom, so zooming never changes the
// value the masks read back.
#include "IFThresholdMarker.h"
#include "SelectionMarkerPin.h"

#include <memory>

class SelectionThreshold : public SelectionMarkerPin, public IFThresholdMarker {
public:
    // The knob's track, from the centre, in view points.
    static constexpr double kTrackStart = 10;
    static constexpr double kTrackEnd = 200;
    // The ring's outer radius, view points: the outer place while the knob is in the first quarter
    // of its track, so that the two never overlap.
    static constexpr double kInnerRingRadius = 45;
    static constexpr double kOuterRingRadius = 85;
    static constexpr double kRingWidth = 12;

    static std::unique_ptr<SelectionThreshold> cropMarkerForView(SelectionMarkerTarget* view);

    // 0 to 1; starts at 0 (the knob at the start of its track).
    double threshold() const override { return m_threshold; }
    // Kept within 0 and 1.
    void setThreshold(double threshold) override;
    double opacity() const override { return m_opacity; }
    void setOpacity(double opacity) override { m_opacity = opacity; }
    // Layer-relative; setting it also ends select mode.
    foundation::Point center() const override;
    void setCenter(const foundation::Point& center) override;
    bool showOverlay() const { return m_showOverlay; }
    // The ring's current outer radius in view points.
    double opacityRadius() const { return m_opacityRadius; }
    // The knob's distance from the centre in image units at the current zoom.
    double thresholdDistance() const;

    // The bearing of a point from the centre in radians, 0 to 2π, from whole-unit differences.
    double angleForPoint(const foundation::Point& point) const;

    foundation::Point grabHandlePoint(int handle) const override;
    // Half a side of 7 view points, taken in single precision.
    foundation::Rect grabHandleRect(int handle, double k) const override;
    // Every press is the dial's while it is the canvas's marker.
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    void mouseDown(const appkit::InputEvent& event) override;
    // The threshold knob, then the ring.
    bool pointInGrabHandle(const foundation::Point& point) override;
    bool pointInGrabHandle(const foundation::Point& point, int trackingMode) override;
    bool keyDown(const appkit::InputEvent& event) override;
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    void drawSelectionMarker(gfx::Context& context) override;
    // The value being dragged: "Threshold: …%" or "Opacity: …%"; empty otherwise.
    QString metricsText() const override;

    using SelectionMarkerPin::grabHandleRect;

protected:
    explicit SelectionThreshold(SelectionMarkerTarget* view);

    void continueMovingAtPoint(const foundation::Point& point) override;
    void stopMovingAtPoint(const foundation::Point& point) override;
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;

private:
    double viewPoint() const { return 1 / transformationScale(); }

    foundation::Point m_center;  // origin translation included
    double m_threshold = 0;
    double m_opacity = 1.0;
    double m_opacityRadius = kInnerRingRadius;
    bool m_showOverlay = false;
};
