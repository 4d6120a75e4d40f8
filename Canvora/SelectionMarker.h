#pragma once
// The root of every on-canvas marker: the selection rectangle of one model object with the flags,
// constraints (outer bounds, maximum size, aspect ratio), the canvas's zoom and scroll, snapping
// guides, colours and the tracking state of a drag, plus the hooks through which the marker kinds
// change hit testing, tracking and drawing.
//
// Geometry is in image coordinates: pixels of the full-size content, y up. The canvas gives the
// zoom s and the view position t of the image's origin; the marker floors t, so a view point is
// image point × s + floor(t). Handle sizes, line widths and hit radii are in view points and keep
// their on-screen size at every zoom.
//
// A marker takes input-event values and a target view (SelectionMarkerTarget), never a widget, and
// draws into a drawing context: model objects make and keep their markers with Qt Core and Gui
// alone. It never calls its model object; the object reads the geometry back when the canvas
// reports a change. Nothing here runs modal loops: the canvas feeds press, drags and release.
#include "IFSelectionGuides.h"
#include "SelectionMarkerTarget.h"
#include "appkit/InputEvent.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QPainterPath>
#include <QString>

#include <memory>
#include <vector>

namespace appkit {
class ValueTransformer;
}
namespace gfx {
class Context;
}

// The marker classes a model object can ask its canvas for.
// LayoutCell: the marker of a floating collage cell (IFLayoutCellMarker); Divider: the marker of a
// collage cell divider (IFDividerMarker); Annotate: the callout marker of a text annotation, a
// rectangle marker that also implements IFCalloutMarker.
enum class SelectionMarkerKind { Image, Rect, Border, Crop, Shape, Gradient, TiltShift, Defocus, Threshold, Paint, LayoutCell, Divider, Annotate };

class SelectionMarker {
public:
    // Handle ids, one vocabulary for every marker (0 is no handle; there is no 9 and no 13).
    enum GrabHandle : int {
        kGrabNone = 0,
        kGrabBottomLeft = 1, kGrabBottom = 2, kGrabBottomRight = 3, kGrabLeft = 4, kGrabRight = 5,
        kGrabTopLeft = 6, kGrabTop = 7, kGrabTopRight = 8,
        kGrabArrowStart = 10, kGrabArrowEnd = 11, kGrabArrowControl = 12,
        kGrabCenter = 14, kGrabAuxLeft = 15, kGrabAuxRight = 16, kGrabAuxTop = 17, kGrabAuxBottom = 18,
        kGrabRotate = 19, kGrabRing = 20, kGrabOpacity = 21,
        kGrabFocusLineUpper = 22, kGrabFocusLineLower = 23, kGrabTransitionLineUpper = 24, kGrabTransitionLineLower = 25,
    };
    static constexpr int kGrabLastHandle = 25;
    // Options of drawHandle.
    static constexpr unsigned kGrabOptionActive = 1;
    static constexpr unsigned kGrabOptionAnchor = 2;
    enum TrackingMode : int { trackingModeNone = 0, trackingModeSelecting = 1, trackingModeMoving = 2, trackingModeResizing = 3 };
    // Side of a handle's hit square, in view points.
    static constexpr double kGrabHandleHitSize = 12.0;

    SelectionMarker(const SelectionMarker&) = delete;
    SelectionMarker& operator=(const SelectionMarker&) = delete;
    // A marker that goes in the middle of a drag (its object swapped it for another) gives back
    // the cursors the drag pushed.
    virtual ~SelectionMarker();

    // The view the marker works in; none when it was made without one or the view has gone.
    SelectionMarkerTarget* target() const;

    // --- Geometry the model sets and reads back
    // Stored made integral (origin down, far edges up); an empty rectangle is stored as the zero
    // rectangle. The getter answers the stored rectangle made integral, or unchanged when empty.
    virtual void setSelectedRect(const foundation::Rect& rect);
    virtual foundation::Rect selectedRect() const;
    // Made integral; an empty rectangle switches the bounds off.
    virtual void setOuterBoundsRect(const foundation::Rect& rect);
    foundation::Rect outerBoundsRect() const { return m_outerBounds; }
    bool hasOuterBounds() const { return m_hasOuterBounds; }
    // (0, 0) switches the maximum off.
    void setMaximumSize(const foundation::Size& size);
    foundation::Size maximumSize() const { return m_maximumSize; }
    bool hasMaximumSize() const { return m_hasMaximumSize; }
    // The content's size in pixels: the bounds for centring when there are no outer bounds.
    virtual void setContentSize(const foundation::Size& size) { m_contentSize = size; }
    foundation::Size contentSize() const { return m_contentSize; }
    // The display resolution relative to full size.
    virtual void setContentScale(double scale) { m_contentScale = scale; }
    double contentScale() const { return m_contentScale; }
    // The guides to snap to; shared with the model object that built them. None: no snapping. The
    // guides shown for the current drag are dropped.
    virtual void setSelectionGuides(std::shared_ptr<IFSelectionGuides> guides);
    const std::shared_ptr<IFSelectionGuides>& selectionGuides() const { return m_guides; }
    // The guides the current drag touches, for display.
    const IFSelectionGuides::GuideList& guideArray() const { return m_guideArray; }

    // --- Behaviour flags
    void setCanSelect(bool on) { m_canSelect = on; }
    bool canSelect() const { return m_canSelect; }
    void setCanResize(bool on) { m_canResize = on; }
    bool canResize() const { return m_canResize; }
    void setCanMove(bool on) { m_canMove = on; }
    bool canMove() const { return m_canMove; }
    // Whether the canvas reports every drag step (else only the release).
    bool isContinuous() const { return m_isContinuous; }
    void setContinuous(bool on) { m_isContinuous = on; }
    void setShowMetrics(bool on) { m_showMetrics = on; }
    bool showMetrics() const { return m_showMetrics; }
    // Dragging a left or right (bottom or top) edge moves the opposite edge the other way.
    void setBindHorizontalResize(bool on) { m_bindHorizontalResize = on; }
    bool bindHorizontalResize() const { return m_bindHorizontalResize; }
    void setBindVerticalResize(bool on) { m_bindVerticalResize = on; }
    bool bindVerticalResize() const { return m_bindVerticalResize; }
    // Whether the current resize keeps the centre (worked out at every drag step).
    bool lockCenter() const { return m_lockCenter; }
    // Takes effect at the next resize.
    void setKeepAspectRatio(bool on) { m_keepAspectRatio = on; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    // Width / height. Re-constrains a selection at once.
    void setAspectRatio(double ratio);
    double aspectRatio() const { return m_aspectRatio; }
    // Dims everything visible outside the selection with the fill colour.
    void setDarkOverlay(bool on) { m_darkOverlay = on; }
    bool darkOverlay() const { return m_darkOverlay; }
    // Hints kept for a canvas with a selection panel or one that keeps zooming inside the selection.
    bool showHUDWhenSelected() const { return m_showHUDWhenSelected; }
    void setHideHUDOnMouseUp(bool on) { m_hideHUDOnMouseUp = on; }
    bool hideHUDOnMouseUp() const { return m_hideHUDOnMouseUp; }
    void setKeepSelectionInCanvas(bool on) { m_keepSelectionInCanvas = on; }
    bool keepSelectionInCanvas() const { return m_keepSelectionInCanvas; }
    // Set by the canvas on selection and as the pointer enters and leaves it.
    void setSelectionHasFocus(bool on) { m_selectionHasFocus = on; }
    bool selectionHasFocus() const { return m_selectionHasFocus; }
    void setDrawSelectionFrame(bool on) { m_drawSelectionFrame = on; }
    bool drawSelectionFrame() const { return m_drawSelectionFrame; }
    void setSelectionFrameDashed(bool on) { m_selectionFrameDashed = on; }
    bool selectionFrameDashed() const { return m_selectionFrameDashed; }
    // The measurement text is shown (during a move or resize, or toggled by the s key).
    void setDrawMetrics(bool on) { m_drawMetrics = on; }
    bool drawsMetrics() const { return m_drawMetrics; }
    bool showGuides() const { return m_showGuides; }
    bool showDebug() const { return m_showDebug; }
    void setStrokeColor(const gfx::Color& color) { m_strokeColor = color; }
    const gfx::Color& strokeColor() const { return m_strokeColor; }
    void setFillColor(const gfx::Color& color) { m_fillColor = color; }
    const gfx::Color& fillColor() const { return m_fillColor; }
    void setAnchorHandle(int handle) { m_anchorHandle = handle; }
    int anchorHandle() const { return m_anchorHandle; }
    void setAnchorPosition(int handle) { m_anchorPosition = handle; }
    int anchorPosition() const { return m_anchorPosition; }
    // Converts lengths for labels (shared with the process-wide registry).
    void setValueTransformer(std::shared_ptr<const appkit::ValueTransformer> transformer) { m_unitTransformer = std::move(transformer); }
    const std::shared_ptr<const appkit::ValueTransformer>& valueTransformer() const { return m_unitTransformer; }
    // The turn of the selected object, in degrees clockwise on screen; markers that do not turn
    // ignore it.
    virtual void setAngle(double) {}
    // The modifier flags of the press that selected the object.
    void setSelectionModifierFlags(quint64 flags) { m_selectionModifierFlags = flags; }
    quint64 selectionModifierFlags() const { return m_selectionModifierFlags; }

    // --- Zoom and scroll
    // The canvas's zoom s and the view position t of the image's origin (used floored).
    void setTransformationScale(double scale, const foundation::Point& translation);
    double transformationScale() const { return m_scale; }
    // Added to the points a layer-relative model gives and taken off the points it reads back.
    void setOriginTranslation(const foundation::Point& origin) { m_originTranslation = origin; }
    foundation::Point originTranslation() const { return m_originTranslation; }
    // View to image is ctmIn then ctmInScale; image to view is ctmOutScale then ctmOut; image to
    // drawing space is ctmOutScale alone.
    foundation::AffineTransform ctmIn() const;
    foundation::AffineTransform ctmInScale() const;
    foundation::AffineTransform ctmOut() const;
    foundation::AffineTransform ctmOutScale() const;
    foundation::AffineTransform translateOriginIn() const;
    foundation::AffineTransform translateOriginOut() const;
    // A view point in image coordinates: (p − floor(t)) / s.
    foundation::Point convertPoint(const foundation::Point& viewPoint) const;
    // An image rectangle in view coordinates.
    foundation::Rect adjustRectToView(const foundation::Rect& imageRect) const;
    // The image point under an event: its window location in the target view, then convertPoint.
    // Without a view the window location stands for the view point.
    foundation::Point locationOfEvent(const appkit::InputEvent& event) const;

    // The measurement text for the current drag: the size while resizing, the origin while moving
    // a marker without an anchor handle; empty otherwise.
    virtual QString metricsText() const;

    int trackingMode() const { return m_trackingMode; }
    // A change of mode asks the view to rebuild its cursor rectangles. Models set the selecting
    // mode so the next press draws out a new rectangle, and none to cancel that.
    void setTrackingMode(int mode);
    // The handle the last hit test found (the one being dragged); 0 none.
    int resizeHandle() const { return m_resizeHandle; }
    foundation::Rect lastSelectedRect() const { return m_lastSelectedRect; }
    foundation::Point lastLocation() const { return m_lastLocation; }

    // --- Sent by the canvas
    // Whether the canvas keeps this marker for a press with these modifier flags.
    virtual bool selectionMatchesModifierFlags(quint64) const { return true; }
    // Records the press point; whether it hits a handle of a marker that can resize.
    virtual bool mouseDownInHandle(const appkit::InputEvent& event);
    // A handle starts a resize, the inside a move, elsewhere a rubber band, as the flags allow.
    virtual void mouseDown(const appkit::InputEvent& event);
    virtual void mouseDragged(const appkit::InputEvent& event);
    virtual void mouseUp(const appkit::InputEvent& event);
    // Arrows nudge by 1 (10 with Shift), Escape drops the drag and puts back the selection the
    // press found, and the letter commands. Answers whether the marker used the key.
    virtual bool keyDown(const appkit::InputEvent& event);
    // Ends a drag that will get no release (its object stopped being the selection in the middle
    // of it): the mode ends and every cursor the drag pushed goes back.
    void abandonTracking();
    virtual void flagsChanged(const appkit::InputEvent&) {}
    virtual void magnifyWithEvent(const appkit::InputEvent&) {}
    virtual void rotateWithEvent(const appkit::InputEvent&) {}
    // Cursor rectangles in view coordinates, clipped to the view's visible rectangle.
    virtual void resetCursorRectsForView(SelectionMarkerTarget& view);
    // Draws with the context's user space the view's (y up); saves and restores its state.
    virtual void drawSelectionMarker(gfx::Context& context);

    // --- Hit testing and constraints (hooks)
    // Tries the handle ids in order over their hit squares; records the first hit.
    virtual bool pointInGrabHandle(const foundation::Point& point);
    // May this point start the mode: the handles for resizing, nothing for any other mode.
    virtual bool pointInGrabHandle(const foundation::Point& point, int trackingMode);
    // The hit square of a handle on a rectangle, its side 12 view points (scale: image units per
    // view point). Empty for an id without a position.
    virtual foundation::Rect grabHandleRect(int handle, const foundation::Rect& rect, float scale) const;
    virtual bool selectionContainsPoint(const foundation::Point& point) const;
    // The selection's outline (image coordinates): its rectangle here.
    virtual QPainterPath selectedPath() const;
    // Outer bounds, maximum size and aspect ratio, with the edge priority for the ratio.
    virtual void constrainSelectedRectAfterResize(const foundation::Size& edgePriority);
    virtual foundation::Rect constrainRect(const foundation::Rect& rect, double aspectRatio,
                                           const foundation::Size& edgePriority) const;
    // The selection with the dragged edges on the guides they touch; only the guides are kept.
    virtual foundation::Rect snapResizeToGuides();

protected:
    explicit SelectionMarker(SelectionMarkerTarget* target);

    // Whether resizing keeps the centre unless Option is held.
    virtual bool forceLockedCenter() const { return false; }
    virtual void startSelectingAtPoint(const foundation::Point& point);
    virtual void continueSelectingAtPoint(const foundation::Point& point);
    virtual void stopSelectingAtPoint(const foundation::Point& point);
    virtual void startMovingAtPoint(const foundation::Point& point);
    virtual void continueMovingAtPoint(const foundation::Point& point);
    virtual void stopMovingAtPoint(const foundation::Point& point);
    virtual void startResizingAtPoint(const foundation::Point& point);
    virtual void continueResizingAtPoint(const foundation::Point& point, const foundation::Size& delta);
    virtual void stopResizingAtPoint(const foundation::Point& point);
    // After each move step; subclasses that must stay inside their bounds clamp here.
    virtual void checkSelectionBounds() {}
    virtual void updateSelectionAfterMoving() {}
    virtual void snapMoveToGuides();
    virtual void snapSelectionMoveToGuides();

    // Drawing (the context translated by floor(t), so a point is image point × s).
    virtual bool shouldDrawSelectionMarker() const { return true; }
    virtual void drawSelection(gfx::Context& context) { drawCropMarker(context); }
    // The dark overlay, the frame and the square handles of the selection.
    void drawCropMarker(gfx::Context& context);
    virtual void drawHandles(gfx::Context&) {}
    virtual void drawHandle(gfx::Context& context, int handle, const foundation::Point& point, unsigned options);
    virtual QPainterPath grabHandlePath(int handle, const foundation::Point& point) const;
    virtual foundation::Point grabHandlePoint(int handle, const foundation::Rect& rect) const;
    // The guides the current drag touches, in the guide colour.
    virtual void drawGuides(gfx::Context& context);
    // While the metrics are on: the size being dragged out or the origin being moved as a label
    // beside the pointer, and the line from the centre anchor to its point of the bounds.
    virtual void drawMetrics(gfx::Context& context);
    // A yellow line from a drawing-space point to the point of the outer bounds (or of the content)
    // that the handle id names, ending in a disc.
    void drawAnchorFromPoint(gfx::Context& context, const foundation::Point& point, int anchor) const;
    void drawAnchorFromPoint(gfx::Context& context, const foundation::Point& from, const foundation::Point& to) const;
    // Labels (SelectionMarkerLabel) kept inside the view.
    void drawText(gfx::Context& context, const QString& text, const foundation::Point& point, int arrowEdge = 0) const;
    void drawTextInRect(gfx::Context& context, const QString& text, const foundation::Rect& rect, int location) const;
    // The pointer now (outside the event stream) in drawing space; the origin without a view.
    foundation::Point mouseLocationInDrawingSpace() const;
    // The anchor yellow of handles and anchor lines.
    static gfx::Color anchorColor();

    // Drawing space: an image rectangle scaled by s, made integral.
    foundation::Rect scaledRect(const foundation::Rect& imageRect) const;
    // The view's bounds in drawing space; empty without a view.
    foundation::Rect viewRect() const;
    // A view rectangle clipped to the target's visible rectangle.
    static foundation::Rect visibleCursorRect(const SelectionMarkerTarget& view, const foundation::Rect& rect);
    foundation::Point flooredTranslation() const;
    // Image units per view point (1/s), in single precision.
    float grabberScale() const;
    void pushCursor(const appkit::Cursor& cursor);
    void popCursor();

    // Per-drag state, and the selection as the subclasses edit it.
    foundation::Rect m_selectedRect;
    foundation::Rect m_lastSelectedRect;
    foundation::Point m_lastLocation;
    int m_trackingMode = trackingModeNone;
    int m_resizeHandle = kGrabNone;
    bool m_lockCenter = false;
    bool m_drawMetrics = false;
    bool m_showGuides = false;
    IFSelectionGuides::GuideList m_guideArray;

private:
    // Ends a drag the way a release would: the cursor it pushed goes back, the guides go.
    void endDragDisplay();

    SelectionMarkerTarget* m_target = nullptr;
    std::weak_ptr<void> m_targetLifetime;
    quint64 m_selectionModifierFlags = 0;
    bool m_canSelect = true;
    bool m_canResize = true;
    bool m_canMove = true;
    bool m_isContinuous = true;
    bool m_showMetrics = false;
    bool m_bindHorizontalResize = false;
    bool m_bindVerticalResize = false;
    bool m_keepAspectRatio = false;
    double m_aspectRatio = 16.0 / 9.0;
    bool m_darkOverlay = false;
    bool m_showHUDWhenSelected = true;
    bool m_hideHUDOnMouseUp = false;
    bool m_selectionHasFocus = true;
    bool m_drawSelectionFrame = true;
    bool m_selectionFrameDashed = false;
    double m_contentScale = 1.0;
    foundation::Size m_contentSize;
    bool m_hasOuterBounds = false;
    foundation::Rect m_outerBounds;
    bool m_hasMaximumSize = false;
    foundation::Size m_maximumSize;
    double m_scale = 1.0;
    foundation::Point m_translation;  // floored
    foundation::Point m_originTranslation;
    gfx::Color m_fillColor;
    gfx::Color m_strokeColor;
    int m_anchorHandle = kGrabNone;
    int m_anchorPosition = kGrabNone;
    bool m_keepSelectionInCanvas = false;
    std::shared_ptr<IFSelectionGuides> m_guides;
    std::shared_ptr<const appkit::ValueTransformer> m_unitTransformer;
    bool m_showDebug = false;
    int m_pushedCursors = 0;
};

// (min x, min y, |dx|, |dy|) of two points.
foundation::Rect rectFromPoints(const foundation::Point& a, const foundation::Point& b);
