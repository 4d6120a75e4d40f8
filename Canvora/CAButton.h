#pragma once
// A small image button drawn as a layer: an icon, momentary or toggle, enabled or not, with a
// target/action pair, showing its state through shadows, icon effects and repeating "throbbing"
// animations. It handles no events itself: the layer that hosts it (the canvas button strip, the
// segment button) hit-tests the pointer, raises the pressed state on the press and fires the
// button on the release. A toggle can follow a boolean model property through a "value" binding,
// both ways. Widget-free.
#include "IFTargetAction.h"
#include "appkit/InputEvent.h"
#include "appkit/KeyValueObservation.h"
#include "appkit/Layer.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class CAButton : public appkit::Layer {
public:
    enum ButtonType : unsigned { Momentary = 0, Toggle = 1 };
    enum ButtonAlignment : unsigned { AlignLeft = 0, AlignRight = 1 };
    // The visual states.
    enum HighlightState : unsigned {
        Normal = 0,
        Selected = 1,
        Pressed = 2,
        BluePulse = 3,
        WhiteGlow = 4,
        Disabled = 5,
    };
    // The binding name the button answers itself, and the keys of its animations and effects.
    static constexpr const char* kValueBinding = "value";
    static constexpr const char* kThrobbingAnimation = "Throbbing";
    static constexpr const char* kThrobbingColorAnimation = "ThrobbingColor";
    static constexpr const char* kThrobbingShadowAnimation = "ThrobbingShadow";

    CAButton(foundation::Size size, const QImage& image, const QString& name);
    ~CAButton() override;
    static std::shared_ptr<CAButton> make(foundation::Size size, const QImage& image, const QString& name);
    // The first image of the file (read through the image source and its pixel limit); null when
    // the file cannot be opened or holds no image.
    static std::shared_ptr<CAButton> makeWithImagePath(foundation::Size size, const QString& path, const QString& name);
    // The first image of a file as a button icon; null when there is none to read.
    static QImage iconAtPath(const QString& path);

    std::optional<appkit::LayerAnimation> actionForKey(const QString& key) const override;

    unsigned buttonType() const { return m_buttonType; }
    void setButtonType(unsigned type) { m_buttonType = type; }
    unsigned buttonAlignment() const { return m_buttonAlignment; }
    void setButtonAlignment(unsigned alignment) { m_buttonAlignment = alignment; }

    using Action = IFTargetAction<CAButton>::Action;
    void setAction(Action action, QObject* target) { m_targetAction.setAction(std::move(action), target); }
    const IFTargetAction<CAButton>& targetAction() const { return m_targetAction; }

    bool isSelectable() const { return isEnabled(); }
    bool isEnabled() const { return m_enabled; }
    // Disabling shows state 5; enabling restores full opacity and state 0.
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    // A change stores the value and shows state 1 or 0; the same value changes nothing.
    void setSelected(bool selected);
    unsigned highlightState() const { return m_highlightState; }
    void setHighlightState(unsigned state);
    // Fades the button out (opacity 0) or in (1) over 1 s; nothing when it is already there. A
    // faded-out button keeps its place and still takes clicks.
    void fadeHidden(bool hidden);

    // Fires: a momentary button returns to state 0 and unselected, a toggle flips; the bound
    // model gets the new value; then the action runs. Always true.
    bool actionWithEvent(const appkit::InputEvent& event);

    // "value": follows the object's key path (a toggle shows the model's boolean) and writes
    // clicks back; binding again replaces the old binding. Other names are ignored.
    void bind(const QString& binding, QObject* object, const QString& keyPath, const QVariantMap& options = {});
    void unbind(const QString& binding);
    QObject* observedObjectForValue() const { return m_observedObjectForValue.data(); }
    const QString& observedKeyPathForValue() const { return m_observedKeyPathForValue; }

private:
    void observeValue(const QVariant& value);

    IFTargetAction<CAButton> m_targetAction;
    unsigned m_buttonType = Momentary;
    unsigned m_highlightState = Normal;
    bool m_selected = false;
    bool m_enabled = true;
    unsigned m_buttonAlignment = AlignLeft;
    QPointer<QObject> m_observedObjectForValue;
    QString m_observedKeyPathForValue;
    appkit::KeyValueObservation m_valueObservation;
};
