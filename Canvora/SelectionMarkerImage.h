#pragma once
// The marker that pans a picture behind an opening: its selected rectangle is the picture's
// rectangle, which must keep covering the outer bounds (the opening) while the user drags it. It
// reports where the picture sits within the opening as two positions from 0 to 1. It only moves:
// no handles, no rubber band.
#include "SelectionMarkerRect.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "gfx/Image.h"

#include <memory>

class SelectionMarkerImage : public SelectionMarkerRect {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionMarkerImage> cropMarkerForView(SelectionMarkerTarget* view);

    // (outer minimum − selected minimum) / (selected size − outer size) on each axis, at most 1,
    // and 0.5 where the two sizes are equal.
    float horizontalOffset() const;
    float verticalOffset() const;

    // The rule-of-thirds lines of the opening; they follow the Command key.
    bool showOneThirdGuides() const { return m_showOneThirdGuides; }
    const gfx::Color& guideColor() const { return m_guideColor; }
    // Cycled by the T key: 0.25 more each time, wrapping to 0.25 past 1.
    float moveImageOpacity() const { return m_moveImageOpacity; }

    // The picture as the model last handed it over; while set, the parts of it that lie outside
    // the opening are drawn translucently (at moveImageOpacity) instead of the dark overlay. A null
    // image removes it.
    void setMoveImage(const gfx::Image& image) { m_moveImage = image; }
    const gfx::Image& moveImage() const { return m_moveImage; }
    // Keeps a copy of the bitmap at its own pixel size, so later changes to the model's bitmap do
    // not show through; a null bitmap removes the move image.
    void setMoveImageWithCGImage(const gfx::Image& bitmap);

    // Only for a model that lets the picture be resized: handle points on the last pixel row and
    // column of the rectangle, corner squares of side 14 view points and edge strips between them.
    foundation::Rect grabHandleRect(int handle, const foundation::Rect& rect, float scale) const override;
    using SelectionMarkerRect::grabHandleRect;
    using SelectionMarkerRect::grabHandlePoint;

    // "c" centres the picture on the opening, "t" steps the opacity, the arrows move the picture
    // by 1 (10 with Shift) within the opening; other keys as every marker.
    bool keyDown(const appkit::InputEvent& event) override;
    void flagsChanged(const appkit::InputEvent& event) override;
    // One open hand over the picture.
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    // While the marker has focus and a picture: the dimmed surround, the thirds and the opening's
    // frame.
    void drawSelectionMarker(gfx::Context& context) override;

protected:
    explicit SelectionMarkerImage(SelectionMarkerTarget* view);
    // The picture's origin follows the pointer (not the centre, as for turned rectangles), then
    // checkSelectionBounds.
    void continueMovingAtPoint(const foundation::Point& point) override;
    // While moving with an opening: the picture is pushed back so that it covers the opening,
    // left and bottom edges first, and its origin rounded.
    void checkSelectionBounds() override;
    foundation::Point grabHandlePoint(int handle, const foundation::Rect& rect) const override;

private:
    // The overhang of the picture on each side as labels, and lines from the opening's edges to the
    // picture's (showMetrics).
    void drawOverhangLabels(gfx::Context& context, const foundation::Rect& opening) const;
    void drawOverhangLines(gfx::Context& context, const foundation::Rect& picture, const foundation::Rect& opening) const;
    void moveSelectionBy(double dx, double dy);

    gfx::Color m_guideColor;
    float m_moveImageOpacity = 0.35f;
    bool m_showOneThirdGuides = false;
    gfx::Image m_moveImage;
};
