#pragma once
// The marker of a rotatable rectangle (text boxes, image and watermark layers; through its
// subclasses borders, panned pictures, callouts and floating collage cells): `selectedRect`, kept
// unrotated, turned clockwise by the angle about `center`, the rectangle's midpoint. The user drags
// a corner or edge handle to resize in the rectangle's own turned frame (the opposite handle, or
// with the centre locked the centre, stays), the knob to turn it (22.5-degree steps with Shift),
// the inside to move it, or draws a new one with the rubber band when the model allows it.
//
// Outer bounds limit neither a resize nor a move here (only the rubber band and the ratio); the
// maximum size and the aspect ratio are kept by the resize step itself.
#include "SelectionMarkerRotate.h"

#include <memory>

class SelectionMarkerRect : public SelectionMarkerRotate {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionMarkerRect> cropMarkerForView(SelectionMarkerTarget* view);

    // Stored integral; the centre becomes its midpoint.
    void setSelectedRect(const foundation::Rect& rect) override;
    // The rectangle's outline turned clockwise by the angle about the centre.
    QPainterPath selectedPath() const override;
    bool selectionContainsPoint(const foundation::Point& point) const override;
    // The knob, then the corners and edges from the lower left.
    const int* selectableGrabHandles() const override;
    // The handle's place on the turned selection, the knob at the end of its arm.
    foundation::Point grabHandlePoint(int handle) const override;
    // Shift snaps the angle of a rotation in progress at once, and lets it go again.
    void flagsChanged(const appkit::InputEvent& event) override;
    // The inherited keys; a change of the rectangle (arrows, Escape, centring) moves the centre
    // with it.
    bool keyDown(const appkit::InputEvent& event) override;

    // The handle whose point stays during the current resize, and that point (image coordinates).
    int oppositeHandle() const { return m_oppositeHandle; }
    foundation::Point oppositePoint() const { return m_oppositePoint; }
    static int oppositeHandleOf(int handle);

    // The new size from the pointer's distance to the opposite handle (point q, distance d).
    virtual foundation::Size resizeWithOldSize(const foundation::Size& size, const foundation::Point& point, double distance) const;
    // The centre that keeps the given handle at the point with the size, the rectangle turned by
    // its angle.
    foundation::Point midPointForHandle(int handle, const foundation::Point& point, const foundation::Size& size) const;

    using SelectionMarkerRotate::grabHandlePoint;

protected:
    explicit SelectionMarkerRect(SelectionMarkerTarget* target) : SelectionMarkerRotate(target) {}

    // Turned positions on a rectangle (its far edges at x + w and y + h) about its midpoint; the
    // knob on its arm from the centre.
    foundation::Point grabHandlePoint(int handle, const foundation::Rect& rect) const override;
    void startResizingAtPoint(const foundation::Point& point) override;
    // The resize in the rectangle's own frame, or the rotation by the knob.
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;
    void continueSelectingAtPoint(const foundation::Point& point) override;
    void stopSelectingAtPoint(const foundation::Point& point) override;
    // The rectangle follows the centre.
    void updateSelectionAfterMoving() override;
    // The centre again from the rectangle, after a change that moved the rectangle alone.
    void updateCenterFromSelection();

    // The overlay and the turned frame (dashed 5 on 4 off when so set).
    void drawSelection(gfx::Context& context) override;
    // The corner and edge handles (only the dragged one and the anchor during a drag), then the
    // centre handle and knob.
    void drawHandles(gfx::Context& context) override;
    void drawHandle(gfx::Context& context, int handle, const foundation::Point& point, unsigned options) override;
    // Turns the context by −angle degrees about a point of drawing space.
    void rotateAbout(gfx::Context& context, const foundation::Point& centre) const;

private:
    int m_oppositeHandle = kGrabNone;
    foundation::Point m_oppositePoint;
};
