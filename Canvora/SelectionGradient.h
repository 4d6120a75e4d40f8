#pragma once
// The line of a linear gradient mask on the canvas: a start point (the opaque end) and an end point
// across the layer. On a fresh mask the user draws the line by pressing at the start and releasing
// at the end; from then on the tool edits it: the centre knob moves it, the rotate knob and the two
// ends of the mid-line (the perpendicular through the centre, cut at the tool bounds) turn it, and
// each end knob drags that end, freely or, with the centre locked (Option during a drag), about the
// fixed centre.
//
// The derived geometry (centre, angle, half-lengths) is kept in the rotate marker's centre and
// angle; it is worked out only once both points exist. The points the model passes in and reads
// back are layer-relative: the marker stores them with its origin translation added.
#include "IFGradientMarker.h"
#include "SelectionMarkerRotate.h"

#include <memory>

class SelectionGradient : public SelectionMarkerRotate, public IFGradientMarker {
public:
    static constexpr double kRotateArmLength = 100;

    static std::unique_ptr<SelectionGradient> cropMarkerForView(SelectionMarkerTarget* view);

    // --- The model's operations (layer-relative points)
    foundation::Point startPoint() const override;
    // Until an end point exists the line has no length: the start point is answered.
    foundation::Point endPoint() const override;
    void setStartPoint(const foundation::Point& point) override;
    // With a start point present the tool switches to editing.
    void setEndPoint(const foundation::Point& point) override;
    // Exchanges the ends: the angle turns by 180, centre and length stay.
    void swapEndPoints() override;
    bool hasStartPoint() const { return m_hasStartPoint; }
    bool hasEndPoint() const { return m_hasEndPoint; }
    // The two half-lengths (always equal).
    double startDistance() const { return m_startDistance; }
    double endDistance() const { return m_endDistance; }

    bool showOverlay() const { return m_showOverlay; }
    void setShowOverlay(bool on) { m_showOverlay = on; }
    bool hideMarker() const { return m_hideMarker; }
    void setHideMarker(bool on) { m_hideMarker = on; }

    // The outer bounds when set, else the content.
    foundation::Rect toolBounds() const;

    const int* selectableGrabHandles() const override;
    foundation::Point grabHandlePoint(int handle) const override;
    // Every press is the tool's while it is the canvas's marker.
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    // A knob (resize), the centre knob (move), else drawing the line; a press that starts nothing
    // leaves no handle or guide state behind.
    void mouseDown(const appkit::InputEvent& event) override;
    bool pointInGrabHandle(const foundation::Point& point, int trackingMode) override;
    // Command held outside a drag shows the centre-lock hint.
    void flagsChanged(const appkit::InputEvent& event) override;
    bool keyDown(const appkit::InputEvent& event) override;
    // Turns the line, and its points with it.
    void rotateWithEvent(const appkit::InputEvent& event) override;
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    // The replaced drawing: the line, the mid-line or rotate arm, the knobs and the text.
    void drawSelectionMarker(gfx::Context& context) override;
    // The text for the current state: the angle while turning, the length and angle while an end is
    // dragged, the centre as a percentage of the tool bounds while moving, the lock hint otherwise.
    QString metricsText() const override;

    using SelectionMarkerRotate::pointInGrabHandle;

protected:
    explicit SelectionGradient(SelectionMarkerTarget* view);

    void startSelectingAtPoint(const foundation::Point& point) override;
    void continueSelectingAtPoint(const foundation::Point& point) override;
    void stopSelectingAtPoint(const foundation::Point& point) override;
    void continueMovingAtPoint(const foundation::Point& point) override;
    // The points follow the moved centre.
    void updateSelectionAfterMoving() override;
    void stopMovingAtPoint(const foundation::Point& point) override;
    void startResizingAtPoint(const foundation::Point& point) override;
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;
    void drawCropMarkerOverlay(gfx::Context& context) const;

private:
    // Centre, angle and half-lengths from the two points (both must exist).
    void updateAngleAndDistance();
    // The two points from centre, angle and half-lengths.
    void updateEndPoints();
    void switchToEditing();
    void drawKnob(gfx::Context& context, int handle) const;

    double m_startDistance = 0;
    double m_endDistance = 0;
    foundation::Point m_startPoint;  // origin translation included
    foundation::Point m_endPoint;
    bool m_hasStartPoint = false;
    bool m_hasEndPoint = false;
    foundation::Point m_pivotPoint;
    bool m_showOverlay = false;
    bool m_hideMarker = false;
    gfx::Color m_gridColor;
};
