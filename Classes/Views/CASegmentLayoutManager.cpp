#include "CASegmentLayoutManager.h"

#include "CAButton.h"

CASegmentLayoutManager& CASegmentLayoutManager::layoutManager()
{
    static CASegmentLayoutManager manager;
    return manager;
}

void CASegmentLayoutManager::layoutSublayersOfLayer(appkit::Layer& layer)
{
    const std::vector<std::shared_ptr<appkit::Layer>>& sublayers = layer.sublayers();
    double x = 0;
    for (const std::shared_ptr<appkit::Layer>& sublayer : sublayers) {
        auto* button = dynamic_cast<CAButton*>(sublayer.get());
        if (!button || button->buttonAlignment() != CAButton::AlignLeft)
            continue;
        const foundation::Size size = button->bounds().size;
        button->setFrame(foundation::Rect(x, 0, size.width, size.height));
        x += size.width;
    }
    double r = layer.bounds().size.width;
    for (auto it = sublayers.rbegin(); it != sublayers.rend(); ++it) {
        auto* button = dynamic_cast<CAButton*>(it->get());
        if (!button || button->buttonAlignment() != CAButton::AlignRight)
            continue;
        const foundation::Size size = button->bounds().size;
        r -= size.width;
        button->setFrame(foundation::Rect(r, 0, size.width, size.height));
    }
}
