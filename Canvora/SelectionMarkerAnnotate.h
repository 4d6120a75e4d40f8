#pragma once
// The marker of a text annotation: the text box (the selected rectangle) moves and resizes like
// any rectangle marker, and the callout arrow's tip and bend have handles of their own. The arrow
// leaves the box at the middle of the side facing the tip; the bend follows a default place
// halfway along until the user drags it, and keeps the user's place only while the arrow leaves
// the box where it did. The marker draws its handles and guide line; the annotation draws its
// text and arrow.
#include "IFCalloutMarker.h"
#include "SelectionMarkerRect.h"

#include <memory>

class SelectionMarkerAnnotate : public SelectionMarkerRect, public IFCalloutMarker {
public:
    static std::unique_ptr<SelectionMarkerAnnotate> cropMarkerForView(SelectionMarkerTarget* view);

    void setEndPt(const foundation::Point& point) override { m_endPt = point; }
    foundation::Point endPt() const override { return m_endPt; }
    void setControlPt(const foundation::Point& point) override { m_controlPt = point; }
    foundation::Point controlPt() const override { return m_controlPt; }
    void setStartPt(const foundation::Point& point) { m_startPt = point; }
    foundation::Point startPt() const override { return m_startPt; }
    void setControlPtDefined(bool defined) override { m_controlPtDefined = defined; }
    bool controlPtDefined() const override { return m_controlPtDefined; }
    void setHasControlPt(bool on) override { m_hasControlPt = on; }
    bool hasControlPt() const { return m_hasControlPt; }
    void setShowControlPtGuides(bool on) override { m_showControlPtGuides = on; }
    bool showControlPtGuides() const { return m_showControlPtGuides; }

    // Works out the start point on the side of the box that faces the tip (left, right, above,
    // else below) and, unless the user placed it and the start point did not move, the bend
    // halfway between the start point and the tip along that side's axis. Answers the start point.
    foundation::Point calculateStartPt();

    // The start point, tip and bend for their handle ids; the rectangle marker's places otherwise.
    foundation::Point grabHandlePoint(int handle) const override;
    // A square of side 14 × scale (image units per view point) centred on the handle's point.
    foundation::Rect rectForGrabHandle(int handle, double scale) const;
    // The box's handles first, then the tip, then the bend (whether or not it is shown).
    bool pointInGrabHandle(const foundation::Point& point) override;
    // On an empty box the press places the tip and an empty box 100 right of and 50 above it, and
    // the drag that follows moves the tip; otherwise the rectangle marker's press.
    void mouseDown(const appkit::InputEvent& event) override;
    // A crosshair over the view while selecting, else over the tip and bend squares, then the
    // inherited cursors.
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    // The overlay, the frame, the box handles with the tip and bend, the guide line and the
    // snapped guides; the start point and default bend are refreshed on the way.
    void drawSelectionMarker(gfx::Context& context) override;

    using SelectionMarkerRect::grabHandlePoint;
    using SelectionMarkerRect::pointInGrabHandle;

protected:
    explicit SelectionMarkerAnnotate(SelectionMarkerTarget* view);
    // The tip and bend follow the drag's deltas; other handles resize the box.
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;

private:
    foundation::Point m_startPt;
    foundation::Point m_endPt;
    foundation::Point m_controlPt;
    bool m_controlPtDefined = false;
    bool m_hasControlPt = false;
    bool m_showControlPtGuides = false;
};
