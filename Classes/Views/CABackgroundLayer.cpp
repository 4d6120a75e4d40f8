#include "CABackgroundLayer.h"

#include "CASegmentLayoutManager.h"
#include "CGContextAdditions.h"

#include "gfx/Context.h"

#include <cmath>

CABackgroundLayer::CABackgroundLayer()
{
    setNeedsDisplayOnBoundsChange(true);
}

std::optional<appkit::LayerAnimation> CABackgroundLayer::actionForKey(const QString& key) const
{
    if (key == QLatin1String("position") || key == QLatin1String("bounds"))
        return std::nullopt;
    return appkit::Layer::actionForKey(key);
}

void CABackgroundLayer::layoutSublayers()
{
    if (m_layoutManager)
        m_layoutManager->layoutSublayersOfLayer(*this);
}

void CABackgroundLayer::drawInContext(gfx::Context& context)
{
    const foundation::Rect b = bounds();
    const gfx::ColorSpace generic = gfx::ColorSpace::genericRGB();
    context.setFillColor(gfx::Color(generic, {0.7, 0.7, 0.7, 1}));
    context.fillRect(b);
    // The lower half, as wide as the superlayer.
    const double width = superlayer() ? superlayer()->bounds().size.width : b.size.width;
    context.setFillColor(gfx::Color(generic, {0.65, 0.65, 0.65, 1}));
    context.fillRect(foundation::Rect(0, 0, width, std::round(b.size.height / 2)));
    context.beginPath();
    CGContextAddRoundedRectOptions(context, 15, float(cornerRadius()), b);
    context.setStrokeColor(gfx::Color(generic, {0.2, 0.2, 0.2, 1}));
    context.setLineWidth(1);
    context.strokePath();
}
