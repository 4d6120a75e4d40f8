/*
 * Swaps the button group shown in the strip, moves the strip in or out of view, and follows a
 * press on a button until its release. Both the group and the pressed button are held by weak
 * pointers, so one destroyed in the meantime counts as none.
 */
#include "CACanvasButtonLayer.h"

using foundation::Point;

CACanvasButtonLayer::CACanvasButtonLayer()
{
    setBackgroundColor(QColor::fromRgbF(0.25f, 0.25f, 0.25f, 0));
}

std::optional<appkit::LayerAnimation> CACanvasButtonLayer::actionForKey(const QString& key) const
{
    // Position and opacity slide and fade with the default animation; the size jumps.
    if (key == QLatin1String("bounds"))
        return std::nullopt;
    return appkit::Layer::actionForKey(key);
}

void CACanvasButtonLayer::setButtonGroup(const std::shared_ptr<CAButtonGroup>& group)
{
    const std::shared_ptr<CAButtonGroup> old = m_currentButtonGroup.lock();
    // The group already shown stays; nil while none is shown still moves the strip away below.
    if (group && old == group)
        return;
    m_buttonGroupLocation = old ? old->buttonOrientation() : 0;
    if (old)
        old->removeFromSuperlayer();
    m_currentButtonGroup = group;
    if (group) {
        group->setBounds(bounds());
        group->setAnchorPoint(Point(0, 0));
        group->setPosition(Point(0, 0));
        addSublayer(group);
        setOpacity(1);
        setPosition(Point(0, 0));
        setNeedsDisplay();
        return;
    }
    // A strip 25 wide and 500 high goes to (-25, 0) after a column, or to (0, -500) when none was
    // shown.
    if (m_buttonGroupLocation != 0)
        setPosition(Point(-bounds().size.width, 0));
    else
        setPosition(Point(0, -bounds().size.height));
}

void CACanvasButtonLayer::mouseDownInLayer(appkit::Layer* layer, const appkit::InputEvent&)
{
    auto* button = dynamic_cast<CAButton*>(layer);
    if (!button || !button->isSelectable())
        return;
    button->setHighlightState(CAButton::Pressed);
    // The dynamic cast above has proved the type. A button not owned by a shared pointer would be
    // remembered as none.
    m_currentThrobbingLayer = std::static_pointer_cast<CAButton>(button->weak_from_this().lock());
}

void CACanvasButtonLayer::mouseUpInLayer(appkit::Layer* layer, const appkit::InputEvent& event)
{
    const std::shared_ptr<CAButton> pressed = m_currentThrobbingLayer.lock();
    if (pressed) {
        // Normal comes first and ends the throbbing; actionWithEvent may then show Selected, which
        // the reverse order would wipe out.
        pressed->setHighlightState(CAButton::Normal);
        if (layer == pressed.get())
            pressed->actionWithEvent(event);
    }
    m_currentThrobbingLayer.reset();
}
