#pragma once
// The canvas's status line: a dark translucent band (black at 0.75) showing one line of text 5
// points from its left edge, cut off at the band's bounds. The canvas places the band along its
// top edge, fades it and sets its text. Widget-free.
#include "CATextLayer.h"
#include "appkit/Layer.h"

#include <memory>

class CACanvasInfoLayer : public appkit::Layer {
public:
    static constexpr double kTextInset = 5;

    CACanvasInfoLayer();
    static std::shared_ptr<CACanvasInfoLayer> make() { return std::make_shared<CACanvasInfoLayer>(); }

    std::optional<appkit::LayerAnimation> actionForKey(const QString& key) const override;
    // The bounds, then the text's left edge kept 5 points in.
    void setBounds(const foundation::Rect& bounds);
    void setFrame(const foundation::Rect& frame);
    // An empty string shows nothing.
    void setStatusText(const QString& text);
    CATextLayer& statusTextLayer() { return *m_statusTextLayer; }

protected:
    void drawInContext(gfx::Context& context) override;

private:
    void layoutText();

    std::shared_ptr<CATextLayer> m_statusTextLayer;
};
