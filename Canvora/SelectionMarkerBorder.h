#pragma once
// The width marker of border bands and strokes: it shows an outer bounds rectangle and a selected
// rectangle and reports the four widths between them. It cannot be moved, selected by clicking or
// rotated. This holds the marker's model state (what a band sets up and reads back); drawing and
// dragging work on the same state.
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace appkit {
class ValueTransformer;
}

class SelectionMarkerBorder {
public:
    // A new marker whose target is the canvas view (which may be none). It never fails.
    static std::unique_ptr<SelectionMarkerBorder> cropMarkerForView(QWidget* view);

    QWidget* view() const { return m_view; }

    // Stored made integral.
    void setSelectedRect(const foundation::Rect& rect);
    foundation::Rect selectedRect() const { return m_selectedRect; }
    // Made integral; an empty rectangle means no bounds.
    void setOuterBoundsRect(const foundation::Rect& rect);
    foundation::Rect outerBoundsRect() const { return m_outerBoundsRect; }
    // While not empty, the widths are measured from it outwards to the selected rectangle.
    void setZeroRect(const foundation::Rect& rect) { m_zeroRect = rect; }
    foundation::Rect zeroRect() const { return m_zeroRect; }
    void setContentSize(const foundation::Size& size) { m_contentSize = size; }
    foundation::Size contentSize() const { return m_contentSize; }

    double leftBorder() const;
    double rightBorder() const;
    double topBorder() const;
    double bottomBorder() const;

    void setDrawSelectionFrame(bool on) { m_drawSelectionFrame = on; }
    bool drawSelectionFrame() const { return m_drawSelectionFrame; }
    void setDrawBoundsFrame(bool on) { m_drawBoundsFrame = on; }
    bool drawBoundsFrame() const { return m_drawBoundsFrame; }
    void setUniformResize(bool on) { m_uniformResize = on; }
    bool uniformResize() const { return m_uniformResize; }
    void setLetterboxResize(bool on) { m_letterboxResize = on; }
    bool letterboxResize() const { return m_letterboxResize; }
    void setKeepAspectRatio(bool on) { m_keepAspectRatio = on; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setAspectRatio(double ratio) { m_aspectRatio = ratio; }
    double aspectRatio() const { return m_aspectRatio; }
    void setAngle(double degrees) { m_angle = degrees; }
    double angle() const { return m_angle; }
    // Converts lengths for the width labels (shared with the process-wide registry).
    void setValueTransformer(std::shared_ptr<const appkit::ValueTransformer> transformer) { m_valueTransformer = std::move(transformer); }
    const std::shared_ptr<const appkit::ValueTransformer>& valueTransformer() const { return m_valueTransformer; }
    void setLabelColor(const gfx::Color& color) { m_labelColor = color; }
    const std::optional<gfx::Color>& labelColor() const { return m_labelColor; }

private:
    explicit SelectionMarkerBorder(QWidget* view) : m_view(view) {}

    QPointer<QWidget> m_view;
    foundation::Rect m_selectedRect;
    foundation::Rect m_outerBoundsRect;
    foundation::Rect m_zeroRect;
    foundation::Size m_contentSize;
    bool m_drawSelectionFrame = false;
    bool m_drawBoundsFrame = false;
    bool m_uniformResize = false;
    bool m_letterboxResize = false;
    bool m_keepAspectRatio = false;
    double m_aspectRatio = 1.0;
    double m_angle = 0;
    std::shared_ptr<const appkit::ValueTransformer> m_valueTransformer;
    std::optional<gfx::Color> m_labelColor;
};
