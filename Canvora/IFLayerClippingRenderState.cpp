/*
 * Draws a clipping layer's combined mask into a grey bitmap of the state's size, giving a null
 * image when the size is empty or no context can be made.
 */
#include "IFLayerClippingRenderState.h"

#include "CanvoraBitmapContexts.h"
#include "ci/Context.h"


gfx::Image IFLayerClippingRenderState::render() const
{
    const QSize size = bitmapSize();
    if (size.isEmpty())
        return {};
    // A new grey context starts black: where the mask gives nothing, nothing above shows.
    std::unique_ptr<gfx::Context> context =
        CGContextCreateBitmapContextWithSize(colorSpace(), size.width(), size.height(), useSoftwareRenderer() ? 16 : 8);
    if (!context)
        return {};
    const ci::Image& mask = maskedPicture();
    // An infinite mask has no usable extent to draw, so it leaves the bitmap black too.
    if (!mask.isNull() && !mask.isInfinite()) {
        ci::Context::Options options;
        options.useSoftwareRenderer = useSoftwareRenderer();
        if (std::unique_ptr<ci::Context> drawing = ci::Context::contextWithGfxContext(*context, options))
            drawing->drawImage(mask, {0, 0}, mask.extent());
    }
    return context->makeImage();
}
