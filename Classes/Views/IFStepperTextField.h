#pragma once
// The numeric field of the inspector panels: a rounded, centred value with a left arrow (step
// down) and a right arrow (step up) inside its ends. The value changes by clicking or holding an
// arrow, by dragging over the text or by the wheel (with scroll adjust on); the field never takes
// keyboard focus and is not typed into (an inspector pairs it with a text field where a value is
// typed). Drawn in y-up view space with the style's arrow primitives.
//
// Live update: the target hears `willStartLiveUpdate` when a gesture starts (mouse down, first
// wheel event of a burst) and `didEndLiveUpdate` when it ends (mouse up, 0.75 s after the last
// wheel event), only when it answers them. Bindings: "value" (written back before the action is
// sent, shown when the model changes, through the value transformer named with it),
// "minValue" and "maxValue" (observed).
#include "IFControlTarget.h"
#include "IFObservedKeyPath.h"
#include "IFStepperTextFieldCell.h"

#include "appkit/PeriodicRepeater.h"
#include "appkit/widgets/YUpView.h"
#include "foundation/TimerService.h"

#include <QPointer>

#include <vector>

class IFStepperTextField : public appkit::YUpView, public IFControlTarget {
    Q_OBJECT
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue NOTIFY valueChanged)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
public:
    static constexpr double kLiveUpdateBurstSeconds = 0.75;
    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatInterval = 0.075;

    explicit IFStepperTextField(QWidget* parent = nullptr);
    ~IFStepperTextField() override;

    IFStepperTextFieldCell& cell() { return m_cell; }
    const IFStepperTextFieldCell& cell() const { return m_cell; }

    double maxValue() const { return m_cell.maxValue(); }
    void setMaxValue(double value);
    double minValue() const { return m_cell.minValue(); }
    void setMinValue(double value);
    double increment() const { return m_cell.increment(); }
    void setIncrement(double value);
    bool lessThenMax() const { return m_cell.lessThenMax(); }
    void setLessThenMax(bool on);
    quint64 stepperType() const { return m_cell.stepperType(); }
    void setStepperType(quint64 type);
    bool canScrollAdjust() const { return m_cell.canScrollAdjust(); }
    void setCanScrollAdjust(bool on) { m_cell.setCanScrollAdjust(on); }

    QVariant objectValue() const { return m_cell.objectValue(); }
    void setObjectValue(const QVariant& value);
    double doubleValue() const { return m_cell.doubleValue(); }
    void setDoubleValue(double value) { setObjectValue(value); }
    QString stringValue() const { return m_cell.stringValue(); }
    bool isEnabledCell() const { return m_cell.isEnabled(); }
    void setEnabledCell(bool on);

    // target(), setTarget(), action(), setAction(), inLiveUpdate(): IFControlTarget.

    // The hand-made bindings "value", "minValue" and "maxValue"; other names are ignored. The
    // "value" binding may name a registered value transformer, through which the value is shown
    // (a name not registered is logged, and the value shown as it is).
    void bind(const QString& binding, QObject* object, const QString& keyPath, const QString& valueTransformerName = {});
    void unbind(const QString& binding);
    // A nil written by key: "minValue" becomes 0; other keys are left alone.
    void setNilValueForKey(const QString& key);

    // After every step: writes the number to the "value" binding, then sends the action.
    void updateForValueIncrement(double value);
    // Sends `action` to the target with the field as sender.
    bool sendActionToTarget(const QByteArray& action);

    // A formatter for the numbers shown (after the transformer), such as an `IFUnitFormatter`.
    void setFormatter(std::shared_ptr<const appkit::Formatter> formatter);

    // The y-up areas over the arrows that report entering and leaving (rebuilt with the cursor
    // rectangles; earlier areas are dropped).
    const std::vector<foundation::Rect>& hoverAreas() const { return m_hoverAreas; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged();

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
    void resetCursorRects() override;
    void mouseDown(const appkit::InputEvent& event) override;
    void mouseDragged(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    void mouseMoved(const appkit::InputEvent& event) override;
    void mouseEntered(const appkit::InputEvent& event) override;
    void mouseExited(const appkit::InputEvent& event) override;
    void scrollWheel(const appkit::InputEvent& event) override;

private:
    void startLiveUpdate();
    void endLiveUpdate();
    void startLiveUpdateTimer();
    void inLiveUpdateTimerFired();
    void trackPoint(const appkit::InputEvent& event);
    void repeatStep();
    void updateHover(foundation::Point point);
    void transformerNotification();

    IFStepperTextFieldCell m_cell;
    IFObservedKeyPath m_valueBinding;
    IFObservedKeyPath m_minValueBinding;
    IFObservedKeyPath m_maxValueBinding;
    foundation::TimerService& m_timers;
    foundation::TimerService::Token m_inLiveUpdateTimer = 0;
    appkit::PeriodicRepeater m_repeater;
    bool m_tracking = false;
    std::vector<foundation::Rect> m_hoverAreas;
    quint64 m_transformerObserver = 0;
};
