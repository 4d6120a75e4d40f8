/*
 * Keeps the stepper's number, turns it into text, places the arrows and applies the limits of each
 * step. Both step actions work out the next number and hand it to takeStep, which stores it and
 * then reports to the control view. Index mode, m_lessThenMax, treats the number as a zero-based
 * index below m_maxValue and changes both the text and the stepping. The rectangles depend only on
 * the frame passed in, so drawing and hit testing agree.
 */
#include "IFStepperTextFieldCell.h"

#include "IFStepperTextField.h"

#include <algorithm>
#include <cmath>

IFStepperTextFieldCell::IFStepperTextFieldCell() = default;

void IFStepperTextFieldCell::setCanScrollAdjust(bool on)
{
    m_canScrollAdjust = on;
    m_editable = false;
}

// A value that does not convert to a number reads as 0.
double IFStepperTextFieldCell::doubleValue() const
{
    bool ok = false;
    const double value = m_objectValue.toDouble(&ok);
    return ok ? value : 0;
}

qint64 IFStepperTextFieldCell::integerValue() const
{
    // Integers skip the double, which cannot hold the largest 64-bit value exactly.
    if (m_objectValue.typeId() == QMetaType::LongLong || m_objectValue.typeId() == QMetaType::Int)
        return m_objectValue.toLongLong();
    const double value = doubleValue();
    // 2^63 and above (the not-found index read back as a double) do not fit.
    if (!(value < 9223372036854775807.0))
        return kNotFound;
    // Converting an out-of-range double is undefined, so both ends are caught before the cast. In
    // between, the fraction is cut: 2.9 gives 2.
    if (value <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString IFStepperTextFieldCell::stringValue() const
{
    // Index mode bypasses the transformer and the formatter. Index 2 of 10 reads "3/10".
    if (m_lessThenMax) {
        const quint64 maximum = m_maxValue > 0 ? quint64(m_maxValue) : 0;
        const qint64 index = integerValue();
        // Must come before index + 1, which would overflow for the not-found index.
        if (index == kNotFound)
            return m_maxValue > 0 ? QString::asprintf("0/%llu", maximum) : QStringLiteral("N/A");
        return QString::asprintf("%llu/%llu", static_cast<unsigned long long>(index + 1), maximum);
    }
    QVariant shown = m_objectValue;
    if (m_valueTransformer) {
        shown = m_valueTransformer->transformedValue(m_objectValue);
        if (shown.typeId() == QMetaType::QString)
            return shown.toString();
    }
    if (m_formatter) {
        // A formatter that gives no text falls through to the display kind.
        if (const std::optional<QString> text = m_formatter->stringForObjectValue(shown))
            return *text;
    }
    return kindString(double(appkit::Formatter::floatValue(shown)));
}

QString IFStepperTextFieldCell::kindString(double value) const
{
    // A finer increment shows more decimals: 0.256 reads "26 %" at increment 0.01, "25.6 %" at
    // 0.005 and "25.60 %" at 0.0005.
    switch (m_stepperType) {
    case IFStepperTypePercent:
        if (m_increment < 0.001)
            return QString::asprintf("%0.2f %%", value * 100);
        if (m_increment < 0.01)
            return QString::asprintf("%0.1f %%", value * 100);
        return QString::asprintf("%0.0f %%", value * 100);
    case IFStepperTypePoints:
        return QString::asprintf("%0.0f pt", value);
    case IFStepperTypeDegrees:
        return m_increment < 1 ? QString::asprintf("%0.2f\u00B0", value) : QString::asprintf("%0.0f\u00B0", value);
    default:
        return QString::asprintf("%0.0f", value);
    }
}

foundation::Rect IFStepperTextFieldCell::leftButtonRectForBounds(const foundation::Rect& frame) const
{
    // Rounding up keeps the arrow on whole units: a height of 22 leaves 4.5 below, which becomes
    // 5.
    return {frame.origin.x + 2, frame.origin.y + std::ceil((frame.size.height - kArrowSide) / 2), kArrowSide, kArrowSide};
}

foundation::Rect IFStepperTextFieldCell::rightButtonRectForBounds(const foundation::Rect& frame) const
{
    // 15 is the arrow's side plus the same margin of 2 as on the left.
    return {frame.origin.x + frame.size.width - 15, frame.origin.y + std::ceil((frame.size.height - kArrowSide) / 2),
            kArrowSide, kArrowSide};
}

foundation::Rect IFStepperTextFieldCell::titleRectForBounds(const foundation::Rect& frame) const
{
    // The text sits one point lower than the frame's middle at the regular control size (y up).
    return {frame.origin.x + kArrowSide, frame.origin.y - 1, std::max(0.0, frame.size.width - 2 * kArrowSide),
            frame.size.height};
}

foundation::Size IFStepperTextFieldCell::cellSizeForBounds(const foundation::Rect& bounds, double textWidth,
                                                           double textHeight) const
{
    // The bounds have the last word, even over the minimum height of 19.
    const double width = std::min(textWidth, titleRectForBounds(bounds).size.width) + 58;
    const double height = std::max(textHeight, 19.0);
    return {std::min(width, bounds.size.width), std::min(height, bounds.size.height)};
}

int IFStepperTextFieldCell::hitTestAt(foundation::Point point, const foundation::Rect& frame) const
{
    // Tested first because the title overlaps each arrow by 2: in a frame 100 wide the left arrow
    // spans 2 to 15 and the title starts at 13.
    if (leftButtonRectForBounds(frame).contains(point) || rightButtonRectForBounds(frame).contains(point))
        return HitContentArea | HitTrackableArea;
    if (titleRectForBounds(frame).contains(point))
        return HitContentArea;
    return HitNone;
}

bool IFStepperTextFieldCell::incrementAction()
{
    if (m_lessThenMax && integerValue() == kNotFound) {
        if (!(m_maxValue > 0))
            return false;
        // From no selection, the first step up lands on the first index.
        takeStep(0);
        return true;
    }
    double next = doubleValue() + m_increment;
    if (m_stepperType == IFStepperTypeDegrees) {
        // Degrees wrap round: with maximum 360 and increment 15, 350 becomes 5. Exactly 360 stays.
        if (next > m_maxValue)
            next -= m_maxValue;
    } else if (m_lessThenMax && next >= m_maxValue) {
        // The last index lies one increment below the maximum: with 10 objects and increment 1, 9
        // stays 9, and the step is still reported.
        next = m_maxValue - m_increment;
    } else if (next > m_maxValue) {
        next = m_maxValue;
    }
    takeStep(next);
    return true;
}

bool IFStepperTextFieldCell::decrementAction()
{
    if (m_lessThenMax && integerValue() == kNotFound)
        return false;
    double next = doubleValue() - m_increment;
    if (m_stepperType == IFStepperTypeDegrees) {
        // Wraps the other way: 5 less 15 becomes 350.
        if (next < m_minValue)
            next += m_maxValue;
    } else if (next < m_minValue) {
        next = m_minValue;
    }
    takeStep(next);
    return true;
}

void IFStepperTextFieldCell::stepBy(double amount)
{
    // The fraction is dropped, not carried over: 3.7 makes three steps, each reported separately.
    const auto steps = qint64(std::trunc(std::abs(amount)));
    for (qint64 i = 0; i < steps; ++i) {
        if (amount > 0)
            incrementAction();
        else
            decrementAction();
    }
}

void IFStepperTextFieldCell::takeStep(double value)
{
    // Stored before the report, so the view reads the new number. An integer value becomes a
    // double here.
    m_objectValue = value;
    if (!m_controlView)
        return;
    m_controlView->updateForValueIncrement(value);
    if (!m_infoButtonAction.isEmpty())
        m_controlView->sendActionToTarget(m_infoButtonAction);
}
