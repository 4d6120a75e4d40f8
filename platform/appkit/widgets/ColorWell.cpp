/*
 * Links a clickable swatch to the shared colour panel. Activation hands the panel a handler; a
 * change there goes through panelChanged, which stores the colour and then runs the action.
 * g_activeWell remembers the well activated last, so that an exclusive activation can switch it
 * off.
 */
#include "appkit/widgets/ColorWell.h"

#include "appkit/widgets/FontColorPanels.h"

#include <QMouseEvent>
#include <QPainter>

namespace appkit {

namespace {

QPointer<ColorWell> g_activeWell;

}  // namespace

ColorWell::ColorWell(QWidget* parent)
    : QWidget(parent)
{
}

ColorWell::~ColorWell()
{
    if (m_active) {
        // The panel must not call back into a well that is gone.
        FontColorPanels::shared().showColorPanel(m_color, m_showsAlpha, nullptr);
    }
}

void ColorWell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ColorWell::activate(bool exclusive)
{
    if (exclusive && g_activeWell && g_activeWell.data() != this)
        g_activeWell->deactivate();
    m_active = true;
    g_activeWell = this;
    // The panel may keep the handler longer than the well lives, hence the guarded pointer. The
    // m_active test drops changes that come after deactivate().
    QPointer<ColorWell> self(this);
    FontColorPanels::shared().showColorPanel(m_color, m_showsAlpha, [self](const QColor& color) {
        if (self && self->m_active)
            self->panelChanged(color);
    });
    update();
}

void ColorWell::deactivate()
{
    m_active = false;
    if (g_activeWell.data() == this)
        g_activeWell = nullptr;
    update();
}

void ColorWell::panelChanged(const QColor& color)
{
    setColor(color);
    if (m_action) {
        // The copy keeps the running function alive if the action calls setAction or deletes the
        // well.
        const Action action = m_action;
        action(*this);
    }
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_active ? QColor(90, 90, 90) : QColor(200, 200, 200));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.fillRect(r.adjusted(4, 4, -4, -4), m_color);
}

void ColorWell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_active)
        deactivate();
    else
        activate(true);
}

}  // namespace appkit
