#pragma once
// The marker of a floating collage cell whose photo lets its frame be transformed: a rectangle
// marker that moves, resizes and turns the frame. A resize keeps the centre unless Option is held;
// the outline hides while a handle is dragged and the handles while the frame is moved; the guides
// show in yellow across the whole frame; the label gives the size and position in percent of the
// canvas (the maximum size) and the angle in degrees.
#include "IFLayoutCellMarker.h"
#include "SelectionMarkerRect.h"

#include <memory>

class SelectionLayoutCell : public SelectionMarkerRect, public IFLayoutCellMarker {
public:
    static std::unique_ptr<SelectionLayoutCell> cropMarkerForView(SelectionMarkerTarget* view);

    double angle() const override { return SelectionMarkerRect::angle(); }
    foundation::Point center() const override { return SelectionMarkerRect::center(); }

    // "Angle: 30.0°" while the knob is dragged, "Size: 25.0 x 25.0 %" while another handle is,
    // "Origin: 50.0, 25.0 %" (the centre, y from the bottom) while moving; empty otherwise and
    // without a maximum size to measure against.
    QString metricsText() const override;

protected:
    explicit SelectionLayoutCell(SelectionMarkerTarget* view);
    bool forceLockedCenter() const override { return true; }
    // The overlay over everything but the frame, and the turned outline while no handle is dragged.
    void drawSelection(gfx::Context& context) override;
    // Not while moving: the corner and edge handles (only the dragged one during a drag), the
    // centre handle and the knob.
    void drawHandles(gfx::Context& context) override;
    // The guides shown, stretched over the frame, 3 points wide in yellow.
    void drawGuides(gfx::Context& context) override;
    // The label at the pointer; no anchor line.
    void drawMetrics(gfx::Context& context) override;
};
