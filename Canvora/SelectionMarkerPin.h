#pragma once
// A marker that can also stand on the canvas as a pin: a small round knob at its pin point, shown
// for an object that is not selected (a focus area, a mask of a layer) so that the user sees where
// it is and can click it to select it. The pin knows the object it belongs to; the canvas selects
// that object on a hit. The same marker serves as the object's selection marker once selected.
// Never made itself: the rotate family, crop and shape markers and the threshold dial build on it.
#include "IFPinnedMarker.h"
#include "SelectionMarker.h"

class SelectionObject;

class SelectionMarkerPin : public SelectionMarker, public IFPinnedMarker {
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

protected:
    explicit SelectionMarkerPin(SelectionMarkerTarget* view) : SelectionMarker(view) {}
    using SelectionMarker::grabHandlePoint;

private:
    SelectionObject* m_parentObject = nullptr;
};
