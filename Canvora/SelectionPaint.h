#pragma once
// The brush with which the user paints a paint mask. It has no handles and draws nothing on the
// canvas: it owns the mask's pixels, lays brush strokes into them as the pointer is dragged, and
// shows the brush's size as the cursor. It keeps two copies of the mask, 16-bit RGBA: one at full
// size (image pixels) and one at the canvas's display scale, which the mask shows while the canvas
// is zoomed out. Painting lays down black, erasing (Option) white, each at the brush's opacity.
//
// A stroke runs from a press to its release. Its segments (one per drag event, from the previous
// pointer position) are merged by keeping the larger alpha, and the merged stroke is laid over the
// mask as it was when the stroke began, so a stroke's density depends on the opacity alone, not on
// how many events made it. The release writes the stroke into the mask.
//
// Points are the pointer's image coordinates as the marker converts them; the origin translation
// does not apply. Segments are drawn by the registered brush filter ("IFPaintBrushFilter"), merged
// by "IFBlendMaxAlpha" and laid over the mask by "CISourceOverCompositing"; the pixels are kept in
// ci image accumulators.
#include "IFPaintMarker.h"
#include "SelectionMarker.h"
#include "appkit/Cursor.h"
#include "ci/Filter.h"
#include "ci/ImageAccumulator.h"

#include <memory>
#include <optional>

class SelectionPaint : public SelectionMarker, public IFPaintMarker {
public:
    static constexpr double kDefaultBrushWidth = 100;
    static constexpr double kDefaultBrushFeather = 0.5;
    static constexpr double kDefaultBrushOpacity = 0.33;
    static constexpr double kMinimumBrushWidth = 1;

    static std::unique_ptr<SelectionPaint> cropMarkerForView(SelectionMarkerTarget* view);
    ~SelectionPaint() override;

    // --- The mask
    // Full size, extent (0, 0, content width, content height); none before the content size.
    ci::Image maskImage() const override { return m_full.mask; }
    void setMaskImage(const ci::Image& image) { m_full.mask = image; }
    // The display copy when the scale equals the tool's display scale to two decimals, else none.
    ci::Image maskImageAtScale(double scale) const override;
    void setMaskImageAtScale(const ci::Image& image) { m_scaled.mask = image; }
    // Rebuilds both copies when the extent changes; painted pixels stay where they were, cut to the
    // new extent.
    void setContentSize(const foundation::Size& size) override;
    // A new display scale rebuilds the display copy from the full-size mask.
    void setContentScale(double scale) override;
    double maskScale() const { return m_maskScale; }
    // The display copy made again from the full-size mask, with a new, empty stroke.
    void updateScaledMask();

    // --- The brush
    // The stroke's full width in image pixels, kept between 1 and the larger side of the content.
    double brushRadius() const { return m_brushRadius; }
    void setBrushRadius(double width);
    // Softness of the edge, 0 to 1.
    double brushFeather() const { return m_brushFeather; }
    void setBrushFeather(double feather);
    // Opacity of one stroke, 0 to 1.
    double brushOpacity() const { return m_brushOpacity; }
    void setBrushOpacity(double opacity);
    // Shift held: a press draws a straight line from where the last segment ended.
    bool lineModeEnabled() const { return m_lineModeEnabled; }
    // Option held: the brush erases.
    bool eraseBrush() const { return m_eraseBrush; }
    // Where the last segment ended; none before the first press.
    std::optional<foundation::Point> previousPoint() const { return m_previousPoint; }

    // One straight segment at full size and at the display scale.
    void paintLineFromPoint(const foundation::Point& from, const foundation::Point& to);
    // A circle of the brush's width at the current zoom; the crosshair for a brush too large for a
    // cursor image.
    appkit::Cursor cursorForBrush() const;

    // --- Sent by the canvas
    bool mouseDownInHandle(const appkit::InputEvent& event) override;
    void mouseDown(const appkit::InputEvent& event) override;
    void mouseDragged(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    // - and = opacity, [ and ] width, { and } feather; nothing else.
    bool keyDown(const appkit::InputEvent& event) override;
    void flagsChanged(const appkit::InputEvent& event) override;
    void resetCursorRectsForView(SelectionMarkerTarget& view) override;
    void drawSelectionMarker(gfx::Context&) override {}

protected:
    explicit SelectionPaint(SelectionMarkerTarget* view);

private:
    // One copy of the mask with its filters and the stroke being painted into it.
    struct MaskCopy {
        std::unique_ptr<ci::Filter> brush;
        std::unique_ptr<ci::Filter> merge;
        std::unique_ptr<ci::Filter> over;
        std::unique_ptr<ci::ImageAccumulator> stroke;
        // The mask's own pixels, written at each release.
        std::unique_ptr<ci::ImageAccumulator> pixels;
        ci::Image mask;
        // The mask when the current stroke began.
        ci::Image strokeBase;
        foundation::Rect strokeBounds;

        MaskCopy();
        void beginStroke();
        // Paints a segment into the stroke and lays the stroke over the stroke's base; `strokeOnly`
        // shows the stroke alone.
        void paint(const foundation::Point& a, const foundation::Point& b, double width, double feather, double opacity,
                   const ci::Color& color, bool strokeOnly);
        // Writes the stroke over its base into the pixels.
        void endStroke();
    };

    void paintSegment(const foundation::Point& from, const foundation::Point& to, bool strokeOnly);
    double maximumBrushWidth() const;
    void invalidateCursor();

    double m_brushRadius = kDefaultBrushWidth;
    double m_brushFeather = kDefaultBrushFeather;
    double m_brushOpacity = kDefaultBrushOpacity;
    double m_maskScale = 1.0;
    MaskCopy m_full;
    MaskCopy m_scaled;
    std::unique_ptr<ci::Filter> m_clampFilter;
    std::unique_ptr<ci::Filter> m_cropFilter;
    bool m_lineModeEnabled = false;
    bool m_eraseBrush = false;
    std::optional<foundation::Point> m_previousPoint;
};
