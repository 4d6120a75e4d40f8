#pragma once
// The crop rectangle of a layer stack: drawn with a rubber band, moved and resized by its corners
// and edges, kept inside the outer bounds (the union of the layers) while moved. It darkens what is
// cropped away, shows corner brackets instead of square handles (the edges are grabbed anywhere
// between the corners, 9 view points either side) and, while a drag is in progress, the lines that
// divide it in the golden ratio from either side. As a pin it stands at its top-left corner.
#include "SelectionMarkerPin.h"
#include "gfx/Color.h"

#include <memory>
#include <vector>

class SelectionCrop : public SelectionMarkerPin {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionCrop> cropMarkerForView(SelectionMarkerTarget* view);

    void setGuideColor(const gfx::Color& color) { m_guideColor = color; }
    const gfx::Color& guideColor() const { return m_guideColor; }
    // Rule-of-thirds lines while dragging (off unless a model turns them on).
    void setShowOneThirdGuides(bool on) { m_showOneThirdGuides = on; }
    bool showOneThirdGuides() const { return m_showOneThirdGuides; }
    // Golden-ratio lines while dragging.
    void setShowPhiGuides(bool on) { m_showPhiGuides = on; }
    bool showPhiGuides() const { return m_showPhiGuides; }

    // The top-left handle's place: (minX, minY + height − 1), canvas coordinates.
    foundation::Point selectionPinPoint() const override;
    foundation::Point grabHandlePoint(int handle) const override;
    // With the rubber band on the marker keeps every press (the press point is recorded).
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    // Corner squares of side 18 view points and edge strips as thick between them; none for ids
    // without a place, so a press inside the crop moves it.
    foundation::Rect grabHandleRect(int handle, const foundation::Rect& rect, float scale) const override;
    // The width and height while resizing.
    QString metricsText() const override;
    // The crop drawing: darkened surround within the bounds, frame, brackets, guide lines, size.
    void drawSelectionMarker(gfx::Context& context) override;

    // The guide lines for a crop S (drawing space) at the offsets tx, ty from its edges, as pairs
    // of end points: two horizontal lines, then two vertical ones.
    static std::vector<foundation::Point> guideLineSegments(const foundation::Rect& s, double tx, double ty);
    // The offsets of the golden-ratio lines in a crop S: round(w − w/φ), round(h − h/φ).
    static foundation::Size phiOffsets(const foundation::Rect& s);

protected:
    explicit SelectionCrop(SelectionMarkerTarget* view);
    using SelectionMarkerPin::grabHandlePoint;
    // Brackets 2 points wide at the corners; nothing for the edge ids.
    QPainterPath grabHandlePath(int handle, const foundation::Point& point) const override;
    // While moved inside outer bounds: pushed back in, left and bottom edges first, origin rounded.
    void checkSelectionBounds() override;
    // The drawing steps, for a subclass that draws only at times.
    void drawCrop(gfx::Context& context);

private:
    gfx::Color m_guideColor;
    bool m_showOneThirdGuides = false;
    bool m_showPhiGuides = true;
};
