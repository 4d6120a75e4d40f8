#pragma once
// The width marker of border bands and strokes: it shows an outer bounds rectangle and a selected
// rectangle (the band's inner edge) and reports the four widths between them. It cannot be moved,
// selected by clicking or rotated: the user drags the edge handles only. The left and right edges
// always move together about the centre; a uniform band keeps its four widths equal; a letterbox
// band offers the top and bottom edges only.
#include "SelectionMarkerRect.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QString>

#include <functional>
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

    // Told around every resize step that the top and bottom widths change: before the step for
    // "topBorder" then "bottomBorder" (willChange true), after it for "bottomBorder" then
    // "topBorder". The left and right widths are read back when the model hears of the change.
    using WidthChangeObserver = std::function<void(const QString& key, bool willChange)>;
    void setWidthChangeObserver(WidthChangeObserver observer) { m_widthObserver = std::move(observer); }

    // The top and bottom edges, with the left and right ones unless the band is a letterbox.
    const int* selectableGrabHandles() const override;
    // A square of side 14 view points (scale: image units per view point) on the handle's place of
    // the unturned rectangle; none for ids without a place.
    foundation::Rect grabHandleRect(int handle, const foundation::Rect& rect, float scale) const override;
    // A crosshair over each handle square, nothing else.
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    // A uniform band: the size that leaves one common width between the outer bounds and the
    // selection, that width never below 0.
    foundation::Size resizeWithOldSize(const foundation::Size& size, const foundation::Point& point,
                                       double distance) const override;
    // The text of a width's label: the value transformer's string, else "%0.1fpx".
    QString widthText(double width) const;

    using SelectionMarkerRect::grabHandleRect;

protected:
    explicit SelectionMarkerBorder(SelectionMarkerTarget* view);
    bool forceLockedCenter() const override { return m_uniformResize; }
    // The left and right edges move about the centre whatever the modifier keys; the width
    // observer hears of the step.
    void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta) override;
    // Bars along the edges (16 x 6 and 6 x 16 points), 8-point squares otherwise.
    QPainterPath grabHandlePath(int handle, const foundation::Point& point) const override;
    // The dimmed surround, the dashed inner edge while idle and the outer edge.
    void drawSelection(gfx::Context& context) override;
    // Only while the marker has the focus.
    void drawHandles(gfx::Context& context) override;
    // While resizing with the metrics on: the widths by their edges (left and right only outside
    // a letterbox) and the size in the middle when the ratio is kept.
    void drawMetrics(gfx::Context& context) override;

private:
    foundation::Rect m_zeroRect;
    bool m_drawBoundsFrame = false;
    bool m_uniformResize = false;
    bool m_letterboxResize = false;
    std::optional<gfx::Color> m_labelColor;
    WidthChangeObserver m_widthObserver;
};
