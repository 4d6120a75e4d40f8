/*
 * Turns clicks, held arrows, drags and wheel movement into steps of the cell, and draws the cell's
 * text and arrows. A step runs through m_cell, which stores the new number and calls back
 * updateForValueIncrement; that writes the bound model, signals the change and sends the action.
 * Model changes travel the other way, through the callbacks recorded in bind, which use the plain
 * setters and so send no action. Each gesture is bracketed by startLiveUpdate and endLiveUpdate,
 * which share m_inLiveUpdate; the wheel has no release, so a timer closes its bracket.
 */
#include "IFStepperTextField.h"

#include "IFControlActions.h"
#include "UnitTransformer.h"

#include "appkit/CursorStack.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

// Used for both measuring in sizeHint and drawing in drawRect, so the width asked for fits the
// text drawn.
QFont valueFont()
{
    QFont font = QApplication::font("QMessageBox");
    font.setPointSizeF(12);
    return font;
}

QColor grey(double white, double alpha = 1)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// A capsule: half circles of radius h/2 at both ends.
QPainterPath capsule(const foundation::Rect& r)
{
    QPainterPath path;
    const double radius = r.size.height / 2;
    path.addRoundedRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), radius, radius);
    return path;
}

}  // namespace

IFStepperTextField::IFStepperTextField(QWidget* parent)
    : appkit::YUpView(parent), m_timers(foundation::TimerService::shared()), m_repeater(&m_timers)
{
    // Without the control view the cell would store steps but report them to nobody.
    m_cell.setControlView(this);
    m_cell.setObjectValue(1.0);
    m_cell.setMaxValue(1.0);
    m_cell.setIncrement(0.01);
    m_cell.setLessThenMax(true);
    setFocusPolicy(Qt::NoFocus);
    // Qt otherwise delivers move events only while a button is held, and the arrows would not
    // light up under a passing mouse.
    setMouseTracking(true);
    // The callback captures this, so the token is kept for the destructor to remove it.
    m_transformerObserver = foundation::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(IFTransformerDidChangeNotification), nullptr,
        [this](const foundation::Notification&) { transformerNotification(); });
}

IFStepperTextField::~IFStepperTextField()
{
    foundation::NotificationCenter::defaultCenter().removeObserver(m_transformerObserver);
    // The timer and the repeater call back into this object, so neither may outlive it.
    if (m_inLiveUpdateTimer)
        m_timers.cancel(m_inLiveUpdateTimer);
    m_repeater.stop();
    // Destroyed in the middle of a drag, the field gets no mouse up, and the cursor pushed by
    // trackPoint would stay on the shared stack.
    if (m_cell.trackingDragAdjust())
        appkit::CursorStack::shared().pop();
}

// The limits apply when a step is taken, not here: a value of 0.8 stays 0.8 after the maximum
// drops to 0.5.
void IFStepperTextField::setMaxValue(double value)
{
    m_cell.setMaxValue(value);
    setNeedsDisplay();
}

void IFStepperTextField::setMinValue(double value)
{
    m_cell.setMinValue(value);
    setNeedsDisplay();
}

void IFStepperTextField::setIncrement(double value)
{
    m_cell.setIncrement(value);
    setNeedsDisplay();
}

void IFStepperTextField::setLessThenMax(bool on)
{
    m_cell.setLessThenMax(on);
    setNeedsDisplay();
}

void IFStepperTextField::setStepperType(quint64 type)
{
    m_cell.setStepperType(type);
    setNeedsDisplay();
}

// Neither writes the binding nor sends the action; only steps do that. The signal goes out even
// when the value is the same as before.
void IFStepperTextField::setObjectValue(const QVariant& value)
{
    m_cell.setObjectValue(value);
    setNeedsDisplay();
    Q_EMIT valueChanged();
}

// Sets the cell's own flag, not the widget's enabled state, so events still arrive and the
// handlers test the flag themselves.
void IFStepperTextField::setEnabledCell(bool on)
{
    m_cell.setEnabled(on);
    setNeedsDisplay();
}

void IFStepperTextField::bind(const QString& binding, QObject* object, const QString& keyPath, const QString& valueTransformerName)
{
    if (binding == QLatin1String("value")) {
        std::shared_ptr<appkit::ValueTransformer> transformer;
        if (!valueTransformerName.isEmpty()) {
            transformer = appkit::valueTransformerForName(valueTransformerName);
            if (!transformer)
                foundation::logMessage("IFStepperTextField: no value transformer named %@\n", {valueTransformerName});
        }
        // Set even when null, so binding again without a transformer name drops the one from the
        // earlier binding.
        m_cell.setValueTransformer(std::move(transformer));
        // Recorded for the write-back; shown as the model changes.
        m_valueBinding.record(object, keyPath, [this] {
            // An invalid variant is passed over, because the cell would read it back as 0.
            const QVariant value = m_valueBinding.read();
            if (!IFObservedKeyPath::leavesUnchanged(value, true) && value.isValid())
                setObjectValue(value);
        });
    } else if (binding == QLatin1String("minValue")) {
        m_minValueBinding.record(object, keyPath, [this] {
            const QVariant value = m_minValueBinding.read();
            if (!IFObservedKeyPath::leavesUnchanged(value, false) && value.canConvert<double>())
                setMinValue(value.toDouble());
        });
    } else if (binding == QLatin1String("maxValue")) {
        m_maxValueBinding.record(object, keyPath, [this] {
            const QVariant value = m_maxValueBinding.read();
            if (!IFObservedKeyPath::leavesUnchanged(value, false) && value.canConvert<double>())
                setMaxValue(value.toDouble());
        });
    } else {
        return;
    }
    setNeedsDisplay();
}

void IFStepperTextField::unbind(const QString& binding)
{
    if (binding == QLatin1String("value")) {
        m_valueBinding.clear();
        // The transformer belongs to the binding and goes with it; the number last shown stays.
        m_cell.setValueTransformer(nullptr);
    } else if (binding == QLatin1String("minValue"))
        m_minValueBinding.clear();
    else if (binding == QLatin1String("maxValue"))
        m_maxValueBinding.clear();
    setNeedsDisplay();
}

void IFStepperTextField::setFormatter(std::shared_ptr<const appkit::Formatter> formatter)
{
    m_cell.setFormatter(std::move(formatter));
    setNeedsDisplay();
}

void IFStepperTextField::setNilValueForKey(const QString& key)
{
    if (key == QLatin1String("minValue"))
        setMinValue(0);
}

// Called by the cell's takeStep once the number is stored. The binding is written first, so that
// whoever receives the signal or the action finds the model already up to date.
void IFStepperTextField::updateForValueIncrement(double value)
{
    m_valueBinding.write(value);
    setNeedsDisplay();
    Q_EMIT valueChanged();
    if (!m_action.isEmpty())
        sendActionToTarget(m_action);
}

bool IFStepperTextField::sendActionToTarget(const QByteArray& action)
{
    return IFControlActions::sendAction(action, m_target.data(), this);
}

QSize IFStepperTextField::sizeHint() const
{
    const QFontMetricsF metrics(valueFont());
    // Bounds this large keep the cell from clipping, so the text alone decides. Text 30 wide and
    // 15 high is passed as 34 by 17 and gives 92 by 19.
    const foundation::Rect unlimited{0, 0, 1e6, 1e6};
    const foundation::Size size = m_cell.cellSizeForBounds(unlimited, metrics.horizontalAdvance(stringValue()) + 4,
                                                           metrics.height() + 2);
    return {int(std::ceil(size.width)), int(std::ceil(size.height))};
}

void IFStepperTextField::drawRect(const foundation::Rect&, appkit::YUpPainter& painter)
{
    QPainter& p = painter.painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool enabled = m_cell.isEnabled();
    // A stroke one unit wide is centred on its path; the half unit inset keeps its outer edge
    // inside the bounds.
    foundation::Rect frame = bounds().insetBy(0.5, 0.5);
    if (enabled) {
        p.setPen(QPen(grey(0.714), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule(frame.insetBy(1, 0)));
    }
    p.fillPath(capsule(frame), enabled ? QColor(Qt::white) : grey(223.0 / 255.0));
    p.setPen(QPen(enabled ? grey(0.659) : QColor::fromRgbF(0.749f, 0.761f, 0.788f, 0.75f), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(capsule(frame));

    // The arrows, by the style: pressed arrows sunken, hovered ones under the mouse.
    const auto drawArrow = [&](QStyle::PrimitiveElement element, const foundation::Rect& rect, bool pressed, bool hovered) {
        QStyleOption option;
        option.initFrom(this);
        // The style paints in Qt's y-down coordinates. The rectangle is flipped here and the y-up
        // transform reset below for this call only; restore brings it back for the text.
        option.rect = appkit::YUpPainter::integralQtRect(rect, height());
        // Replaces the state initFrom filled in, so the arrows follow the cell's flag rather than
        // the widget's. It must therefore come after initFrom.
        option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        if (pressed)
            option.state |= QStyle::State_Sunken;
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        option.palette.setColor(QPalette::ButtonText, pressed ? QColor(Qt::black) : hovered ? grey(0.25) : grey(0.45));
        p.save();
        p.resetTransform();
        style()->drawPrimitive(element, &option, &p, this);
        p.restore();
    };
    drawArrow(QStyle::PE_IndicatorArrowRight, m_cell.rightButtonRectForBounds(bounds()), m_cell.mouseDownInRightButton(),
              m_cell.mouseHoveredInRightButton());
    drawArrow(QStyle::PE_IndicatorArrowLeft, m_cell.leftButtonRectForBounds(bounds()), m_cell.mouseDownInLeftButton(),
              m_cell.mouseHoveredInLeftButton());

    const QFont font = valueFont();
    const QFontMetricsF metrics(font);
    const foundation::Rect text = m_cell.titleRectForBounds(bounds());
    // Shortened before it is measured, so that the centring uses the width really drawn.
    const QString value = metrics.elidedText(stringValue(), Qt::ElideRight, text.size.width);
    const double width = metrics.horizontalAdvance(value);
    // In y-up space the baseline lies above the bottom margin by the descent. With height 19,
    // ascent 12 and descent 3 the margin is 2 and the baseline is 5 above the rectangle's origin.
    const double baseline = text.origin.y + (text.size.height - metrics.ascent() - metrics.descent()) / 2 + metrics.descent();
    painter.drawText({text.origin.x + (text.size.width - width) / 2, baseline}, value, font,
                     enabled ? QColor(Qt::black) : QColor(Qt::gray));
}

void IFStepperTextField::resetCursorRects()
{
    // Earlier areas go: only the arrows of the current bounds report entering and leaving.
    m_hoverAreas.clear();
    // Left first, then right: updateHover relies on this order.
    m_hoverAreas.push_back(m_cell.leftButtonRectForBounds(bounds()));
    m_hoverAreas.push_back(m_cell.rightButtonRectForBounds(bounds()));
    addCursorRect(m_cell.titleRectForBounds(bounds()), appkit::Cursor(appkit::Cursor::Shape::IBeam));
}

// The flag is set only when sendAction answers true, so a target that did not take the start is
// not sent the end. Repeated calls inside one bracket do nothing, which lets every wheel event
// call this.
void IFStepperTextField::startLiveUpdate()
{
    if (m_inLiveUpdate)
        return;
    if (IFControlActions::sendAction(IFControlActions::kWillStartLiveUpdate, m_target.data(), this))
        m_inLiveUpdate = true;
}

void IFStepperTextField::endLiveUpdate()
{
    if (!m_inLiveUpdate)
        return;
    // Cleared before sending, so a call coming back from the target returns at once.
    m_inLiveUpdate = false;
    IFControlActions::sendAction(IFControlActions::kDidEndLiveUpdate, m_target.data(), this);
}

void IFStepperTextField::mouseDown(const appkit::InputEvent& event)
{
    startLiveUpdate();
    if (!m_cell.isEnabled()) {
        // A disabled field tracks nothing; the gesture still ends at once.
        endLiveUpdate();
        return;
    }
    // Drags and the release count only after a press that passed the enabled test.
    m_tracking = true;
    trackPoint(event);
}

void IFStepperTextField::mouseDragged(const appkit::InputEvent& event)
{
    if (m_tracking)
        trackPoint(event);
}

// Works in one of two ways: dragging over the text steps by the distance moved, while anything
// else presses or releases the arrows. A text drag, once begun, goes on outside the text until the
// button is released.
void IFStepperTextField::trackPoint(const appkit::InputEvent& event)
{
    const foundation::Point point = locationOfEvent(event);
    const foundation::Rect frame = bounds();
    if (m_cell.canScrollAdjust() && (m_cell.trackingDragAdjust() || m_cell.titleRectForBounds(frame).contains(point))) {
        // The axis with the larger movement wins, the vertical one on a tie. Deltas of 3 and -1
        // make three steps up; 1 and 4 make four steps down.
        const double delta = std::abs(event.deltaX) > std::abs(event.deltaY) ? event.deltaX : -event.deltaY;
        // Pushed once per drag, to match the single pop in mouseUp or the destructor.
        if (!m_cell.trackingDragAdjust()) {
            appkit::CursorStack::shared().push(appkit::Cursor(appkit::Cursor::Shape::ResizeLeftRight));
            m_cell.setTrackingDragAdjust(true);
        }
        m_cell.stepBy(delta);
        return;
    }
    const bool inLeft = m_cell.leftButtonRectForBounds(frame).contains(point);
    const bool inRight = m_cell.rightButtonRectForBounds(frame).contains(point);
    // Read before the setters below overwrite the pressed state.
    const bool wasPressed = m_cell.mouseDownInLeftButton() || m_cell.mouseDownInRightButton();
    // Moving within the same arrow must not restart the repeater, which would begin its delay
    // again.
    if (inLeft == m_cell.mouseDownInLeftButton() && inRight == m_cell.mouseDownInRightButton())
        return;
    m_cell.setMouseDownInLeftButton(inLeft);
    m_cell.setMouseDownInRightButton(inRight);
    setNeedsDisplay();
    // Leaving the arrows stops the repeats and also cancels the click, since the release then
    // finds no pressed arrow.
    if (inLeft || inRight)
        m_repeater.start(kRepeatDelay, kRepeatInterval, [this] { repeatStep(); });
    else if (wasPressed)
        m_repeater.stop();
}

// Looks up the pressed arrow on each beat, so one callback serves both.
void IFStepperTextField::repeatStep()
{
    if (m_cell.mouseDownInLeftButton())
        m_cell.decrementAction();
    else if (m_cell.mouseDownInRightButton())
        m_cell.incrementAction();
    setNeedsDisplay();
}

void IFStepperTextField::mouseUp(const appkit::InputEvent&)
{
    // A press on a disabled field has already closed its own live update.
    if (!m_tracking)
        return;
    m_tracking = false;
    if (m_cell.trackingDragAdjust())
        appkit::CursorStack::shared().pop();
    m_cell.setTrackingDragAdjust(false);
    // Stopped before the closing step below. An arrow held for five beats and then released makes
    // six steps in all.
    m_repeater.stop();
    // The release makes the click's one step.
    if (m_cell.mouseDownInLeftButton()) {
        m_cell.setMouseDownInLeftButton(false);
        m_cell.decrementAction();
        setNeedsDisplay();
    } else if (m_cell.mouseDownInRightButton()) {
        m_cell.setMouseDownInRightButton(false);
        m_cell.incrementAction();
        setNeedsDisplay();
    }
    // Comes last, so that the final step still falls inside the live update.
    endLiveUpdate();
}

void IFStepperTextField::updateHover(foundation::Point point)
{
    // Rebuilds the cursor rectangles, and with them the hover areas, when they are out of date.
    cursorForPoint(point);
    // The areas are empty until the first rebuild, hence the size tests. In a narrow field the
    // arrows overlap, and the left one wins.
    const bool inLeft = m_hoverAreas.size() > 0 && m_hoverAreas[0].contains(point);
    const bool inRight = !inLeft && m_hoverAreas.size() > 1 && m_hoverAreas[1].contains(point);
    if (inLeft == m_cell.mouseHoveredInLeftButton() && inRight == m_cell.mouseHoveredInRightButton())
        return;
    // Refuses only new highlights; leaving an arrow still passes, so an old highlight is cleared
    // even when disabled or dragging.
    if ((inLeft || inRight) && (!m_cell.isEnabled() || m_cell.trackingDragAdjust()))
        return;
    m_cell.setHovered(inLeft, inRight);
    setNeedsDisplay();
}

void IFStepperTextField::mouseMoved(const appkit::InputEvent& event)
{
    updateHover(locationOfEvent(event));
}

void IFStepperTextField::mouseEntered(const appkit::InputEvent& event)
{
    updateHover(locationOfEvent(event));
}

void IFStepperTextField::mouseExited(const appkit::InputEvent&)
{
    m_cell.setHovered(false, false);
    setNeedsDisplay();
}

void IFStepperTextField::scrollWheel(const appkit::InputEvent& event)
{
    // Never passed on to an enclosing scroll view.
    startLiveUpdateTimer();
    // The burst is already open at this point, and its timer closes it even if no step is made.
    if (!m_cell.isEnabled() || !m_cell.canScrollAdjust())
        return;
    // The larger axis wins, the vertical one on a tie, and the horizontal sign is turned round.
    double amount = std::abs(event.scrollingDeltaX) > std::abs(event.scrollingDeltaY) ? -event.scrollingDeltaX
                                                                                      : event.scrollingDeltaY;
    // Undoes the system's inverted scrolling, so the same turn of the wheel steps the same way
    // under either setting: an inverted 3 becomes three steps down.
    if (event.isDirectionInvertedFromDevice)
        amount = -amount;
    m_cell.stepBy(amount);
}

void IFStepperTextField::startLiveUpdateTimer()
{
    startLiveUpdate();
    // A pending timer is moved to the new end of the burst.
    if (m_inLiveUpdateTimer)
        m_timers.cancel(m_inLiveUpdateTimer);
    // Wheel events at 0, 0.5 and 1.0 seconds make one burst that ends at 1.75.
    m_inLiveUpdateTimer = m_timers.schedule(kLiveUpdateBurstSeconds, [this] { inLiveUpdateTimerFired(); });
}

void IFStepperTextField::inLiveUpdateTimerFired()
{
    // The token is spent; clearing it first keeps later code from cancelling a timer that has
    // already fired.
    m_inLiveUpdateTimer = 0;
    endLiveUpdate();
}

// The stored number is unchanged; a repaint is enough because stringValue runs the transformer at
// every draw.
void IFStepperTextField::transformerNotification()
{
    setNeedsDisplay();
}
