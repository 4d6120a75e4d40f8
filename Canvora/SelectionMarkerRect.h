#pragma once
// The rectangle marker that the border and image markers build on: the selection rectangle with
// its bounds, the canvas's zoom and scroll, the drag that moves the selection, the cursors and the
// selection frame. It takes input-event values and a target view (SelectionMarkerTarget) and draws
// into a drawing context, so it needs no widget. Geometry is in image coordinates (pixels of the
// full-size content, y up); line widths and offsets in drawing are in view points. Handles,
// resizing, the rubber band, snapping and rotation by the user are not here yet.
#include "SelectionMarker.h"
#include "SelectionMarkerTarget.h"
#include "appkit/InputEvent.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <memory>

namespace appkit {
class ValueTransformer;
}
namespace gfx {
class Context;
}

class SelectionMarkerRect : public SelectionMarker {
public:
    // Tracking modes shared by all markers.
    enum TrackingMode : int { trackingModeNone = 0, trackingModeSelecting = 1, trackingModeMoving = 2, trackingModeResizing = 3 };

    // The view the marker works in; none when it was made without one or the view has gone.
    SelectionMarkerTarget* target() const;

    // Stored made integral; an empty rectangle is stored as the zero rectangle.
    void setSelectedRect(const foundation::Rect& rect) override;
    foundation::Rect selectedRect() const override { return m_selectedRect; }
    // Made integral; an empty rectangle means no bounds.
    void setOuterBoundsRect(const foundation::Rect& rect) override;
    foundation::Rect outerBoundsRect() const { return m_outerBoundsRect; }
    bool hasOuterBounds() const { return !m_outerBoundsRect.isEmpty(); }
    void setContentSize(const foundation::Size& size) override { m_contentSize = size; }
    foundation::Size contentSize() const { return m_contentSize; }
    void setSelectionGuides(std::shared_ptr<IFSelectionGuides> guides) override { m_guides = std::move(guides); }
    const std::shared_ptr<IFSelectionGuides>& selectionGuides() const { return m_guides; }
    // Degrees, clockwise on screen.
    void setAngle(double degrees) override { m_angle = degrees; }
    double angle() const { return m_angle; }

    void setCanMove(bool on) { m_canMove = on; }
    bool canMove() const { return m_canMove; }
    void setCanResize(bool on) { m_canResize = on; }
    bool canResize() const { return m_canResize; }
    void setCanSelect(bool on) { m_canSelect = on; }
    bool canSelect() const { return m_canSelect; }
    // Set by the canvas on selection and as the pointer enters and leaves it.
    void setSelectionHasFocus(bool on) { m_selectionHasFocus = on; }
    bool selectionHasFocus() const { return m_selectionHasFocus; }
    void setDrawSelectionFrame(bool on) { m_drawSelectionFrame = on; }
    bool drawSelectionFrame() const { return m_drawSelectionFrame; }
    void setSelectionFrameDashed(bool on) { m_selectionFrameDashed = on; }
    bool selectionFrameDashed() const { return m_selectionFrameDashed; }
    // Dims everything visible outside the selection with the fill colour.
    void setDarkOverlay(bool on) { m_darkOverlay = on; }
    bool darkOverlay() const { return m_darkOverlay; }
    void setKeepAspectRatio(bool on) override { m_keepAspectRatio = on; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setAspectRatio(double ratio) override { m_aspectRatio = ratio; }
    double aspectRatio() const { return m_aspectRatio; }
    void setStrokeColor(const gfx::Color& color) { m_strokeColor = color; }
    const gfx::Color& strokeColor() const { return m_strokeColor; }
    void setFillColor(const gfx::Color& color) { m_fillColor = color; }
    const gfx::Color& fillColor() const { return m_fillColor; }
    // Converts lengths for labels (shared with the process-wide registry).
    void setValueTransformer(std::shared_ptr<const appkit::ValueTransformer> transformer) { m_valueTransformer = std::move(transformer); }
    const std::shared_ptr<const appkit::ValueTransformer>& valueTransformer() const { return m_valueTransformer; }

    // The canvas's zoom s and the view position t of the image's origin; the marker uses t
    // floored to whole points.
    void setTransformationScale(double scale, const foundation::Point& translation);
    double transformationScale() const { return m_scale; }
    // The resolution, relative to full size, at which the canvas renders the image it shows; set by
    // the canvas when it changes, read by markers that draw at that resolution.
    void setContentScale(double scale) { m_contentScale = scale; }
    double contentScale() const { return m_contentScale; }
    // A view point in image coordinates: (p − floor(t)) / s.
    foundation::Point convertPoint(const foundation::Point& viewPoint) const;
    // An image rectangle in view coordinates.
    foundation::Rect adjustRectToView(const foundation::Rect& imageRect) const;
    // The image point under an event: its window location in the target view, then convertPoint.
    // Without a view the window location stands for the view point.
    foundation::Point locationOfEvent(const appkit::InputEvent& event) const;

    int trackingMode() const { return m_trackingMode; }
    // A change of mode asks the view to rebuild its cursor rectangles.
    void setTrackingMode(int mode);

    // --- Sent by the canvas
    // A press inside the selection of a marker that can move starts moving it.
    virtual void mouseDown(const appkit::InputEvent& event);
    // Moves by whole pixels; with Shift by the event's raw deltas, unscaled (fine steps).
    virtual void mouseDragged(const appkit::InputEvent& event);
    virtual void mouseUp(const appkit::InputEvent& event);
    // Escape drops the tracking and puts back the selection the last press found. Answers whether
    // the marker used the key.
    virtual bool keyDown(const appkit::InputEvent& event);
    virtual void flagsChanged(const appkit::InputEvent&) {}
    // An open hand over the selection of a marker that can move.
    virtual void resetCursorRectsForView(SelectionMarkerTarget& view);
    // Draws in view coordinates: the context's user space is the view's (y up).
    virtual void drawSelectionMarker(gfx::Context& context);

protected:
    explicit SelectionMarkerRect(SelectionMarkerTarget* target);

    virtual void startMovingAtPoint(const foundation::Point& point);
    virtual void continueMovingAtPoint(const foundation::Point& point);
    virtual void stopMovingAtPoint(const foundation::Point& point);
    // Called after each move step; subclasses that must stay inside their bounds clamp here.
    virtual void checkSelectionBounds() {}
    // The selection frame (dashed 5 on 4 off when so set), in drawing space.
    virtual void drawSelection(gfx::Context& context);

    // Drawing space (the context translated by floor(t)): an image rectangle scaled by s, made
    // integral.
    foundation::Rect scaledRect(const foundation::Rect& imageRect) const;
    // The view's bounds in drawing space; empty without a view.
    foundation::Rect viewRect() const;
    // The target's visible rectangle a cursor rectangle is clipped to.
    static foundation::Rect visibleCursorRect(const SelectionMarkerTarget& view, const foundation::Rect& rect);
    // Turns the context by −angle degrees about a point of drawing space.
    void rotateAbout(gfx::Context& context, const foundation::Point& centre) const;
    foundation::Point flooredTranslation() const;

    foundation::Point m_lastLocation;
    foundation::Rect m_lastSelectedRect;

private:
    SelectionMarkerTarget* m_target = nullptr;
    std::weak_ptr<void> m_targetLifetime;
    foundation::Rect m_selectedRect;
    foundation::Rect m_outerBoundsRect;
    foundation::Size m_contentSize;
    std::shared_ptr<IFSelectionGuides> m_guides;
    double m_angle = 0;
    double m_scale = 1;
    double m_contentScale = 1;
    foundation::Point m_translation;
    int m_trackingMode = trackingModeNone;
    bool m_canMove = true;
    bool m_canResize = true;
    bool m_canSelect = true;
    bool m_selectionHasFocus = true;
    bool m_drawSelectionFrame = true;
    bool m_selectionFrameDashed = false;
    bool m_darkOverlay = false;
    bool m_keepAspectRatio = false;
    double m_aspectRatio = 16.0 / 9.0;
    gfx::Color m_strokeColor;
    gfx::Color m_fillColor;
    std::shared_ptr<const appkit::ValueTransformer> m_valueTransformer;
};
