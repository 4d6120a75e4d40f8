#pragma once
// The width marker of border bands and strokes: it shows an outer bounds rectangle and a selected
// rectangle (the band's inner edge) and reports the four widths between them. It cannot be moved,
// selected by clicking or rotated. Dragging the edge handles comes with the handle machinery of
// the rectangle markers; the widths, the set-up a band makes and the frames are here.
#include "SelectionMarkerRect.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <memory>
#include <optional>

class SelectionMarkerBorder : public SelectionMarkerRect {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionMarkerBorder> cropMarkerForView(SelectionMarkerTarget* view);

    // While not empty, the widths are measured from it outwards to the selected rectangle.
    void setZeroRect(const foundation::Rect& rect) { m_zeroRect = rect; }
    foundation::Rect zeroRect() const { return m_zeroRect; }

    // No rounding and no clamping: a width is negative where the rectangles cross.
    double leftBorder() const;
    double rightBorder() const;
    double topBorder() const;
    double bottomBorder() const;

    // Also outline the outer bounds.
    void setDrawBoundsFrame(bool on) { m_drawBoundsFrame = on; }
    bool drawBoundsFrame() const { return m_drawBoundsFrame; }
    // All four widths change together.
    void setUniformResize(bool on) { m_uniformResize = on; }
    bool uniformResize() const { return m_uniformResize; }
    // Only the top and bottom edges can be dragged.
    void setLetterboxResize(bool on) { m_letterboxResize = on; }
    bool letterboxResize() const { return m_letterboxResize; }
    // Kept for the model; the marker's own drawing does not use it.
    void setLabelColor(const gfx::Color& color) { m_labelColor = color; }
    const std::optional<gfx::Color>& labelColor() const { return m_labelColor; }

protected:
    explicit SelectionMarkerBorder(SelectionMarkerTarget* view);
    // The dimmed surround, the dashed inner edge while idle and the outer edge.
    void drawSelection(gfx::Context& context) override;

private:
    foundation::Rect m_zeroRect;
    bool m_drawBoundsFrame = false;
    bool m_uniformResize = false;
    bool m_letterboxResize = false;
    std::optional<gfx::Color> m_labelColor;
};
