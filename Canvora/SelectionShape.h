#pragma once
// The rectangle of a rectangular shape mask: the user draws it once with a rubber band (a press
// anywhere starts it), then moves and resizes it. The model gives and reads the rectangle in its
// layer's coordinates; the marker keeps it in canvas coordinates by the origin translation. It is
// drawn only while it has the focus; as a pin it stands at its top-left corner.
#include "SelectionCrop.h"

#include <memory>

class SelectionShape : public SelectionCrop {
public:
    static std::unique_ptr<SelectionShape> cropMarkerForView(SelectionMarkerTarget* view);

    // The rectangle less the origin translation: in the layer's coordinates.
    foundation::Rect selectedRect() const override;
    // Stores the rectangle as given (not made integral) plus the origin translation.
    void setSelectedRect(const foundation::Rect& rect) override;
    // The marker keeps every press.
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    void drawSelectionMarker(gfx::Context& context) override;

    // The press point of the rubber band, canvas coordinates.
    foundation::Point startPoint() const { return m_startPoint; }

protected:
    explicit SelectionShape(SelectionMarkerTarget* view);
    void startSelectingAtPoint(const foundation::Point& point) override;
    void continueSelectingAtPoint(const foundation::Point& point) override;
    // The last rectangle; from then on presses move or resize it (no new rubber band until the
    // model turns it on again).
    void stopSelectingAtPoint(const foundation::Point& point) override;

private:
    foundation::Point m_startPoint;
};
