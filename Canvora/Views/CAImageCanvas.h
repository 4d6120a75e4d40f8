#pragma once
// The preview canvas of every editor: a layer-hosting view whose own layer tree shows the document
// and everything over it. Root first, sublayers bottom to top: the root (rounded, masking, coloured
// by the background shade) > the image layer (drawn by the delegate at the content step, scaled by
// zoom ÷ step) > the selection layer (marker and pins) > the tooltip layer > the status line along
// the top > the button strip just outside the left edge.
//
// Image coordinates map to canvas coordinates as view = image × s + t, s the zoom and t the origin
// of the image layer's frame; markers and pins get s and t after every zoom, pan and installation.
// The zoom runs from half the fit to 1.0; crossing into another content step resizes the image
// layer at once and draws it again 2 seconds after the last such change (the timer comes from
// foundation::TimerService::shared() when the canvas is made). The owner calls invalidateTimers
// before it lets the canvas go.
#include "Canvora.h"
#include "appkit/Layer.h"

#include <QMutex>
#include <QPainterPath>

#include <array>
#include <memory>
#include <optional>

class CAButtonGroup;
class CACanvasButtonLayer;
class CACanvasInfoLayer;
class SelectionLayer;
namespace foundation {
class TimerService;
}

class CAImageCanvas : public Canvora, public appkit::LayerDelegate {
    Q_OBJECT
public:
    // The content steps, in order: the resolution relative to full size the image layer is drawn at.
    static constexpr std::array<double, 8> kContentSteps{0.1, 0.25, 0.3, 0.4, 0.5, 0.6, 0.75, 1.0};
    // The first step not smaller than the zoom (1.0 above 0.75).
    static double contentStepForZoom(double zoom);
    static constexpr double kEdgeOffset = 50.0;
    static constexpr double kDelayedDisplaySeconds = 2.0;
    static constexpr double kTooltipSeconds = 3.0;
    static constexpr double kStatusLineHeight = 22.0;
    // How far (in x or y, strictly more) a Command-drag goes before the canvas's picture is dragged out.
    static constexpr double kDragOutDistance = 5.0;
    // Shown when a marker that draws out a new selection is installed.
    static constexpr const char* kClickToPositionTooltip = "Click to position...";

    explicit CAImageCanvas(QWidget* parent = nullptr);
    ~CAImageCanvas() override;

    // Drops a pending delayed redraw without drawing.
    void invalidateTimers();
    bool hasPendingDelayedDisplay() const;
    // Draws the document again through the delegate, and the selection layer.
    void setNeedsDisplay() override;
    // The same whatever the rectangle.
    void setNeedsDisplayInRect(const foundation::Rect& rect) override;
    // The selection layer only.
    void setLayerNeedsDisplay();
    // The image layer through the delegate, the tooltip box into the tooltip layer.
    void drawLayer(appkit::Layer& layer, gfx::Context& context) override;
    void setCornerRadius(double radius);
    // Stores the tag and colours the root layer at once (0 light … 4 black, 10 blue, others medium).
    void setBackgroundShade(int shade) override;
    // A path in image coordinates outlined over the image (a drop target); none clears it.
    void setDropZoneHighlightPath(std::optional<QPainterPath> path);

    // --- content geometry and zoom
    bool allowContentScaling() const { return m_allowContentScaling; }
    void setAllowContentScaling(bool allow);
    void setContentSize(const foundation::Size& size) { setContentSizeScaleToFit(size, true); }
    // Stores the size, resets the step to 1.0 and works out the fit; with the flag, zooms to fit.
    void setContentSizeScaleToFit(const foundation::Size& size, bool scaleToFit);
    void setZoomScaleAnimated(double scale, bool animated) override;
    void zoomToFitCanvas() { setZoomScaleAnimated(m_fitScale, true); }
    // The zoom at which the rectangle (image pixels) fits the canvas less its margin; the view is
    // not moved to it.
    void zoomToFitRect(const foundation::Rect& rect);
    // 100 % around the pointer (the point given does not matter); works while zooming is off too.
    void zoomInToPoint(const foundation::Point& point);
    // (Re)starts the 2-second timer that draws the document again.
    void setDelayedNeedsDisplay();
    // A window point in image coordinates.
    foundation::Point convertPointToImageLayer(const foundation::Point& windowPoint) const;
    // An image rectangle in canvas coordinates: scaled, made integral, moved by t.
    foundation::Rect convertSelectionRectToView(const foundation::Rect& imageRect) const;
    // Clamps a proposed position of a layer so that its frame, grown by the overrun, does not open
    // a gap inside its superlayer along an axis in which it does not fit; an axis in which it
    // fits keeps the current position. `outOfBounds` tells whether anything was pulled back.
    static foundation::Point checkLayerPosition(foundation::Point proposed, const appkit::Layer& layer,
                                                const foundation::Size& overrun, bool* outOfBounds = nullptr);
    bool isMoving() const { return m_isMoving; }
    bool isMoveOutOfBounds() const { return m_isMoveOutOfBounds; }

    // --- selection
    void setSelectionObject(SelectionObject* object) override;
    void setSelectionMarker(SelectionMarker* marker) override;
    // Also hands the pin the current zoom and image origin.
    void addSelectionPin(SelectionMarkerPin* pin) override;
    void removeSelectionPins() override;
    // Hands the zoom and the image layer's origin to the marker, the pins and the selection layer,
    // and shows the selection layer again.
    void updateSelectionMarkerGeometry();
    // The image layer frame's origin in canvas coordinates (t).
    foundation::Point imageOrigin() const override;

    // --- tooltip, status line, button strip
    // Shows the text in the middle of the canvas for 3 seconds (a new one replaces it).
    void showTooltip(const QString& text);
    // The status line's text; it fades in with a text and out without one.
    void setStatusText(const std::optional<QString>& text);
    // The strip shows the group (sliding in) or, with none, slides out.
    void setButtonGroup(const std::shared_ptr<CAButtonGroup>& group);

    // --- the context menu for an event. The primary button (a Control-click too) gets the canvas
    // menu; another button the menu of the pin under the pointer, else the selected object's own,
    // else the delegate's for the selected object, else the delegate's for the event, else the
    // canvas menu. The first answer is used as it comes back: no menu at all when `menu` is empty.
    CanvasContextMenu menuForEvent(const appkit::InputEvent& event);

    // --- the layer tree
    appkit::Layer& rootLayerOfTree() { return rootLayer(); }
    appkit::Layer& imageLayer() { return *m_imageLayer; }
    SelectionLayer& selectionLayer() { return *m_selectionLayer; }
    appkit::Layer& toolTipLayer() { return *m_toolTipLayer; }
    CACanvasInfoLayer& canvasInfoLayer() { return *m_canvasInfoLayer; }
    CACanvasButtonLayer& canvasButtonLayer() { return *m_canvasButtonLayer; }
    unsigned canvasToolbarLocation() const { return m_canvasToolbarLocation; }
    double edgeOffset() const { return m_edgeOffset; }

protected:
    // The layer tree alone: the view itself draws nothing.
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void viewDidEndLiveResize() override;

    void mouseDown(const appkit::InputEvent& event) override;
    void mouseDragged(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    void mouseEntered(const appkit::InputEvent& event) override;
    void mouseExited(const appkit::InputEvent& event) override;
    void keyDown(const appkit::InputEvent& event) override;
    void keyUp(const appkit::InputEvent& event) override;
    void scrollWheel(const appkit::InputEvent& event) override;
    // Selects what the delegate finds under the pointer (a miss keeps the selection), then shows
    // the context menu.
    void rightMouseDown(const appkit::InputEvent& event) override;
    // A modifier key changed: the marker hears it (its cursors and drawing follow Option, Shift,
    // Command) and the view is drawn again.
    void flagsChanged(const appkit::InputEvent& event) override;
    // A pinch: the marker's when there is one, else a zoom step by the magnification that stops
    // at 100 % going in and at the fit going out.
    void magnifyWithEvent(const appkit::InputEvent& event) override;
    // A trackpad rotation turns the marker; without one it does nothing.
    void rotateWithEvent(const appkit::InputEvent& event) override;

private:
    void frameChanged();
    void layoutOverlayLayers();
    void tooltipTimerFired();
    void updatePreviewTimerFired();
    void drawTooltip(gfx::Context& context);
    void panStep(const appkit::InputEvent& event);
    void pullBackIntoBounds();
    // Closes the live update a press opened, once.
    void endLiveUpdate();
    // Whether the selected marker keeps a press (it is drawing out a selection, or the press is on
    // one of its handles) before the delegate is asked for another object.
    bool markerKeepsPress(const appkit::InputEvent& event) const;
    // The first pin under the pointer, the current marker left out; none.
    SelectionMarkerPin* pinAtEvent(const appkit::InputEvent& event) const;
    // Runs `work` later only while the canvas lives.
    std::function<void()> whileAlive(std::function<void()> work);

    std::shared_ptr<appkit::Layer> m_imageLayer;
    std::shared_ptr<SelectionLayer> m_selectionLayer;
    std::shared_ptr<appkit::Layer> m_toolTipLayer;
    std::shared_ptr<CACanvasInfoLayer> m_canvasInfoLayer;
    std::shared_ptr<CACanvasButtonLayer> m_canvasButtonLayer;
    unsigned m_canvasToolbarLocation = 1;
    // The object a press put into live update, until the release (or its deselection) ends it.
    SelectionObject* m_liveUpdateObject = nullptr;
    bool m_isMoving = false;
    bool m_isMoveOutOfBounds = false;
    bool m_allowContentScaling = true;
    double m_edgeOffset = kEdgeOffset;
    foundation::TimerService& m_timers;
    mutable QMutex m_previewDelayLock;
    quint64 m_updatePreviewTimer = 0;
    quint64 m_tooltipTimer = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
