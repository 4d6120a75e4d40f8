/*
 * Shows a document picture in a stack of layers, with the selection marker, pins, tooltip, status
 * line and button strip above it, and turns mouse, key and gesture input into zooming, panning and
 * selection changes. The zoom is kept as a document-to-view scale, while the picture's layer may
 * hold a reduced bitmap size; the layer's own scale is the zoom divided by that reduction. After a
 * zoom or pan, the new scale and picture origin are handed to the marker and pins, which are
 * hidden while a zoom runs. A press goes through buttons, pins, the current marker and the
 * delegate in that order, and a drag it starts is bracketed by live update calls to the selected
 * object. Work put off to timers or animation ends is wrapped so that it does nothing once the
 * canvas is gone.
 */
#include "CAImageCanvas.h"

#include "CAButton.h"
#include "CAButtonGroup.h"
#include "CACanvasButtonLayer.h"
#include "CACanvasInfoLayer.h"
#include "CanvoraRoundedRect.h"
#include "SelectionLayer.h"
#include "SelectionMarkerPin.h"
#include "appkit/Cursor.h"
#include "appkit/LayerTransaction.h"
#include "appkit/widgets/MenuBuilder.h"
#include "foundation/NotificationCenter.h"
#include "foundation/TimerService.h"
#include "gfx/Context.h"
#include "text/AttributedString.h"
#include "text/Font.h"
#include "text/Line.h"

#include <QCursor>
#include <QMenu>
#include <QMutexLocker>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using appkit::InputEvent;
using appkit::Layer;
using appkit::LayerTransaction;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// A transaction whose changes do not animate, for the scope of the object.
struct InstantChanges {
    // The begin here is matched by the commit in the destructor, so an early return cannot leave
    // the transaction open. Copying is deleted because a copy would commit twice for one begin.
    InstantChanges()
    {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
    ~InstantChanges() { LayerTransaction::commit(); }
    InstantChanges(const InstantChanges&) = delete;
    InstantChanges& operator=(const InstantChanges&) = delete;
};

// Available length over extent; an extent without size fits at any scale.
double fitRatio(double available, double extent)
{
    // Infinity drops out of a minimum taken with finite values, so callers need no special case
    // for an empty picture. A length of 800 over 1600 gives 0.5, and over 0 gives infinity.
    return extent > 0 ? available / extent : std::numeric_limits<double>::infinity();
}

// The frame a layer's model values give (not the values an animation shows on the way).
Rect modelFrame(const Layer& layer)
{
    // The anchor is moved to the origin, the transform applied, and the result moved to the
    // position. Bounds of 1000 x 800 with a centre anchor, scale 0.5 and position (400, 300) give
    // a frame at (150, 100) of size 500 x 400.
    const Rect b = layer.bounds();
    const Point anchor = layer.anchorPoint();
    const Point position = layer.position();
    const QTransform m = QTransform::fromTranslate(-anchor.x * b.width() - b.minX(), -anchor.y * b.height() - b.minY())
                         * layer.transform() * QTransform::fromTranslate(position.x, position.y);
    const QRectF mapped = m.mapRect(QRectF(b.minX(), b.minY(), b.width(), b.height()));
    return Rect(mapped.x(), mapped.y(), mapped.width(), mapped.height());
}

// Sets a key at once and shows the change over `duration` seconds with an ease in and out.
void animateKey(Layer& layer, const QString& key, const QVariant& value, double duration,
                appkit::LayerAnimation::Timing timing = appkit::LayerAnimation::Timing::EaseInEaseOut)
{
    // Read before the key is set, so a change that interrupts a running animation starts from what
    // is on screen and does not jump.
    const QVariant shown = layer.presentationValueForKey(key);
    {
        InstantChanges instant;
        layer.setValueForKey(key, value);
    }
    appkit::LayerAnimation animation = appkit::LayerAnimation::basic(key, shown, QVariant(), duration);
    animation.timing = timing;
    layer.addAnimation(animation, key);
}

// The tooltip covers the whole canvas but only informs: presses go to the layers below it.
class TooltipLayer : public Layer {
public:
    Layer* hitTest(Point) override { return nullptr; }
};

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white), 1.0f);
}

}  // namespace

double CAImageCanvas::contentStepForZoom(double zoom)
{
    // The first step not below the zoom wins, so for zooms up to 1 the layer is shown at its own
    // size or smaller and not enlarged. Above the listed steps the full size is used.
    for (double step : kContentSteps)
        if (step >= zoom)
            return step;
    return 1.0;
}

CAImageCanvas::CAImageCanvas(QWidget* parent)
    : Canvora(parent), m_timers(foundation::TimerService::shared())
{
    const Rect b = bounds();
    const double W = b.width(), H = b.height();
    Layer& root = rootLayer();
    // Lasts to the end of the constructor, so the initial placement of the layers does not
    // animate.
    InstantChanges instant;
    root.setBounds(b);
    root.setMasksToBounds(true);
    root.setNeedsDisplayOnBoundsChange(true);
    root.setCornerRadius(8.0);
    root.setBackgroundColor(grey(0.33));
    // Gives the same grey as the line above, and also stores the shade and sets the checkerboard
    // colours that go with it.
    setBackgroundShade(2);

    m_imageLayer = Layer::make();
    m_imageLayer->setName(QStringLiteral("image"));
    m_imageLayer->setPosition(Point(W / 2, H / 2));
    m_imageLayer->setAnchorPoint(Point(0.5, 0.5));
    m_imageLayer->setDelegate(this);
    root.addSublayer(m_imageLayer);

    m_selectionLayer = SelectionLayer::make();
    m_selectionLayer->setName(QStringLiteral("selection"));
    m_selectionLayer->setBounds(b);
    m_selectionLayer->setPosition(Point(0, 0));
    m_selectionLayer->setAnchorPoint(Point(0, 0));
    m_selectionLayer->setTransform(QTransform());
    root.addSublayer(m_selectionLayer);

    m_toolTipLayer = std::make_shared<TooltipLayer>();
    m_toolTipLayer->setName(QStringLiteral("tooltip"));
    m_toolTipLayer->setDelegate(this);
    m_toolTipLayer->setBounds(b);
    m_toolTipLayer->setPosition(Point(W / 2, H / 2));
    // The centre anchor makes the shrinking in tooltipTimerFired close in on the middle of the
    // canvas.
    m_toolTipLayer->setAnchorPoint(Point(0.5, 0.5));
    m_toolTipLayer->setTransform(QTransform());
    m_toolTipLayer->setOpacity(0);
    m_toolTipLayer->setNeedsDisplayOnBoundsChange(true);
    root.addSublayer(m_toolTipLayer);

    m_canvasInfoLayer = CACanvasInfoLayer::make();
    m_canvasInfoLayer->setName(QStringLiteral("status"));
    m_canvasInfoLayer->setNeedsDisplayOnBoundsChange(true);
    m_canvasInfoLayer->setOpacity(0);
    root.addSublayer(m_canvasInfoLayer);
    m_canvasInfoLayer->setNeedsDisplay();
    m_canvasInfoLayer->setStatusText(QString());

    m_canvasToolbarLocation = 1;
    m_canvasButtonLayer = CACanvasButtonLayer::make();
    m_canvasButtonLayer->setName(QStringLiteral("buttons"));
    m_canvasButtonLayer->setBounds(Rect(0, 0, CACanvasButtonLayer::kStripWidth, H));
    m_canvasButtonLayer->setAnchorPoint(Point(0, 0));
    // Parked one strip width left of the root layer, whose masking to its bounds hides it until it
    // is moved in.
    m_canvasButtonLayer->setPosition(Point(-CACanvasButtonLayer::kStripWidth, 0));
    m_canvasButtonLayer->setNeedsDisplayOnBoundsChange(true);
    root.addSublayer(m_canvasButtonLayer);
    m_canvasButtonLayer->setNeedsDisplay();

    // The status layer gets its first frame here; the other overlays already have their sizes.
    layoutOverlayLayers();
}

CAImageCanvas::~CAImageCanvas()
{
    // Goes first, so callbacks made by whileAlive find the token expired and skip their work from
    // here on.
    m_alive.reset();
    invalidateTimers();
    if (m_tooltipTimer)
        m_timers.cancel(m_tooltipTimer);
    // The layers hold plain references to the canvas, the marker and the pins. They are cleared so
    // that a layer that outlives the canvas cannot reach back through them.
    m_imageLayer->setDelegate(nullptr);
    m_toolTipLayer->setDelegate(nullptr);
    m_selectionLayer->setSelectionMarker(nullptr);
    m_selectionLayer->removeSelectionPins();
}

std::function<void()> CAImageCanvas::whileAlive(std::function<void()> work)
{
    // The callback holds the token weakly; a strong copy would keep it valid after the destructor
    // has reset it. The check is made when the callback runs, not when it is made.
    std::weak_ptr<int> alive = m_alive;
    return [alive, work = std::move(work)] {
        if (alive.lock())
            work();
    };
}

// --- timers and redisplay ---------------------------------------------------------------------

void CAImageCanvas::invalidateTimers()
{
    // The lock guards the timer id, where 0 means that no delayed redraw is pending.
    QMutexLocker lock(&m_previewDelayLock);
    if (m_updatePreviewTimer) {
        m_timers.cancel(m_updatePreviewTimer);
        m_updatePreviewTimer = 0;
    }
}

bool CAImageCanvas::hasPendingDelayedDisplay() const
{
    QMutexLocker lock(&m_previewDelayLock);
    return m_updatePreviewTimer != 0;
}

void CAImageCanvas::setDelayedNeedsDisplay()
{
    // Zoom steps that change the bitmap size end here, so a quick run of them costs one repaint.
    // Calls at 0, 1 and 1.5 seconds repaint once, at 3.5 seconds.
    QMutexLocker lock(&m_previewDelayLock);
    // A pending timer is moved to 2 seconds from now.
    if (m_updatePreviewTimer)
        m_timers.cancel(m_updatePreviewTimer);
    m_updatePreviewTimer = m_timers.schedule(kDelayedDisplaySeconds, whileAlive([this] { updatePreviewTimerFired(); }));
}

void CAImageCanvas::updatePreviewTimerFired()
{
    {
        // The id is cleared in a scope of its own, so the lock is free again before the redraw is
        // asked for and hasPendingDelayedDisplay already answers false.
        QMutexLocker lock(&m_previewDelayLock);
        m_updatePreviewTimer = 0;
    }
    setNeedsDisplay();
}

void CAImageCanvas::setNeedsDisplay()
{
    // Repainting the picture asks the delegate to draw the document again, so changes that touch
    // just the marker or the pins use setLayerNeedsDisplay instead.
    m_imageLayer->setNeedsDisplay();
    m_selectionLayer->setNeedsDisplay();
}

void CAImageCanvas::setNeedsDisplayInRect(const Rect&)
{
    // The rectangle is not used; the whole picture and the selection layer are marked.
    setNeedsDisplay();
}

void CAImageCanvas::setLayerNeedsDisplay()
{
    m_selectionLayer->setNeedsDisplay();
}

void CAImageCanvas::drawRect(const Rect& dirtyRect, appkit::YUpPainter& painter)
{
    appkit::LayerHostView::drawRect(dirtyRect, painter);
}

void CAImageCanvas::drawLayer(Layer& layer, gfx::Context& context)
{
    // The canvas is the delegate of both the picture and the tooltip layer, so the layer's
    // identity decides what is drawn. The bounds passed on are the picture's reduced size when a
    // content step below 1 is in use.
    if (&layer == m_imageLayer.get()) {
        if (CanvasDelegate* d = delegate())
            d->imageViewDrawRect(*this, layer.bounds(), context);
    } else if (&layer == m_toolTipLayer.get()) {
        drawTooltip(context);
    }
}

void CAImageCanvas::setCornerRadius(double radius)
{
    rootLayer().setCornerRadius(radius);
}

void CAImageCanvas::setBackgroundShade(int shade)
{
    storeBackgroundShade(shade);
    QColor color;
    // Shades 0 to 2 also set the checkerboard colours, while 3, 4 and the blue shade keep the ones
    // already set. An unknown value is shown like shade 1.
    switch (shade) {
    case 0: color = grey(0.73); setCheckerboardColors(0.8, 0.6); break;
    case 1: color = grey(0.5); setCheckerboardColors(0.6, 0.4); break;
    case 2: color = grey(0.33); setCheckerboardColors(0.4, 0.2); break;
    case 3: color = grey(0.15); break;
    case 4: color = grey(0.02); break;
    case kBlueBackgroundShade: color = QColor::fromRgbF(118.0f / 255, 172.0f / 255, 253.0f / 255, 1.0f); break;
    default: color = grey(0.5); setCheckerboardColors(0.6, 0.4); break;
    }
    rootLayer().setBackgroundColor(color);
}

void CAImageCanvas::setDropZoneHighlightPath(std::optional<QPainterPath> path)
{
    m_selectionLayer->setDropZoneHighlightPath(std::move(path));
}

// --- size changes -----------------------------------------------------------------------------

void CAImageCanvas::resizeEvent(QResizeEvent* event)
{
    Canvora::resizeEvent(event);
    // The layout below works from the root layer's bounds, so the base class handles the new size
    // first.
    frameChanged();
}

void CAImageCanvas::layoutOverlayLayers()
{
    // Works from the root layer's current bounds and holds no state, so it can be called as often
    // as needed.
    const Rect b = rootLayer().bounds();
    InstantChanges instant;
    m_selectionLayer->setBounds(b);
    m_toolTipLayer->setBounds(b);
    m_toolTipLayer->setPosition(Point(b.midX(), b.midY()));
    // A band along the top edge.
    m_canvasInfoLayer->setFrame(Rect(b.minX(), b.maxY() - kStatusLineHeight, b.width(), kStatusLineHeight));
    // Just the bounds follow the canvas height. The position is left alone, so the strip stays
    // slid in or out as it was.
    m_canvasButtonLayer->setBounds(Rect(0, 0, CACanvasButtonLayer::kStripWidth, b.height()));
}

void CAImageCanvas::frameChanged()
{
    layoutOverlayLayers();
    if (!inLiveResize()) {
        // The document is the same size, but the view around it is not, so the size is passed in
        // again.
        setContentSize(m_contentSize);
        m_imageLayer->setNeedsDisplay();
        return;
    }
    // While the window is being resized the document is shown fitted; the zoom is left alone.
    const Rect b = rootLayer().bounds();
    // The document is not enlarged beyond 100 %. With no edge offset, a 1600 x 900 document in an
    // 800 x 600 view gives min(1, 0.5, 0.67) = 0.5.
    const double k = std::min({1.0, fitRatio(b.width() - m_edgeOffset, m_contentSize.width),
                               fitRatio(b.height() - m_edgeOffset, m_contentSize.height)});
    {
        InstantChanges instant;
        m_imageLayer->setAnchorPoint(Point(0.5, 0.5));
        m_imageLayer->setPosition(Point(b.midX(), b.midY()));
        // The layer's bounds are already reduced by the content scale, so it is divided out here.
        // At a fit of 0.5 with bounds at half size, the layer's own scale is 1.
        m_imageLayer->setScale(k / m_contentScale, k / m_contentScale);
        m_toolTipLayer->setPosition(Point(b.midX(), b.midY()));
        // The marker is still placed for the stored zoom, not for this temporary fit, so it is
        // hidden until updateSelectionMarkerGeometry shows it again.
        m_selectionLayer->setOpacity(0);
    }
    m_imageLayer->setNeedsDisplay();
}

void CAImageCanvas::viewDidEndLiveResize()
{
    setContentSize(m_contentSize);
    m_imageLayer->setNeedsDisplay();
}

// --- content geometry and zoom ----------------------------------------------------------------

void CAImageCanvas::setAllowContentScaling(bool allow)
{
    if (allow == m_allowContentScaling)
        return;
    m_allowContentScaling = allow;
    setContentSize(m_contentSize);
}

void CAImageCanvas::setContentSizeScaleToFit(const Size& size, bool scaleToFit)
{
    InstantChanges instant;
    // The bounds and m_contentScale change together: the layer's scale is computed as zoom over
    // content scale, so a mismatch would show the document at the wrong size.
    m_imageLayer->setBounds(Rect(0, 0, size.width, size.height));
    m_contentSize = size;
    m_contentScale = 1.0;

    const Rect b = rootLayer().bounds();
    const float fx = float(fitRatio(b.width() - m_edgeOffset, size.width));
    const float fy = float(fitRatio(b.height() - m_edgeOffset, size.height));
    float fit = std::min(fx, fy);
    // The negated test also catches infinity, from a document without size, and NaN; both become a
    // fit of 1.
    if (!(fit <= 1.0f))
        fit = 1.0f;
    m_fitScale = fit;
    // Leaves room to zoom out to half the fit: a fit of 0.5 allows zooms down to 0.25. The zoom
    // call below needs this value, as it refuses anything smaller.
    m_minimumScale = m_fitScale * 0.5;
    Q_EMIT fitScaleChanged();
    Q_EMIT minimumScaleChanged();

    if (scaleToFit)
        setZoomScaleAnimated(m_fitScale, true);
    // Needed even when no zoom ran or the zoom was refused, because the picture's frame has
    // changed with its bounds.
    updateSelectionMarkerGeometry();
}

void CAImageCanvas::setZoomScaleAnimated(double scale, bool animated)
{
    if (!m_zoomEnabled)
        return;
    double z = scale;
    // A request above 100 % counts as 100 %, and is dropped when the zoom is already there. A
    // request for exactly 1 still runs, which lets a document whose fit is 1 return to its centred
    // state.
    if (z > 1.0) {
        z = 1.0;
        if (m_zoomScale == 1.0)
            return;
    }
    // A refused request leaves everything as it was, the pannable state included.
    if (z < m_minimumScale)
        return;

    m_zoomScale = z;
    Q_EMIT zoomScaleChanged();
    {
        InstantChanges instant;
        // The marker would jump to its final place while the picture is still moving, so it stays
        // hidden until the completion block below places it.
        m_selectionLayer->setOpacity(0);
    }

    bool stepChanged = false;
    // Two nested transactions: the outer one covers the change of bounds, and the inner one gives
    // the scale and position their duration and completion block.
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(!animated);
    if (m_allowContentScaling) {
        const double step = contentStepForZoom(z);
        if (step != m_contentScale) {
            // With a step of 0.5, a 1001 x 601 document gets bounds of 500 x 300. At a zoom of 0.4
            // the layer is then scaled by 0.4 / 0.5 = 0.8.
            m_imageLayer->setBounds(Rect(0, 0, std::floor(m_contentSize.width * step), std::floor(m_contentSize.height * step)));
            m_contentScale = step;
            stepChanged = true;
        }
    }
    LayerTransaction::begin();
    LayerTransaction::setCompletionBlock(whileAlive([this] { updateSelectionMarkerGeometry(); }));
    if (animated)
        LayerTransaction::setAnimationDuration(0.5);
    else
        LayerTransaction::setDisableActions(true);
    // At or below the fit the picture is centred and m_zoomImage goes off, which turns off wheel
    // scrolling and the Space key's panning.
    if (m_zoomScale <= m_fitScale) {
        const Rect b = rootLayer().bounds();
        m_imageLayer->setAnchorPoint(Point(0.5, 0.5));
        m_imageLayer->setPosition(Point(b.midX(), b.midY()));
        m_zoomImage = false;
    } else {
        // Zooming above the fit scales about the layer's current anchor.
        m_zoomImage = true;
    }
    m_imageLayer->setScale(m_zoomScale / m_contentScale, m_zoomScale / m_contentScale);
    LayerTransaction::commit();
    LayerTransaction::commit();

    invalidateCursorRects();
    if (stepChanged) {
        // Bounds of a new size need a new rendering, put off by the delay so that a pinch through
        // several steps does not repaint at each one.
        if (m_selectionMarker)
            m_selectionMarker->setContentScale(m_contentScale);
        setDelayedNeedsDisplay();
    }
}

void CAImageCanvas::zoomToFitRect(const Rect& rect)
{
    const Rect b = rootLayer().bounds();
    // The rectangle's size sets the zoom, at most 100 %. A result below the minimum is refused by
    // setZoomScaleAnimated and changes nothing.
    setZoomScaleAnimated(std::min({1.0, fitRatio(b.width() - m_edgeOffset, rect.width()),
                                   fitRatio(b.height() - m_edgeOffset, rect.height())}),
                         true);
}

void CAImageCanvas::zoomInToPoint(const Point&)
{
    // The root layer's space is the canvas's.
    const Point m = convertPointFromWindow(mouseLocationInWindow());
    const Rect b = rootLayer().bounds();

    if (!(m_zoomScale > 1.0))
        m_zoomScale = 1.0;
    Q_EMIT zoomScaleChanged();
    m_zoomImage = true;
    {
        InstantChanges instant;
        m_selectionLayer->setOpacity(0);
    }

    bool stepChanged = false;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    // Full-size bounds go back before the scale is set, so at 100 % the layer ends with a scale of
    // 1.
    if (m_contentScale != 1.0) {
        m_imageLayer->setBounds(Rect(0, 0, std::floor(m_contentSize.width), std::floor(m_contentSize.height)));
        m_contentScale = 1.0;
        stepChanged = true;
    }
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(false);
    LayerTransaction::setAnimationDuration(0.25);
    // The repaint waits for the end of the animation. The marker learns the new content scale in
    // the same step, after its geometry has been updated.
    LayerTransaction::setCompletionBlock(whileAlive([this, stepChanged] {
        updateSelectionMarkerGeometry();
        if (stepChanged) {
            if (m_selectionMarker)
                m_selectionMarker->setContentScale(m_contentScale);
            setNeedsDisplay();
        }
    }));
    // The document point at the pointer's fractions of the canvas comes under the pointer.
    const double ax = b.width() > 0 ? m.x / b.width() : 0.5;
    const double ay = b.height() > 0 ? m.y / b.height() : 0.5;
    m_imageLayer->setAnchorPoint(Point(ax, ay));
    m_imageLayer->setScale(m_zoomScale / m_contentScale, m_zoomScale / m_contentScale);
    m_imageLayer->setPosition(m);
    LayerTransaction::commit();
    LayerTransaction::commit();
}

Point CAImageCanvas::imageOrigin() const
{
    // Taken from the model values, so during an animation the conversions below already use the
    // final place.
    return modelFrame(*m_imageLayer).origin;
}

Point CAImageCanvas::convertPointToImageLayer(const Point& windowPoint) const
{
    // The result is in full-size document pixels, since the zoom is divided out and not the
    // layer's own scale. With the origin at (100, 50) and a zoom of 0.5, view point (300, 250)
    // becomes (400, 400).
    const Point view = convertPointFromWindow(windowPoint);
    const Point t = imageOrigin();
    return Point((view.x - t.x) / m_zoomScale, (view.y - t.y) / m_zoomScale);
}

Rect CAImageCanvas::convertSelectionRectToView(const Rect& imageRect) const
{
    const double s = m_zoomScale;
    // Rounded before the origin is added, so the size does not change with the fraction of the
    // origin while the picture is panned.
    const Rect scaled = Rect(imageRect.minX() * s, imageRect.minY() * s, imageRect.width() * s, imageRect.height() * s).integral();
    const Point t = imageOrigin();
    return Rect(scaled.origin.x + t.x, scaled.origin.y + t.y, scaled.size.width, scaled.size.height);
}

// Growing the frame by the overrun lets a gap of that size stand at an edge. With the superlayer
// ending at 800, the layer at 770 and an overrun of 10, the grown edge is 780, so the layer moves
// 20 and a gap of 10 is left.
Point CAImageCanvas::checkLayerPosition(Point proposed, const Layer& layer, const Size& overrun, bool* outOfBounds)
{
    if (outOfBounds)
        *outOfBounds = false;
    const Layer* superlayer = layer.superlayer();
    if (!superlayer)
        return proposed;
    const Rect S = superlayer->bounds();
    // This is the frame at the current position, not at the proposed one, so a gap that one step
    // opens is found and closed by the next call.
    const Rect f = modelFrame(layer);
    const Rect F(f.minX() - overrun.width, f.minY() - overrun.height, f.width() + 2 * overrun.width,
                 f.height() + 2 * overrun.height);
    const Point current = layer.position();
    // Along one axis: the current place while the grown frame fits, else the proposed one unless
    // the frame leaves a gap at an edge, which is closed from the current place.
    auto clamp = [outOfBounds](double proposedValue, double currentValue, double fMin, double fMax, double sMin, double sMax) {
        // The picture does not move along an axis where it fits completely, and this is not
        // reported as out of bounds.
        if (fMin >= sMin && fMax <= sMax)
            return currentValue;
        // At most one of the two corrections applies, since a gap at both ends has already
        // returned above.
        double value = proposedValue;
        if (fMax < sMax)
            value = currentValue + (sMax - fMax);
        if (fMin > sMin)
            value = currentValue - (fMin - sMin);
        if (outOfBounds && (fMax < sMax || fMin > sMin))
            *outOfBounds = true;
        return value;
    };
    proposed.x = clamp(proposed.x, current.x, F.minX(), F.maxX(), S.minX(), S.maxX());
    proposed.y = clamp(proposed.y, current.y, F.minY(), F.maxY(), S.minY(), S.maxY());
    return proposed;
}

void CAImageCanvas::panStep(const InputEvent& event)
{
    const Point position = m_imageLayer->position();
    bool corrected = false;
    // The y delta is subtracted because the layer's y axis points up while the event's delta grows
    // downwards.
    const Point clamped = checkLayerPosition(Point(position.x + event.deltaX, position.y - event.deltaY), *m_imageLayer,
                                             Size(0, 0), &corrected);
    if (corrected)
        m_isMoveOutOfBounds = true;
    {
        InstantChanges instant;
        m_imageLayer->setPosition(clamped);
    }
    updateSelectionMarkerGeometry();
}

void CAImageCanvas::pullBackIntoBounds()
{
    // A gap a pan left at the edges closes to at most 10 points.
    m_imageLayer->setPosition(checkLayerPosition(m_imageLayer->position(), *m_imageLayer, Size(10, 10)));
    // The marker and pins are placed by absolute origin, so they must be updated after the
    // picture's position is set.
    updateSelectionMarkerGeometry();
}

void CAImageCanvas::scrollWheel(const InputEvent& event)
{
    // A picture that is centred at its fit does not scroll.
    if (!m_zoomImage)
        return;
    const Point position = m_imageLayer->position();
    // Moves three points for each unit of the wheel, and leaves a gap of up to 10 points at an
    // edge in place.
    const Point clamped = checkLayerPosition(Point(position.x + 3 * event.deltaX, position.y - 3 * event.deltaY),
                                             *m_imageLayer, Size(10, 10));
    LayerTransaction::begin();
    m_imageLayer->setPosition(clamped);
    LayerTransaction::commit();
    updateSelectionMarkerGeometry();
}

// --- selection --------------------------------------------------------------------------------

void CAImageCanvas::setSelectionObject(SelectionObject* object)
{
    // An object that stops being the selection during a drag hears the drag's end, and its marker,
    // which gets no release, lets go of the cursor the drag pushed.
    if (m_liveUpdateObject && object != m_liveUpdateObject) {
        if (m_selectionMarker)
            m_selectionMarker->abandonTracking();
        // The old object hears the end of its drag before the base class takes the new selection.
        endLiveUpdate();
    }
    Canvora::setSelectionObject(object);
    setLayerNeedsDisplay();
}

void CAImageCanvas::setSelectionMarker(SelectionMarker* marker)
{
    m_selectionMarker = marker;
    m_selectionLayer->setSelectionMarker(marker);
    if (marker) {
        // A new marker knows nothing of the current view, so it gets the zoom and origin at once
        // and not at the next pan.
        marker->setTransformationScale(m_zoomScale, imageOrigin());
        if (marker->canSelect())
            showTooltip(QString::fromLatin1(kClickToPositionTooltip));
    }
    setLayerNeedsDisplay();
}

void CAImageCanvas::addSelectionPin(SelectionMarkerPin* pin)
{
    if (!pin)
        return;
    Canvora::addSelectionPin(pin);
    m_selectionLayer->addSelectionPin(pin);
    // Placed with the current zoom at once, not only after the next zoom or pan.
    pin->setTransformationScale(m_zoomScale, imageOrigin());
}

void CAImageCanvas::removeSelectionPins()
{
    // The layer lets go of the pins before the base class does, so it is not left pointing at pins
    // that are gone.
    m_selectionLayer->removeSelectionPins();
    Canvora::removeSelectionPins();
}

// The meeting point of zoom, pan and resize: it gives the picture's scale and origin to the
// marker, the pins and the selection layer. Call it after a change to the picture's position or
// scale.
void CAImageCanvas::updateSelectionMarkerGeometry()
{
    const double s = m_zoomScale;
    const Point t = imageOrigin();
    {
        InstantChanges instant;
        const Layer& root = rootLayer();
        m_selectionLayer->setBounds(root.bounds());
        m_selectionLayer->setAnchorPoint(Point(0, 0));
        m_selectionLayer->setPosition(Point(std::floor(root.position().x), std::floor(root.position().y)));
        if (m_selectionMarker)
            m_selectionMarker->setTransformationScale(s, t);
        for (SelectionMarkerPin* pin : m_selectionPins)
            pin->setTransformationScale(s, t);
    }
    m_selectionLayer->setTransformationScale(s, t);
    // Zooms and live resizing hide the layer, and it is shown again here, once its contents match
    // the picture.
    if (m_selectionLayer->opacity() == 0)
        m_selectionLayer->setOpacity(1);
    setLayerNeedsDisplay();
}

// --- tooltip, status line, button strip -------------------------------------------------------

void CAImageCanvas::showTooltip(const QString& text)
{
    // A new text restarts the time, so it does not vanish early with the timer of the one before.
    if (m_tooltipTimer)
        m_timers.cancel(m_tooltipTimer);
    m_tooltipTimer = m_timers.schedule(kTooltipSeconds, whileAlive([this] { tooltipTimerFired(); }));
    m_tooltipString = text;
    m_showTooltip = true;
    m_toolTipLayer->setNeedsDisplay();
    {
        InstantChanges instant;
        m_toolTipLayer->setOpacity(1);
    }
    // A tooltip that had shrunk on its way out grows back.
    animateKey(*m_toolTipLayer, QStringLiteral("transform"), QTransform(), 0.8);
}

void CAImageCanvas::tooltipTimerFired()
{
    // Cleared because the timer has fired, so showTooltip and the destructor do not cancel a spent
    // id.
    m_tooltipTimer = 0;
    animateKey(*m_toolTipLayer, QStringLiteral("opacity"), 0.0f, 1.0, appkit::LayerAnimation::Timing::Default);
    animateKey(*m_toolTipLayer, QStringLiteral("transform"), QTransform::fromScale(0.4, 0.4), 1.0,
               appkit::LayerAnimation::Timing::Default);
    m_showTooltip = false;
    m_toolTipLayer->setNeedsDisplay();
}

void CAImageCanvas::drawTooltip(gfx::Context& context)
{
    if (!(m_toolTipLayer->opacity() > 0) || !m_showTooltip || m_tooltipString.isEmpty())
        return;
    const Rect L = m_toolTipLayer->bounds();
    text::Attributes attributes;
    attributes.font = text::Font::withName(QStringLiteral("Helvetica"), 16);
    attributes.foregroundColor = gfx::Color::rgb(1, 1, 1, 1);
    const text::Line line = text::Line::make(text::AttributedString(m_tooltipString, attributes));
    const Rect I = line.imageBounds();
    const auto metrics = line.typographicBounds();
    const double a = metrics.ascent;
    const double d = std::fabs(float(metrics.descent));
    const double g = std::fabs(float(metrics.leading));
    const double lineHeight = a + d + g;

    // With a canvas of 800 x 600, text 200 wide, ascent 12, descent 4 and leading 0, the line
    // height is 16 and the pen is at (308, 307). The box starts at (297, 300) and is 222 x 22,
    // which leaves 11 points on both sides of the text.
    const Point pen((L.width() - I.width()) / 2 + lineHeight / 2, L.height() / 2 + d + 3);
    const Rect box((L.width() - I.width()) / 2 - 3, pen.y - (d + metrics.leading + 3), I.width() + lineHeight + 6,
                   lineHeight + 6);
    const Rect inset(box.minX() + 0.5, box.minY() + 0.5, box.width() - 1, box.height() - 1);

    context.saveGState();
    context.beginPath();
    // A radius of half the box height rounds the ends into half circles.
    canvora::CGContextAddRoundedRect(context, float(box.height() / 2), inset);
    context.setGrayFillColor(0, 0.75);
    context.fillPath();
    context.restoreGState();
    line.drawAtPoint(context, pen);
}

void CAImageCanvas::setStatusText(const std::optional<QString>& text)
{
    // No text and an empty text differ: no text fades the line out, while an empty one keeps or
    // brings it into view. The opacity tests keep a repeated call from starting the fade again.
    m_canvasInfoLayer->setStatusText(text.value_or(QString()));
    const float o = m_canvasInfoLayer->opacity();
    if (text && o == 0)
        animateKey(*m_canvasInfoLayer, QStringLiteral("opacity"), 1.0f, 0.8);
    else if (!text && o > 0)
        animateKey(*m_canvasInfoLayer, QStringLiteral("opacity"), 0.0f, 0.8);
}

void CAImageCanvas::setButtonGroup(const std::shared_ptr<CAButtonGroup>& group)
{
    m_canvasButtonLayer->setButtonGroup(group);
}

// --- mouse and keys ---------------------------------------------------------------------------

void CAImageCanvas::mouseEntered(const InputEvent&)
{
    // Focus follows the pointer. A marker that draws just while it has focus, such as the
    // tilt-shift band, disappears when the pointer leaves.
    if (m_selectionMarker)
        m_selectionMarker->setSelectionHasFocus(true);
    m_selectionLayer->setDrawPins(true);
    setLayerNeedsDisplay();
}

void CAImageCanvas::mouseExited(const InputEvent&)
{
    if (m_selectionMarker)
        m_selectionMarker->setSelectionHasFocus(false);
    m_selectionLayer->setDrawPins(false);
    setLayerNeedsDisplay();
}

void CAImageCanvas::mouseDown(const InputEvent& event)
{
    // Two spaces are in use: p is in canvas points for layer hits and click tests, q is in
    // document pixels for the delegate.
    const Point p = locationOfEvent(event);
    Layer* hit = layerAt(p);
    const Point q = convertPointToImageLayer(event.locationInWindow);
    if (hit == m_imageLayer.get())
        m_mouseDownAtPoint = p;
    if (dynamic_cast<CAButton*>(hit)) {
        m_canvasButtonLayer->mouseDownInLayer(hit, event);
        return;
    }
    // While Space is held, the press belongs to panning and must not change the selection.
    if (m_isMoving)
        return;

    if (SelectionMarkerPin* pin = pinAtEvent(event)) {
        if (SelectionObject* object = pin->selectionObject()) {
            // The marker is looked up again after this call, since selecting another object can
            // bring another marker.
            setSelectionObject(object);
            if (m_selectionMarker)
                m_selectionMarker->setSelectionHasFocus(true);
            foundation::NotificationCenter::defaultCenter().postNotification(
                QString::fromLatin1(kPinSelectionDidChangeNotification), static_cast<Canvora*>(this),
                {{QString::fromLatin1(kCanvoraSelectedPinObject), QVariant::fromValue(object)}});
        }
    }

    // A true markerKeepsPress guarantees a marker, so the second test may use it. If the modifiers
    // do not match, the delegate is asked even for a press on a handle.
    const bool kept = markerKeepsPress(event) && m_selectionMarker->selectionMatchesModifierFlags(event.modifierFlags);
    if (!kept && delegate()) {
        // The answer has three cases: none leaves the selection alone, null clears it, and an
        // object becomes the selection.
        if (std::optional<SelectionObject*> answer = delegate()->imageViewObjectAtPoint(*this, q, event)) {
            setSelectionObject(*answer);
            if (*answer && m_selectionMarker) {
                m_selectionMarker->setSelectionHasFocus(true);
                m_selectionMarker->setSelectionModifierFlags(event.modifierFlags);
            }
        }
    }

    if (m_selectionMarker) {
        // A marker without a rectangle takes the object's frame before it sees the press, so it
        // has an area to work on.
        if (m_selectionObject && m_selectionMarker->selectedRect().isEmpty())
            m_selectionMarker->setSelectedRect(m_selectionObject->selectionFrame());
        m_selectionMarker->mouseDown(event);
        // Whether a drag began is known once the marker has handled the press. The object is
        // remembered, so the end of the drag reaches the same one even if the selection changes
        // meanwhile.
        if (m_selectionObject && m_selectionMarker->trackingMode() != SelectionMarker::trackingModeNone) {
            m_liveUpdateObject = m_selectionObject;
            m_selectionObject->selectionWillStartLiveUpdate();
        }
    }
    if (m_selectionObject && event.clickCount == 2 && delegate())
        delegate()->imageViewDoubleClickEvent(*this, event, m_selectionObject);
    // Option with nothing selected drags the canvas's own picture out (none: nothing happens).
    if (!m_selectionObject && (event.modifierFlags & appkit::kOptionKeyMask))
        dragImageWithEvent(event);
    setLayerNeedsDisplay();
}

void CAImageCanvas::mouseDragged(const InputEvent& event)
{
    if (m_isMoving) {
        panStep(event);
    } else if (m_selectionMarker) {
        m_selectionMarker->mouseDragged(event);
        // Other markers report their change once, on release.
        if (m_selectionMarker->isContinuous())
            selectionChanged();
        setLayerNeedsDisplay();
    } else if (event.modifierFlags & appkit::kCommandKeyMask) {
        // A Command-drag of more than 5 points drags the canvas's own picture out.
        const Point p = locationOfEvent(event);
        // The distance is tested along each axis: a drag of (6, 0) starts it, while (4, 4) does
        // not, though it is longer than 5 points.
        if (std::abs(p.x - m_mouseDownAtPoint.x) > kDragOutDistance || std::abs(p.y - m_mouseDownAtPoint.y) > kDragOutDistance)
            dragImageWithEvent(event);
    }
}

void CAImageCanvas::mouseUp(const InputEvent& event)
{
    const Point p = locationOfEvent(event);
    Layer* hit = layerAt(p);
    // A release away from a button is passed on as null, so the strip hears of it too.
    m_canvasButtonLayer->mouseUpInLayer(dynamic_cast<CAButton*>(hit) ? hit : nullptr, event);
    if (m_selectionMarker) {
        if (m_selectionMarker->trackingMode() != SelectionMarker::trackingModeNone) {
            // The marker finishes first, then the final change is reported, and the live update
            // closes last, so the object gets that change inside its bracket.
            m_selectionMarker->mouseUp(event);
            selectionChangedOnMouseUp();
            setLayerNeedsDisplay();
            endLiveUpdate();
        }
        // A click needs the release at exactly the point of the press; a drag of even one point is
        // not reported as one.
        if (m_selectionObject && p == m_mouseDownAtPoint && delegate())
            delegate()->imageViewClickEvent(*this, event, m_selectionObject);
    }
    // A press's bracket is closed by its release also when the marker that opened it was swapped
    // for one that is not tracking (a double click that switches a collage cell's marker).
    endLiveUpdate();
    if (m_isMoveOutOfBounds)
        pullBackIntoBounds();
    // While panning, the pushed hand cursor stays in charge until Space is released.
    if (!m_isMoving)
        invalidateCursorRects();
}

bool CAImageCanvas::markerKeepsPress(const InputEvent& event) const
{
    // A press stays with the marker during selecting or when its handles claim it. For the
    // tilt-shift band that is the whole area between the transition lines, plus a margin.
    return m_selectionObject && m_selectionMarker
           && (m_selectionMarker->trackingMode() == SelectionMarker::trackingModeSelecting
               || m_selectionMarker->mouseDownInHandle(event));
}

SelectionMarkerPin* CAImageCanvas::pinAtEvent(const InputEvent& event) const
{
    // A pin that is itself the current marker is skipped, as it gets the press through the marker
    // path. Where pins overlap, the first in the list wins.
    for (SelectionMarkerPin* pin : m_selectionPins)
        if (static_cast<SelectionMarker*>(pin) != m_selectionMarker && pin->mouseDownInPin(event))
            return pin;
    return nullptr;
}

void CAImageCanvas::endLiveUpdate()
{
    // Only the bracket this canvas opened is closed, once.
    if (SelectionObject* object = std::exchange(m_liveUpdateObject, nullptr))
        object->selectionDidEndLiveUpdate();
}

void CAImageCanvas::keyDown(const InputEvent& event)
{
    // The canvas's own shortcuts do not use up the key: it goes on to the marker, and to the
    // delegate if the marker does not take it. A repeated Space while zoomed in is the exception
    // and stops here.
    const char16_t c = event.firstCharacter();
    if (c == u'z' || c == u'Z') {
        // With a fit of 0.4 and a zoom of 0.7, the first press goes to 100 % and the next one back
        // to 0.4.
        if (!m_zoomImage || m_zoomScale < 1.0)
            zoomInToPoint(Point());
        else
            setZoomScaleAnimated(m_fitScale, true);
    } else if (c == appkit::KeyCharacter::Escape) {
        setSelectionObject(nullptr);
        setZoomScaleAnimated(m_fitScale, true);
    } else if (event.keyCode == appkit::KeyCode::Space && m_zoomImage) {
        if (event.isARepeat)
            return;
        // One cursor is pushed per hold, matching the single pop in keyUp.
        if (!m_isMoving) {
            pushCursor(appkit::Cursor::openHand());
            m_isMoving = true;
        }
    } else if (c == appkit::KeyCharacter::Backspace || c == appkit::KeyCharacter::Delete || c == appkit::FunctionKey::Delete) {
        // No answer counts as a refusal, so the selection is dropped just on a clear yes.
        if (delegate())
            if (std::optional<bool> remove = delegate()->imageViewShouldDeleteObject(*this, m_selectionObject, event);
                remove && *remove)
                setSelectionObject(nullptr);
    }

    if (m_selectionMarker && m_selectionMarker->keyDown(event)) {
        if (isContinuous())
            selectionChanged();
    } else if (delegate()) {
        delegate()->imageViewKeyDownEvent(*this, event, m_selectionObject);
    }
}

void CAImageCanvas::keyUp(const InputEvent& event)
{
    if (event.keyCode == appkit::KeyCode::Space && m_isMoving) {
        m_isMoving = false;
        popCursor();
    }
}

void CAImageCanvas::flagsChanged(const InputEvent& event)
{
    if (m_selectionMarker) {
        m_selectionMarker->flagsChanged(event);
        setNeedsDisplay();
    }
    Canvora::flagsChanged(event);
    setLayerNeedsDisplay();
}

void CAImageCanvas::magnifyWithEvent(const InputEvent& event)
{
    // With a marker set, a pinch belongs to it and the canvas does not zoom.
    if (m_selectionMarker) {
        m_selectionMarker->magnifyWithEvent(event);
        return;
    }
    // The magnification is added to the zoom. With a fit of 0.5, a step of -0.1 from 0.55 ends at
    // 0.45, and further pinching out is ignored.
    const double m = event.magnification;
    // Pinching in stops at 100 %, pinching out once the fit is reached (a step may end between
    // the minimum and the fit).
    if ((m > 0 && m_zoomScale < 1.0) || (m < 0 && m_zoomScale > m_fitScale))
        setZoomScaleAnimated(m_zoomScale + m, false);
}

void CAImageCanvas::rotateWithEvent(const InputEvent& event)
{
    if (!m_selectionMarker)
        return;
    m_selectionMarker->rotateWithEvent(event);
    if (m_selectionMarker->isContinuous())
        selectionChanged();
}

CanvasContextMenu CAImageCanvas::menuForEvent(const InputEvent& event)
{
    const CanvasContextMenu own{canvasMenu(), this};
    // The primary button (a Control-click included) always gets the canvas menu.
    if ((event.buttonNumber & 3) == 0)
        return own;
    // The most specific owner is asked first: pin, selected object, delegate for that object,
    // delegate for the event. An answer ends the search even if its menu is empty, and
    // rightMouseDown then shows nothing.
    if (SelectionMarkerPin* pin = pinAtEvent(event))
        if (SelectionObject* object = pin->selectionObject())
            if (std::optional<CanvasContextMenu> answer = object->imageViewPinMenuForEvent(*this, event))
                return *answer;
    if (m_selectionObject)
        if (std::optional<CanvasContextMenu> answer = m_selectionObject->imageViewMenuForEvent(*this, event))
            return *answer;
    if (CanvasDelegate* d = delegate()) {
        if (std::optional<CanvasContextMenu> answer = d->imageViewMenuForSelectedObject(*this, m_selectionObject))
            return *answer;
        if (std::optional<CanvasContextMenu> answer = d->imageViewMenuForEvent(*this, event))
            return *answer;
    }
    return own;
}

void CAImageCanvas::rightMouseDown(const InputEvent& event)
{
    // The context menu belongs to the object under the pointer: select it first. Modifiers do not
    // matter here, and a miss keeps the selection (its menu is shown).
    if (!markerKeepsPress(event) && delegate()) {
        const Point q = convertPointToImageLayer(event.locationInWindow);
        if (std::optional<SelectionObject*> answer = delegate()->imageViewObjectAtPoint(*this, q, event);
            answer && *answer) {
            setSelectionObject(*answer);
            if (m_selectionMarker)
                m_selectionMarker->setSelectionHasFocus(true);
            setLayerNeedsDisplay();
        }
    }
    // Asked after the selection has been settled, because menuForEvent looks at the selected
    // object.
    const CanvasContextMenu answer = menuForEvent(event);
    if (!answer.menu || !answer.target)
        return;
    QMenu* menu = appkit::MenuBuilder::makeMenu(*answer.menu, this, *answer.target);
    // The popup call returns while the menu is still open, so the menu lives on the heap and
    // deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}
