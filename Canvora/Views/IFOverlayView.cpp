/*
 * Draws a column of drop zones inside a dark bar and fades the whole overlay in and out through
 * its root layer's opacity. Adding a zone or resizing only marks the layout dirty; the next
 * drawing lays the zones out, draws them and fills the bar around them. Pointer moves go to the
 * zones, followed by a redraw. Each setHidden call takes a new generation number, by which the end
 * of an earlier fade knows that it no longer counts.
 */
#include "IFOverlayView.h"

#include "appkit/LayerTransaction.h"
#include "gfx/Context.h"

#include <QResizeEvent>

using foundation::Point;
using foundation::Rect;

namespace {

constexpr double kFadeInDuration = 0.25;
constexpr double kFadeOutDuration = 0.75;

}  // namespace

IFOverlayView::IFOverlayView(QWidget* parent)
    : appkit::LayerHostView(parent)
{
    // Drags and clicks go through to the canvas underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropZones.reserve(5);
    rootLayer().setDelegate(this);
    rootLayer().setNeedsDisplay();
}

IFOverlayView::~IFOverlayView()
{
    // The layer holds a plain pointer to this object as its delegate, so it is cleared before the
    // object goes away.
    rootLayer().setDelegate(nullptr);
}

void IFOverlayView::setOverlaidView(QWidget* view)
{
    m_overlaidView = view;
    if (view && view->parentWidget()) {
        // Qt hides a widget when its parent changes, so the overlay stays out of sight until
        // setHidden(false).
        setParent(view->parentWidget());
        raise();
    }
}

void IFOverlayView::addDropZone(std::unique_ptr<IFDropZone> zone)
{
    if (!zone)
        return;
    m_dropZones.push_back(std::move(zone));
    m_zoneFrameDirty = true;
    redisplay();
}

void IFOverlayView::redisplay()
{
    rootLayer().setNeedsDisplay();
    update();
}

void IFOverlayView::mouseAtPoint(Point point)
{
    if (point == m_lastPoint)
        return;
    // The loop goes on after a hit, unlike zoneAtPoint, so the zone the pointer has just left
    // hears of the new point too.
    for (const std::unique_ptr<IFDropZone>& zone : m_dropZones)
        zone->hitTestForPoint(point);
    redisplay();
    m_lastPoint = point;
}

IFDropZone* IFOverlayView::zoneAtPoint(Point point)
{
    for (const std::unique_ptr<IFDropZone>& zone : m_dropZones)
        if (zone->hitTestForPoint(point))
            return zone.get();
    return nullptr;
}

void IFOverlayView::resizeEvent(QResizeEvent* event)
{
    // The column hangs from the right edge, so a new width moves every zone.
    m_zoneFrameDirty = true;
    appkit::LayerHostView::resizeEvent(event);
    redisplay();
}

void IFOverlayView::setHidden(bool hidden)
{
    // Stop the running fade: its end no longer applies.
    ++m_fadeGeneration;
    m_fading = false;
    rootLayer().removeAnimation(QStringLiteral("opacity"));
    if (!hidden) {
        const QRect frame = m_overlaidView ? m_overlaidView->geometry() : QRect();
        if (frame != geometry()) {
            m_zoneFrameDirty = true;
            setGeometry(frame);
        }
        redisplay();
    }
    if (isHidden() == hidden)
        return;

    const quint64 generation = m_fadeGeneration;
    m_fading = true;
    if (!hidden) {
        // Opacity drops to 0 before the widget appears, so the fade in starts from nothing.
        rootLayer().setOpacity(0);
        QWidget::setHidden(false);
    }
    appkit::LayerTransaction::begin();
    appkit::LayerTransaction::setAnimationDuration(hidden ? kFadeOutDuration : kFadeInDuration);
    QPointer<IFOverlayView> self(this);
    // The QPointer covers an overlay destroyed during the fade. When fading out, the widget is
    // hidden only here, so that it stays visible for the 0.75 seconds. The QWidget call is spelled
    // out because this class's own setHidden would start another fade.
    appkit::LayerTransaction::setCompletionBlock([self, generation, hidden] {
        if (!self || self->m_fadeGeneration != generation)
            return;
        self->m_fading = false;
        if (hidden)
            self->QWidget::setHidden(true);
    });
    rootLayer().setOpacity(hidden ? 0 : 1);
    appkit::LayerTransaction::commit();
}

void IFOverlayView::layoutZones()
{
    if (!m_zoneFrameDirty)
        return;
    const Rect b = bounds();
    const double w = m_zoneSize.width, h = m_zoneSize.height;
    // With bounds 800 wide from 0 and zones of 200 by 75, x is 594 and the zones start at y 6, 83
    // and 160. Two zones end at 158, which leaves a height of 152 once the 6 below them is taken
    // off.
    const double x = b.origin.x + b.size.width - 6 - w;
    double y = 6;
    for (const std::unique_ptr<IFDropZone>& zone : m_dropZones) {
        zone->setZoneFrame(Rect(x, y, w, h));
        m_overlayHeight = y + h;
        y += h + 2;
    }
    m_zoneFrameDirty = false;
    // Without zones there is no bar to size.
    m_overlayHeight = m_dropZones.empty() ? 0 : m_overlayHeight - 6;
}

Rect IFOverlayView::barRect() const
{
    const Rect b = bounds();
    // This leaves 4 points around the column: two zones spanning 6 to 158 get a bar from 2 to 162.
    // The height comes from layoutZones, which has to run first.
    return Rect(b.origin.x + b.size.width - m_zoneSize.width - 10, 2, m_zoneSize.width + 8, m_overlayHeight + 8);
}

void IFOverlayView::drawLayer(appkit::Layer&, gfx::Context& context)
{
    drawOverlay(context);
}

void IFOverlayView::drawOverlay(gfx::Context& context)
{
    layoutZones();
    if (m_dropZones.empty())
        return;
    // The bar with the zones' rectangles as holes (even-odd), so the zones show through.
    QPainterPath bar;
    bar.setFillRule(Qt::OddEvenFill);
    const Rect r = barRect();
    bar.addRoundedRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), 6, 6);
    for (const std::unique_ptr<IFDropZone>& zone : m_dropZones) {
        // Zones are drawn before the bar is filled, so the bar covers whatever a zone paints
        // outside its rounded corners.
        zone->drawWithFrame(context);
        const Rect f = zone->zoneFrame();
        bar.addRoundedRect(QRectF(f.origin.x, f.origin.y, f.size.width, f.size.height), 6, 6);
    }
    context.beginPath();
    context.addQPainterPath(bar);
    context.setFillColor(gfx::Color(gfx::ColorSpace::genericGray(), {0.1, 1}));
    context.eoFillPath();
}
