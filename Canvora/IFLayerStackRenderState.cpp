/*
 * Holds what is needed to composite a stack later: its content size, background and the layers'
 * render states, ordered from bottom to top. drawInContext paints the background and then each
 * entry; CGImageCopy runs it on a bitmap of the content size and stores the result in the cache,
 * so a later call can return it.
 */
#include "IFLayerStackRenderState.h"

#include "CanvoraBitmapContexts.h"
#include "IFLayerStack.h"
#include "foundation/Log.h"
#include "gfx/Context.h"

#include <cmath>
#include <limits>

using foundation::Point;
using foundation::Rect;

IFLayerStackRenderState::IFLayerStackRenderState(const IFLayer& stack, float scale, std::vector<Entry> entries,
                                                 bool transparent, std::optional<gfx::Color> background)
    : IFLayerRenderState(stack, scale), m_contentSize(stack.contentSize()), m_entries(std::move(entries)), m_transparent(transparent), m_background(background)
{
}

void IFLayerStackRenderState::drawInContext(const Rect& rect, gfx::Context& context) const
{
    // The background is painted before the scale is checked, so a state with an unusable scale
    // still clears or fills the rectangle.
    if (m_transparent || !m_background) {
        context.clearRect(rect);
    } else {
        context.setFillColor(*m_background);
        context.fillRect(rect);
    }
    const double s = scale();
    if (!std::isfinite(s) || !(s > 0))
        return;
    for (const Entry& entry : m_entries) {
        const gfx::Image bitmap = entry.state->CGImageCopy();
        if (bitmap.isNull())
            continue;
        const Point origin = entry.state->translatedOrigin();
        // Only the origin is scaled, since the bitmap is drawn at its own pixel size. Rounding
        // down keeps it on whole pixels: an origin of 10.7 at scale 0.5 gives 5.35, so 5.
        const Rect target(std::floor(origin.x * s), std::floor(origin.y * s), bitmap.width(), bitmap.height());
        if (entry.clips) {
            // Never undone: it clips every layer drawn after it.
            context.clipToMask(target, bitmap);
            continue;
        }
        // Saved for each entry so that its opacity and blend mode do not carry over to the next.
        context.saveGState();
        context.setAlpha(entry.state->opacity());
        context.setBlendMode(entry.state->blendMode());
        context.drawImage(target, bitmap);
        context.restoreGState();
    }
}

gfx::Image IFLayerStackRenderState::CGImageCopy() const
{
    gfx::Image kept = IFLayerRenderState::CGImageCopy();
    if (!kept.isNull())
        return kept;
    const Rect content(0, 0, m_contentSize.width, m_contentSize.height);
    const double width = std::floor(content.size.width);
    const double height = std::floor(content.size.height);
    // Written as negations so that a NaN side is refused too.
    if (!(width >= 1) || !(height >= 1))
        return {};
    const int bits = useSoftwareRenderer() ? 16 : 8;
    // bits / 2 is the bytes of a four-component pixel: 4 at 8 bits, 8 at 16. A 20000 x 20000
    // composite takes 1.6 billion bytes at 8 bits and passes, but 3.2 billion at 16 and is
    // refused. The side checks protect the casts to int below.
    if (width * height * (bits / 2) > IFLayerStack::kMaximumCompositeBytes || width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max()) {
        foundation::logMessage("IFLayerStack: a %@ x %@ composite is too large, not made.\n",
                               {QString::number(width), QString::number(height)});
        return {};
    }
    std::unique_ptr<gfx::Context> context = CGContextCreateBitmapContextWithSize(colorSpace(), int(width), int(height), bits);
    if (!context)
        return {};
    context->saveGState();
    drawInContext(content, *context);
    context->restoreGState();
    const gfx::Image composite = context->makeImage();
    cache()->store(composite, scale(), stamp());
    return composite;
}
