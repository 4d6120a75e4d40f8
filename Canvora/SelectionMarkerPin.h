#pragma once
// A marker that can also stand on the canvas as a pin: a small round knob at its pin point, shown
// for an object that is not selected (a focus area, a mask of a layer) so that the user sees where
// it is and can click it to select it. The pin knows the object it belongs to; the canvas selects
// that object on a hit. The same marker serves as the object's selection marker once selected.
// Never made itself: the rotate family, crop and shape markers and the threshold dial build on it.
#include "IFPinnedMarker.h"
#include "SelectionMarker.h"

#include <initializer_list>

class SelectionObject;

class SelectionMarkerPin : public SelectionMarker, public virtual IFPinnedMarker {
public:
    // The hit radius of a pin, in view points.
    static constexpr double kPinHitRadius = 15;

    // The object the marker edits, not owned (it owns the marker); none for markers that are never
    // pinned.
    void setSelectionObject(SelectionObject* object) override { m_parentObject = object; }
    SelectionObject* selectionObject() const { return m_parentObject; }

    // Where the pin stands, image coordinates: the centre handle's position.
    virtual foundation::Point selectionPinPoint() const { return grabHandlePoint(kGrabCenter); }
    // Within 15 view points of the pin point, at any zoom.
    bool pointInSelectionPin(const foundation::Point& point) const;
    // Whether the event's pointer lies within the pin.
    bool mouseDownInPin(const appkit::InputEvent& event) const;
    // The knob: a white disc of radius 9 with a soft shadow, a grey gradient inside it darker at
    // the bottom and a white dot; its size does not change with the zoom.
    virtual void drawSelectionPin(gfx::Context& context);

    // One handle's position for the current geometry, image coordinates; the zero point here.
    virtual foundation::Point grabHandlePoint(int) const { return foundation::Point(); }
    // A 14-point square (k image units per view point) centred on the handle.
    virtual foundation::Rect grabHandleRect(int handle, double k) const;
    using SelectionMarker::grabHandleRect;

    // Side of the handle squares of the rotate family and the effect tools, in view points.
    static constexpr double kKnobHitSize = 14;

protected:
    explicit SelectionMarkerPin(SelectionMarkerTarget* view) : SelectionMarker(view) {}
    using SelectionMarker::grabHandlePoint;

    // The press of the effect tools: a knob starts a resize and the move test a move (the move test
    // first with `moveFirst`), else a rubber band where selecting is allowed. A press that starts
    // nothing gets no release, so it leaves no handle or guide state behind.
    void trackToolPress(const appkit::InputEvent& event, bool moveFirst);
    // The move test of the tools' centre knob: records the centre as the handle dragged.
    bool pointInCenterKnob(const foundation::Point& point);
    // The end of a tool's move, which also lets go of the handle and the guides.
    void stopToolMove(const foundation::Point& point);
    // Crosshair cursor rectangles over the handles' squares, clipped to the visible view.
    void addKnobCursorRects(SelectionMarkerTarget& view, std::initializer_list<int> handles) const;

private:
    SelectionObject* m_parentObject = nullptr;
};
