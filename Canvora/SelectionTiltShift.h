#pragma once
// The band marker of the tilt-shift effects: a centre line through `center` turned by the angle,
// the sharp band's edges (focus lines) at `upperFocusStart` on the side the angle points to and
// `lowerFocusStart` on the other, and farther out the transition lines at `farFocusDistance` and
// `nearFocusDistance`, all in image pixels. The band stays symmetric: every drag keeps both focus
// lines, and both transition lines, at one distance from the centre line, and no drag brings a
// transition line inside its focus line.
//
// The user moves the band by its centre knob, turns it by the rotate knob or by the ends of the
// centre line (where it leaves the tool bounds), and drags the focus and transition lines by their
// knobs or anywhere along them. The model objects set the band up and read it back through these
// values.
#include "SelectionMarkerRotate.h"

#include <memory>

class SelectionTiltShift : public SelectionMarkerRotate {
public:
    static constexpr double kDefaultFocusStart = 150;
    static constexpr double kDefaultTransitionWidth = 100;
    // Half the side of the knob squares, the line hit tolerance and the claim margin beyond the
    // transition lines, in view points.
    static constexpr double kLineHitTolerance = 5;
    static constexpr double kClaimMargin = 7;

    static std::unique_ptr<SelectionTiltShift> cropMarkerForView(SelectionMarkerTarget* view);

    double upperFocusStart() const { return m_upperFocusStart; }
    double lowerFocusStart() const { return m_lowerFocusStart; }
    double farFocusDistance() const { return m_farFocusDistance; }
    double nearFocusDistance() const { return m_nearFocusDistance; }
    double transitionWidth() const { return m_transitionWidth; }
    // Both band edges at the value, both transition lines the transition width beyond them.
    void setUpperFocusStart(double distance);
    // Both transition lines at the upper band edge plus the width.
    void setTransitionWidth(double width);

    // The red mask overlay (the o key) and hiding everything drawn (the m key); clicks still work
    // on a hidden band.
    bool showOverlay() const { return m_showOverlay; }
    void setShowOverlay(bool on) { m_showOverlay = on; }
    bool hideMarker() const { return m_hideMarker; }
    void setHideMarker(bool on) { m_hideMarker = on; }
    const gfx::Color& guideColor() const { return m_guideColor; }

    // The rectangle the band's lines are cut at: the outer bounds when set, else the content.
    foundation::Rect toolBounds() const;
    // The line through the point parallel to the centre line, cut at the tool bounds.
    void linePointsFromPoint(const foundation::Point& point, foundation::Point* p1, foundation::Point* p2) const;
    // The distance of a point from the centre line (through the left and right end handles).
    double distanceFromCenterLineToPoint(const foundation::Point& point) const;

    const int* selectableGrabHandles() const override;
    foundation::Point grabHandlePoint(int handle) const override;
    // Claims every press within the transition lines and 7 view points beyond them.
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    // The centre first (a move), then the knobs and lines (a resize); a press that starts nothing
    // leaves no handle or guide state behind.
    void mouseDown(const appkit::InputEvent& event) override;
    // Knobs in list order, then the focus lines, then the transition lines (on the side of the
    // centre line the point lies), anywhere along their length.
    bool pointInGrabHandle(const foundation::Point& point) override;
    bool pointInGrabHandle(const foundation::Point& point, int trackingMode) override;
    bool keyDown(const appkit::InputEvent& event) override;
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    // The text shown for the current drag: the feather while a transition line is dragged, the angle
    // while the band is turned by an end, the centre and angle for other handles, the centre while
    // moving; empty otherwise.
    QString metricsText() const override;

    using SelectionMarkerRotate::pointInGrabHandle;

protected:
    explicit SelectionTiltShift(SelectionMarkerTarget* view);

    void continueMovingAtPoint(const foundation::Point& point) override;
    void stopMovingAtPoint(const foundation::Point& point) override;
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;

    bool shouldDrawSelectionMarker() const override { return !m_hideMarker && selectionHasFocus(); }
    void drawSelection(gfx::Context& context) override;
    void drawHandles(gfx::Context& context) override;
    void drawMetrics(gfx::Context& context) override;
    void drawCropMarkerOverlay(gfx::Context& context) const;

private:
    // Which side of the centre line a point lies on: the side the angle points to.
    bool isOnUpperSide(const foundation::Point& point) const;
    void strokeBandLine(gfx::Context& context, const foundation::Point& through) const;

    gfx::Color m_guideColor;
    double m_upperFocusStart = kDefaultFocusStart;
    double m_lowerFocusStart = kDefaultFocusStart;
    double m_farFocusDistance = kDefaultFocusStart + kDefaultTransitionWidth;
    double m_nearFocusDistance = kDefaultFocusStart + kDefaultTransitionWidth;
    double m_transitionWidth = kDefaultTransitionWidth;
    bool m_showOverlay = false;
    bool m_hideMarker = false;
};
