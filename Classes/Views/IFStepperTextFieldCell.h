#pragma once
// The layout, text, stepping and arrow state of the stepper field (IFStepperTextField). Rectangles
// are in the field's y-up coordinates. The value is a number; the "not found" index is the largest
// signed 64-bit integer.
//
// The value is the model's. It is shown through the value transformer when there is one (the
// "value" binding's, such as the shared "UnitTransformer"): a text it answers is shown as it is, a
// number through the formatter when there is one, else by the display kind.
#include "appkit/Formatter.h"
#include "appkit/ValueTransformer.h"
#include "foundation/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <memory>

class IFStepperTextField;

// The display kinds of a stepper field.
enum IFStepperType : quint64 {
    IFStepperTypePlain = 0,
    IFStepperTypePercent = 1,
    IFStepperTypePoints = 3,
    IFStepperTypeDegrees = 4,
};

class IFStepperTextFieldCell {
public:
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
    static constexpr double kArrowSide = 13;

    IFStepperTextFieldCell();

    void setControlView(IFStepperTextField* view) { m_controlView = view; }
    IFStepperTextField* controlView() const { return m_controlView; }

    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double increment() const { return m_increment; }
    // A zero or negative increment becomes 1.
    void setIncrement(double value) { m_increment = value > 0 ? value : 1; }
    bool lessThenMax() const { return m_lessThenMax; }
    void setLessThenMax(bool on) { m_lessThenMax = on; }
    quint64 stepperType() const { return m_stepperType; }
    void setStepperType(quint64 type) { m_stepperType = type; }
    bool canScrollAdjust() const { return m_canScrollAdjust; }
    // Scroll adjust also makes the value not editable as text.
    void setCanScrollAdjust(bool on);
    bool isEditable() const { return m_editable; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isHUDCell() const { return m_isHUDCell; }
    const QByteArray& infoButtonAction() const { return m_infoButtonAction; }
    void setInfoButtonAction(const QByteArray& action) { m_infoButtonAction = action; }

    QVariant objectValue() const { return m_objectValue; }
    void setObjectValue(const QVariant& value) { m_objectValue = value; }
    void setDoubleValue(double value) { m_objectValue = value; }
    double doubleValue() const;
    float floatValue() const { return float(doubleValue()); }
    // The value as an integer; kNotFound for the not-found index (also when it arrives as a double).
    qint64 integerValue() const;

    const std::shared_ptr<appkit::ValueTransformer>& valueTransformer() const { return m_valueTransformer; }
    void setValueTransformer(std::shared_ptr<appkit::ValueTransformer> transformer) { m_valueTransformer = std::move(transformer); }
    const std::shared_ptr<const appkit::Formatter>& formatter() const { return m_formatter; }
    void setFormatter(std::shared_ptr<const appkit::Formatter> formatter) { m_formatter = std::move(formatter); }

    // The text drawn for the value: the index form in index mode, else the value through the
    // transformer and the formatter, else the display kind's.
    QString stringValue() const;

    foundation::Rect leftButtonRectForBounds(const foundation::Rect& frame) const;
    foundation::Rect rightButtonRectForBounds(const foundation::Rect& frame) const;
    foundation::Rect titleRectForBounds(const foundation::Rect& frame) const;
    // `textWidth` and `textHeight` are the size the value's text needs.
    foundation::Size cellSizeForBounds(const foundation::Rect& bounds, double textWidth, double textHeight) const;
    enum HitResult { HitNone = 0, HitContentArea = 1, HitTrackableArea = 4 };
    int hitTestAt(foundation::Point point, const foundation::Rect& frame) const;

    // One step up or down by the rules of the display kind and index mode; the value becomes the
    // new number and the control view is told (binding, action, info action). Answers false when
    // no step was made (the not-found index on the way down, or up with no objects).
    bool incrementAction();
    bool decrementAction();
    // Steps `count` times up (positive) or down (negative); a magnitude below 1 makes no step.
    void stepBy(double amount);

    // Arrow states of the tracking.
    bool mouseDownInLeftButton() const { return m_mouseDownInLeftButton; }
    bool mouseDownInRightButton() const { return m_mouseDownInRightButton; }
    bool mouseHoveredInLeftButton() const { return m_mouseHoveredInLeftButton; }
    bool mouseHoveredInRightButton() const { return m_mouseHoveredInRightButton; }
    void setMouseDownInLeftButton(bool on) { m_mouseDownInLeftButton = on; }
    void setMouseDownInRightButton(bool on) { m_mouseDownInRightButton = on; }
    void setHovered(bool left, bool right)
    {
        m_mouseHoveredInLeftButton = left;
        m_mouseHoveredInRightButton = right;
    }
    bool trackingDragAdjust() const { return m_trackingDragAdjust; }
    void setTrackingDragAdjust(bool on) { m_trackingDragAdjust = on; }

private:
    void takeStep(double value);
    // The display kind's text for a number.
    QString kindString(double value) const;

    IFStepperTextField* m_controlView = nullptr;
    bool m_mouseDownInLeftButton = false;
    bool m_mouseDownInRightButton = false;
    bool m_mouseHoveredInLeftButton = false;
    bool m_mouseHoveredInRightButton = false;
    QByteArray m_infoButtonAction;
    double m_maxValue = 1.0;
    double m_minValue = 0;
    double m_increment = 0.01;
    quint64 m_stepperType = IFStepperTypePlain;
    bool m_lessThenMax = true;
    bool m_canScrollAdjust = false;
    bool m_isHUDCell = false;
    bool m_trackingDragAdjust = false;
    bool m_editable = true;
    bool m_enabled = true;
    QVariant m_objectValue = 0.0;
    std::shared_ptr<appkit::ValueTransformer> m_valueTransformer;
    std::shared_ptr<const appkit::Formatter> m_formatter;
};
