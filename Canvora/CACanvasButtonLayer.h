#pragma once
// The strip at the canvas's left edge that shows an editor tool's button group: it slides into
// view with a group and out of view without one, and turns the canvas's press and release on a
// button into the button's pressed state and its action. Widget-free.
#include "CAButtonGroup.h"
#include "appkit/Layer.h"

#include <memory>

class CACanvasButtonLayer : public appkit::Layer {
public:
    static constexpr double kStripWidth = 25;

    CACanvasButtonLayer();
    static std::shared_ptr<CACanvasButtonLayer> make() { return std::make_shared<CACanvasButtonLayer>(); }

    std::optional<appkit::LayerAnimation> actionForKey(const QString& key) const override;

    // Shows the group (the strip slides to its place at (0, 0)), replaces it, or with null
    // removes it and slides the strip out: to the left when a column was taken off, downwards
    // when none was shown (the next group then slides in from below). The group already shown
    // changes nothing. The group is not kept alive here.
    void setButtonGroup(const std::shared_ptr<CAButtonGroup>& group);
    CAButtonGroup* currentButtonGroup() const { return m_currentButtonGroup.lock().get(); }
    CAButton* currentThrobbingLayer() const { return m_currentThrobbingLayer.lock().get(); }
    unsigned buttonGroupLocation() const { return m_buttonGroupLocation; }

    // A press on a layer: an enabled button shows state 2 and is remembered.
    void mouseDownInLayer(appkit::Layer* layer, const appkit::InputEvent& event);
    // A release over a layer (null elsewhere): the pressed button returns to state 0, and fires
    // when the release is over it.
    void mouseUpInLayer(appkit::Layer* layer, const appkit::InputEvent& event);

private:
    std::weak_ptr<CAButtonGroup> m_currentButtonGroup;
    std::weak_ptr<CAButton> m_currentThrobbingLayer;
    unsigned m_buttonGroupLocation = 0;
};
