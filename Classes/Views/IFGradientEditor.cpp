/*
 * Joins the gradient cell to a widget. Mouse events and bound values come in here, the cell edits
 * and draws, and its edits leave through updateGradientValue. Values read from the model go
 * through setGradient to the cell and stop there, so showing a value does not itself write one.
 */
#include "IFGradientEditor.h"

#include "IFControlActions.h"

#include "foundation/Log.h"

#include <QEvent>

IFGradientEditor::IFGradientEditor(QWidget* parent)
    : appkit::YUpView(parent)
{
}

IFGradientEditor::~IFGradientEditor()
{
    // The recorded callback captures this. Clearing it here matters because m_cell, declared after
    // m_valueBinding, is destroyed before it.
    unbind(QString::fromLatin1(kGradientBinding));
}

void IFGradientEditor::setGradient(const QGradientStops& gradient)
{
    if (!gradient.isEmpty())
        m_cell.setGradient(gradient);
    setNeedsDisplay();
}

void IFGradientEditor::bind(const QString& binding, QObject* object, const QString& keyPath)
{
    if (binding != QLatin1String(kGradientBinding))
        return;
    // Observing shows the bound value at once, as the platform's binding does when it is made.
    m_valueBinding.record(object, keyPath, [this] { observeValue(); });
}

void IFGradientEditor::unbind(const QString& binding)
{
    if (binding == QLatin1String(kGradientBinding))
        m_valueBinding.clear();
}

void IFGradientEditor::observeValue()
{
    const QVariant value = m_valueBinding.read();
    // An invalid value leaves the shown stops alone without a log line; a value of another type
    // also leaves them, but is logged.
    if (value.isValid() && value.metaType() != QMetaType::fromType<QGradientStops>())
        foundation::logMessage("Gradient value is the wrong class.\n");
    else if (value.isValid())
        setGradient(value.value<QGradientStops>());
    setNeedsDisplay();
}

void IFGradientEditor::updateGradientValue(const QGradientStops& gradient)
{
    // The value goes first so that a target reading the bound object from its action finds the new
    // stops.
    m_valueBinding.write(QVariant::fromValue(gradient));
    if (m_target && !m_action.isEmpty())
        IFControlActions::sendAction(m_action, m_target.data(), this);
}

appkit::ColorWell& IFGradientEditor::hiddenColorWell()
{
    if (!m_hiddenColorWell) {
        m_hiddenColorWell = new appkit::ColorWell(this);
        // The rectangle is y up and spans x −48 to −16, wholly left of the widget.
        m_hiddenColorWell->setGeometry(convertRectToQt(foundation::Rect(-48, 0, 32, 32)).toRect());
    }
    return *m_hiddenColorWell;
}

void IFGradientEditor::drawRect(const foundation::Rect&, appkit::YUpPainter& painter)
{
    m_cell.drawInteriorWithFrame(bounds(), painter.painter());
}

void IFGradientEditor::mouseDown(const appkit::InputEvent& event)
{
    // Announced before the cell sees the press, so the target is ready for its first edit.
    if (!m_inLiveUpdate && IFControlActions::answers(m_target.data(), IFControlActions::kWillStartLiveUpdate)) {
        IFControlActions::sendAction(IFControlActions::kWillStartLiveUpdate, m_target.data(), this);
        m_inLiveUpdate = true;
    }
    m_cell.trackMouseDown(event, bounds(), this);
    // A cell that does not track (disabled) has finished with the press.
    if (!m_cell.isTracking())
        mouseUp(event);
}

void IFGradientEditor::mouseDragged(const appkit::InputEvent& event)
{
    m_cell.trackMouseDragged(event);
}

void IFGradientEditor::mouseUp(const appkit::InputEvent& event)
{
    // The cell finishes first, so edits made by the release still fall inside the live update.
    m_cell.trackMouseUp(event);
    if (m_inLiveUpdate && IFControlActions::answers(m_target.data(), IFControlActions::kDidEndLiveUpdate)) {
        m_inLiveUpdate = false;
        IFControlActions::sendAction(IFControlActions::kDidEndLiveUpdate, m_target.data(), this);
    }
}

void IFGradientEditor::changeEvent(QEvent* event)
{
    // isEnabled() also reflects a disabled parent, so the cell follows the effective state.
    if (event->type() == QEvent::EnabledChange)
        m_cell.setEnabled(isEnabled());
    appkit::YUpView::changeEvent(event);
}
