#pragma once
// The inspector control that edits the colour stops of a border's gradient fill: a bar showing the
// gradient over a chessboard with one knob per stop below it. Dragging a knob moves its stop,
// dragging it below the control (with three stops or more) deletes it on release, a click beside
// the knobs adds a stop with the colour the gradient has there, and a plain click on a knob brings
// up the colour panel for it. The work is done by its cell (IFGradientCell).
//
// Binding "gradient" (hand-made): model changes are read again from the object and key path; a
// value that is not a gradient is refused with a log line. Edits are written back before the
// action is sent. A press is announced with willStartLiveUpdate and its release closes it with
// didEndLiveUpdate, to a target that answers them.
#include "IFGradientCell.h"
#include "IFControlTarget.h"
#include "IFObservedKeyPath.h"

#include "appkit/widgets/ColorWell.h"
#include "appkit/widgets/YUpView.h"

#include <QPointer>

class IFGradientEditor : public appkit::YUpView, public IFControlTarget {
    Q_OBJECT
    Q_PROPERTY(QGradientStops gradient READ gradient WRITE setGradient)
public:
    static constexpr const char* kGradientBinding = "gradient";
    static constexpr const char* kGradientValueContext = "IFGradientValue";

    explicit IFGradientEditor(QWidget* parent = nullptr);
    ~IFGradientEditor() override;

    IFGradientCell& cell() { return m_cell; }
    QGradientStops gradient() const { return m_cell.gradient(); }
    // Hands the stops to the cell (an empty list, the platform's nil, is ignored) and redisplays.
    void setGradient(const QGradientStops& gradient);

    // target(), setTarget(), action(), setAction(), inLiveUpdate(): IFControlTarget.

    void bind(const QString& binding, QObject* object, const QString& keyPath);
    void unbind(const QString& binding);
    QObject* observedObjectForValue() const { return m_valueBinding.object(); }
    QString observedKeyPathForValue() const { return m_valueBinding.keyPath(); }

    // The write-back of the cell: the bound value first, then the action.
    void updateGradientValue(const QGradientStops& gradient);
    // A colour well outside the visible bounds at (−48, 0, 32, 32), made on first use.
    appkit::ColorWell& hiddenColorWell();

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
    void mouseDown(const appkit::InputEvent& event) override;
    void mouseDragged(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    void changeEvent(QEvent* event) override;

private:
    void observeValue();

    IFObservedKeyPath m_valueBinding;
    QPointer<appkit::ColorWell> m_hiddenColorWell;
    IFGradientCell m_cell;
};
