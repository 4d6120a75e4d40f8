#pragma once
// What the canvas asks of every object it can select (a layer, a mask, a text box, a collage cell
// or divider). When the canvas selects the object it asks for the object's marker, again at every
// later selection of the same object; the object makes its marker on the first request through the
// canvas view, configures it and keeps it. While the user drags the marker the canvas reports each
// change (and once more on release) with selectionMarkerChanged, after which the object reads the
// geometry back: a marker never calls its object. The drag is bracketed by the live-update calls.
// The canvas never picks an object whose selectionFrame is empty by a click.
//
// Geometry is in image coordinates (pixels of the full-size content, y up). The operations with a
// body are the optional ones: their defaults are what the canvas does for an object that does not
// answer them.
#include "CanvasContextMenu.h"
#include "IFCanvasView.h"
#include "SelectionMarker.h"
#include "foundation/Geometry.h"

#include <QPainterPath>

#include <memory>
#include <optional>

namespace appkit {
struct InputEvent;
}

class SelectionObject {
public:
    virtual ~SelectionObject() = default;

    // The object's current marker; none before the first selectionMarkerWithView.
    virtual SelectionMarker* selectionMarker() const = 0;
    // The object's marker, made on the first request (none when the view offers no marker of the
    // kind the object wants) and set up again on every later one.
    virtual SelectionMarker* selectionMarkerWithView(IFCanvasView& view) = 0;
    // Reads the marker's geometry back; a null marker stands for "no marker".
    virtual void selectionMarkerChanged(SelectionMarker* marker) = 0;
    // The object's frame; the canvas hands it to a marker whose selection is empty at a press.
    // Objects laid out by others (text bands) work it out afresh on every request.
    virtual foundation::Rect selectionFrame() = 0;
    virtual bool containsPoint(const foundation::Point& point) const = 0;
    // Sent once the marker's mouseDown left it tracking, and after the release's last change.
    virtual void selectionWillStartLiveUpdate() = 0;
    virtual void selectionDidEndLiveUpdate() = 0;

    // Sent to the previous selection before the canvas lets it go for another object or none.
    virtual void selectionWillUnselect() {}
    // Takes ownership of a marker given from outside (a collage cell switching between moving its
    // frame and its photo) and gives up the one held before. An object that does not take markers
    // from outside lets the given one go.
    virtual void setSelectionMarker(std::unique_ptr<SelectionMarker>) {}
    // The object's outline, for a drop highlight; empty when the object has none.
    virtual QPainterPath selectionPath() const { return {}; }
    // A new frame from outside (the crop controller); ignored by objects that do not take one.
    virtual void setSelectionFrame(const foundation::Rect&) {}
    // Moves the object by a displacement, with no notice.
    virtual void setRelativePosition(const foundation::Point&) {}

    // The object's own context menu for a secondary-button press while it is selected; none: the
    // object has no menu and the canvas asks its delegate. An answer is used as it comes back (an
    // empty menu field: no menu at all).
    virtual std::optional<CanvasContextMenu> imageViewMenuForEvent(IFCanvasView&, const appkit::InputEvent&)
    {
        return {};
    }
    // The context menu of a pin showing this object, for a secondary-button press on the pin;
    // none: the pin has no menu and the press is treated like one elsewhere.
    virtual std::optional<CanvasContextMenu> imageViewPinMenuForEvent(IFCanvasView&, const appkit::InputEvent&)
    {
        return {};
    }
};
