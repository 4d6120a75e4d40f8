/*
 * Maps a range of doubles onto the integer positions of a QSlider. The exact value lives in
 * m_value, while the knob's position is a rounded picture of it that may lag during a glide.
 * Values set in code move the knob under the m_showing flag; other position changes count as the
 * user's and go on to the signal, the "value" binding and the action.
 */
#include "IFSlider.h"

#include "IFControlActions.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrameInterval = 1.0 / 60;

}  // namespace

IFSlider::IFSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, kPositions);
    setSingleStep(kPositions / 100);
    setPageStep(kPositions / 10);
    connect(this, &QSlider::valueChanged, this, &IFSlider::userMoved);
}

IFSlider::~IFSlider() = default;

void IFSlider::setMinValue(double value)
{
    m_minValue = value;
    showPosition(m_value);
}

void IFSlider::setMaxValue(double value)
{
    m_maxValue = value;
    showPosition(m_value);
}

int IFSlider::positionForValue(double value) const
{
    const double span = m_maxValue - m_minValue;
    // An empty or reversed range puts the knob at the start and avoids dividing by zero.
    if (!(span > 0))
        return 0;
    // In a range of 0 to 2, 0.5 gives the fraction 0.25 and position 2500; 3 is held at 10000.
    const double fraction = std::clamp((value - m_minValue) / span, 0.0, 1.0);
    return int(std::lround(fraction * kPositions));
}

double IFSlider::valueForPosition(int position) const
{
    return m_minValue + (m_maxValue - m_minValue) * double(position) / kPositions;
}

void IFSlider::showPosition(double value)
{
    // setValue() emits valueChanged before it returns. Without the flag userMoved() would replace
    // m_value with the rounded value and write it to the model.
    m_showing = true;
    setValue(positionForValue(value));
    m_showing = false;
}

double IFSlider::presentationValue() const
{
    return valueForPosition(value());
}

void IFSlider::setDoubleValue(double value)
{
    // Otherwise the next step of a running glide would move the knob again.
    m_animation.stop();
    m_value = value;
    showPosition(value);
    Q_EMIT doubleValueChanged();
}

void IFSlider::setDoubleValueWithAnimation(double value, bool animate)
{
    if (!animate) {
        setDoubleValue(value);
        return;
    }
    // The value is the end value at once; the knob follows over the animation.
    m_animationFrom = presentationValue();
    // Sorting the two ends keeps the clamp valid even when the minimum is above the maximum.
    m_value = std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    m_animationElapsed = 0;
    Q_EMIT doubleValueChanged();
    m_animation.start(kFrameInterval, kFrameInterval, [this] { animationStep(); });
}

void IFSlider::animationStep()
{
    m_animationElapsed += kFrameInterval;
    // Held at 1 so the knob cannot pass the end value. At 1/60 s a step, the glide takes about 21
    // steps.
    const double t = std::min(1.0, m_animationElapsed / kAnimationSeconds);
    // Ease in and out.
    const double eased = t * t * (3 - 2 * t);
    // A quarter of the way through the time, the eased fraction is 0.0625 × 2.5, about 0.16; at
    // half time it is 0.5.
    showPosition(m_animationFrom + (m_value - m_animationFrom) * eased);
    if (t >= 1)
        m_animation.stop();
}

void IFSlider::userMoved(int position)
{
    if (m_showing)
        return;
    m_animation.stop();
    m_value = valueForPosition(position);
    Q_EMIT doubleValueChanged();
    // The model is written before the action goes out, so the action's receiver can already read
    // the new value there.
    writeValueBinding(m_value);
    if (!m_action.isEmpty())
        IFControlActions::sendAction(m_action, m_target.data(), this);
}

void IFSlider::writeValueBinding(const QVariant& value)
{
    // The model's answer to our own write is not played back as an animation.
    m_writing = true;
    m_valueBinding.write(value);
    m_writing = false;
}

void IFSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Sent before the base class handles the press, which may itself move the knob.
        IFControlActions::sendAction(IFControlActions::kWillStartLiveUpdate, m_target.data(), this);
        m_inLiveUpdate = true;
    }
    QSlider::mousePressEvent(event);
}

void IFSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class comes first: without tracking, the final value is reported on release and so
    // still falls inside the live update.
    QSlider::mouseReleaseEvent(event);
    endLiveUpdate();
}

void IFSlider::endLiveUpdate()
{
    // Pairs each end message with a start; the release that follows a double click finds the flag
    // off and sends nothing.
    if (!m_inLiveUpdate)
        return;
    m_inLiveUpdate = false;
    IFControlActions::sendAction(IFControlActions::kDidEndLiveUpdate, m_target.data(), this);
}

void IFSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click neither tracks nor announces a gesture.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_doubleClickToReset) {
        // Slider and model both get the single-precision value, so a default of 0.1 arrives as
        // about 0.1000000015. A reset takes precedence over the double-click action.
        const float value = float(m_defaultValue);
        setDoubleValue(double(value));
        writeValueBinding(value);
    } else if (!m_doubleAction.isEmpty()) {
        IFControlActions::sendAction(m_doubleAction, m_target.data(), this);
    }
    event->accept();
}

void IFSlider::bind(const QString& binding, QObject* object, const QString& keyPath)
{
    if (binding == QLatin1String("value")) {
        // record() calls back at once, so binding already starts a glide to the model's value. The
        // animated setter does not write to the binding, so model changes are not echoed.
        m_valueBinding.record(object, keyPath, [this] {
            const QVariant value = m_valueBinding.read();
            if (!m_writing && !IFObservedKeyPath::leavesUnchanged(value, true) && value.canConvert<double>())
                setFloatValueWithAnimation(value.toFloat(), true);
        });
    } else if (binding == QLatin1String("defaultValue")) {
        m_defaultValueBinding.record(object, keyPath, [this] {
            const QVariant value = m_defaultValueBinding.read();
            if (!IFObservedKeyPath::leavesUnchanged(value, false) && value.canConvert<double>())
                setDefaultValue(value.toDouble());
        });
    }
    update();
}

void IFSlider::unbind(const QString& binding)
{
    // Only the link is dropped; the slider keeps its present value.
    if (binding == QLatin1String("value"))
        m_valueBinding.clear();
    else if (binding == QLatin1String("defaultValue"))
        m_defaultValueBinding.clear();
    update();
}

void IFSlider::setNilValueForKey(const QString& key)
{
    if (key == QLatin1String("defaultValue"))
        setDefaultValue(0);
}
