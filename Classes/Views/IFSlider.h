#pragma once
// The slider of the inspectors and the editor's zoom control: a slider over a double range with a
// default value that a double click restores, an optional double-click action, animated value
// changes (the knob glides for 0.35 s) and live-update messages around a drag. Drawn by the style.
//
// Bindings: "value" (recorded: the double-click reset and user changes are written there; model
// changes move the knob with animation) and "defaultValue" (observed).
#include "IFControlTarget.h"
#include "IFObservedKeyPath.h"

#include "appkit/PeriodicRepeater.h"

#include <QPointer>
#include <QSlider>

class IFSlider : public QSlider, public IFControlTarget {
    Q_OBJECT
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue NOTIFY doubleValueChanged)
    Q_PROPERTY(double defaultValue READ defaultValue WRITE setDefaultValue)
public:
    static constexpr int kPositions = 10000;
    static constexpr double kAnimationSeconds = 0.35;

    explicit IFSlider(QWidget* parent = nullptr);
    ~IFSlider() override;

    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    // The value as set: unclamped when set without animation (the knob shows it clamped).
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    // With animation the value is clamped to the range and the knob glides to it.
    void setDoubleValueWithAnimation(double value, bool animate);
    void setFloatValueWithAnimation(float value, bool animate) { setDoubleValueWithAnimation(double(value), animate); }
    // Where the knob is drawn now (moves during an animation).
    double presentationValue() const;
    bool isContinuous() const { return hasTracking(); }
    void setContinuous(bool on) { setTracking(on); }

    double defaultValue() const { return m_defaultValue; }
    void setDefaultValue(double value) { m_defaultValue = value; }
    bool doubleClickResetsValue() const { return m_doubleClickToReset; }
    void setDoubleClickResetsValue(bool on) { m_doubleClickToReset = on; }
    const QByteArray& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(const QByteArray& action) { m_doubleAction = action; }

    // target(), setTarget(), action(), setAction(), inLiveUpdate(): IFControlTarget.

    // The hand-made bindings "value" and "defaultValue"; other names are ignored.
    void bind(const QString& binding, QObject* object, const QString& keyPath);
    void unbind(const QString& binding);
    // A nil written by key: "defaultValue" becomes 0; other keys are left alone.
    void setNilValueForKey(const QString& key);

Q_SIGNALS:
    void doubleValueChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int positionForValue(double value) const;
    double valueForPosition(int position) const;
    void showPosition(double value);
    void userMoved(int position);
    void animationStep();
    void endLiveUpdate();
    void writeValueBinding(const QVariant& value);

    bool m_doubleClickToReset = false;
    double m_defaultValue = 0;
    QByteArray m_doubleAction;
    IFObservedKeyPath m_valueBinding;
    IFObservedKeyPath m_defaultValueBinding;
    double m_minValue = 0;
    double m_maxValue = 1;
    double m_value = 0;
    bool m_showing = false;
    bool m_writing = false;
    // The glide of an animated change.
    appkit::PeriodicRepeater m_animation;
    double m_animationFrom = 0;
    double m_animationStart = 0;
    double m_animationElapsed = 0;
};
