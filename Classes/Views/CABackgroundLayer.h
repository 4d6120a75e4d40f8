#pragma once
// The bar behind the segment button's segments: light grey with a slightly darker lower half and a
// dark 1-point outline (rounded at the layer's corner radius). Always opaque. Its sublayers are
// placed by the layout manager it is given.
#include "appkit/Layer.h"

class CASegmentLayoutManager;

class CABackgroundLayer : public appkit::Layer {
public:
    CABackgroundLayer();
    static std::shared_ptr<CABackgroundLayer> make() { return std::make_shared<CABackgroundLayer>(); }

    bool isOpaque() const { return true; }
    std::optional<appkit::LayerAnimation> actionForKey(const QString& key) const override;

    void setLayoutManager(CASegmentLayoutManager* manager) { m_layoutManager = manager; }
    CASegmentLayoutManager* layoutManager() const { return m_layoutManager; }
    // The layout manager places the sublayers (none: they stay where they are).
    void layoutSublayers();

protected:
    void drawInContext(gfx::Context& context) override;

private:
    CASegmentLayoutManager* m_layoutManager = nullptr;
};
