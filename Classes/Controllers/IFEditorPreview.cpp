/*
 * Turns the engine's change signals into renders on the canvas, with at most one render queued at
 * a time. A signal reaches scheduleRefresh, which queues refresh for the next pass of the event
 * loop. If the canvas is hidden, refresh only notes that a frame is owed, and the event filter
 * schedules it when the canvas is shown.
 */
#include "IFEditorPreview.h"

#include <QEvent>
#include <QTimer>

#include "CGImageView.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer
#include "IFUserDefaults.h"
#include "VorudOdaziv.h"
#include "gfx/ColorSpace.h"

IFEditorPreview::IFEditorPreview(VorudOdaziv& engine, CGImageView& canvas)
    : m_engine(engine)
    , m_canvas(&canvas)
{
    canvas.installEventFilter(this);
}

IFEditorPreview::~IFEditorPreview()
{
    observeImageChanges(false);
}

void IFEditorPreview::observeImageChanges(bool observe)
{
    // Dropping the old connection first keeps a second call with true from connecting twice.
    disconnect(m_observer);
    if (observe)
        m_observer = connect(&m_engine, &VorudOdaziv::imageChangedChanged, this, &IFEditorPreview::scheduleRefresh);
}

void IFEditorPreview::scheduleRefresh()
{
    if (m_suppressed || m_pending)
        return;
    // Changes come in bursts: the preview is rendered once for all of them.
    m_pending = true;
    // The flag is cleared before rendering, so a change signalled during the render can queue
    // another. With this as context object, the call is dropped if the preview is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        refresh();
    });
}

void IFEditorPreview::refresh()
{
    // Suppression is tested again because it may have been switched on after the render was
    // queued.
    if (m_suppressed || !m_canvas)
        return;
    if (!m_canvas->isVisible()) {
        m_owedWhenShown = true;
        return;
    }
    m_owedWhenShown = false;
    m_canvas->setImage(m_engine.renderImage({gfx::ColorSpace(), false}));
}

bool IFEditorPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == m_canvas && m_owedWhenShown)
        scheduleRefresh();
    return QObject::eventFilter(watched, event);
}

void IFEditorPreview::restoreCanvasBackground(IFUserDefaults& store)
{
    if (!m_canvas)
        return;
    if (store.keyExists(QLatin1String(IFDefaultsKey::CanvasBackgroundShade)))
        m_canvas->setBackgroundShade(int(store.integerForKey(QLatin1String(IFDefaultsKey::CanvasBackgroundShade))));
    if (store.keyExists(QLatin1String(IFDefaultsKey::CanvasBackgroundTransparent)))
        m_canvas->setCheckerBoardBackground(store.boolForKey(QLatin1String(IFDefaultsKey::CanvasBackgroundTransparent)));
}

void IFEditorPreview::storeCanvasBackground(IFUserDefaults& store) const
{
    if (!m_canvas)
        return;
    store.setInteger(m_canvas->backgroundShade(), QLatin1String(IFDefaultsKey::CanvasBackgroundShade));
    store.setBool(m_canvas->checkerBoardBackground(), QLatin1String(IFDefaultsKey::CanvasBackgroundTransparent));
}
