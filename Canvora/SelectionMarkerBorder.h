#pragma once
// The width marker of border bands and strokes: it shows an outer bounds rectangle and a selected
// rectangle and reports the four widths between them. It cannot be moved, selected by clicking or
// rotated. This holds the marker's model state (what a band sets up and reads back); drawing and
// dragging work on the same state.
#include <foundation/Geometry.h>
#include <gfx/Color.h>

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

    QWidget* view() const { return view_; }

    // Stored made integral.
    void setSelectedRect(const foundation::Rect& rect);
    foundation::Rect selectedRect() const { return selectedRect_; }
    // Made integral; an empty rectangle means no bounds.
    void setOuterBoundsRect(const foundation::Rect& rect);
    foundation::Rect outerBoundsRect() const { return outerBoundsRect_; }
    // While not empty, the widths are measured from it outwards to the selected rectangle.
    void setZeroRect(const foundation::Rect& rect) { zeroRect_ = rect; }
    foundation::Rect zeroRect() const { return zeroRect_; }
    void setContentSize(const foundation::Size& size) { contentSize_ = size; }
    foundation::Size contentSize() const { return contentSize_; }

    double leftBorder() const;
    double rightBorder() const;
    double topBorder() const;
    double bottomBorder() const;

    void setDrawSelectionFrame(bool on) { drawSelectionFrame_ = on; }
    bool drawSelectionFrame() const { return drawSelectionFrame_; }
    void setDrawBoundsFrame(bool on) { drawBoundsFrame_ = on; }
    bool drawBoundsFrame() const { return drawBoundsFrame_; }
    void setUniformResize(bool on) { uniformResize_ = on; }
    bool uniformResize() const { return uniformResize_; }
    void setLetterboxResize(bool on) { letterboxResize_ = on; }
    bool letterboxResize() const { return letterboxResize_; }
    void setKeepAspectRatio(bool on) { keepAspectRatio_ = on; }
    bool keepAspectRatio() const { return keepAspectRatio_; }
    void setAspectRatio(double ratio) { aspectRatio_ = ratio; }
    double aspectRatio() const { return aspectRatio_; }
    void setAngle(double degrees) { angle_ = degrees; }
    double angle() const { return angle_; }
    // Converts lengths for the width labels (shared with the process-wide registry).
    void setValueTransformer(std::shared_ptr<const appkit::ValueTransformer> transformer) { valueTransformer_ = std::move(transformer); }
    const std::shared_ptr<const appkit::ValueTransformer>& valueTransformer() const { return valueTransformer_; }
    void setLabelColor(const gfx::Color& color) { labelColor_ = color; }
    const std::optional<gfx::Color>& labelColor() const { return labelColor_; }

private:
    explicit SelectionMarkerBorder(QWidget* view) : view_(view) {}

    QPointer<QWidget> view_;
    foundation::Rect selectedRect_;
    foundation::Rect outerBoundsRect_;
    foundation::Rect zeroRect_;
    foundation::Size contentSize_;
    bool drawSelectionFrame_ = false;
    bool drawBoundsFrame_ = false;
    bool uniformResize_ = false;
    bool letterboxResize_ = false;
    bool keepAspectRatio_ = false;
    double aspectRatio_ = 1.0;
    double angle_ = 0;
    std::shared_ptr<const appkit::ValueTransformer> valueTransformer_;
    std::optional<gfx::Color> labelColor_;
};
