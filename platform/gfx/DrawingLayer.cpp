#include "gfx/DrawingLayer.h"

#include <cmath>

#include "gfx/Context.h"

namespace gfx {

DrawingLayer::DrawingLayer(std::unique_ptr<Context> context, foundation::Size size)
    : m_context(std::move(context)), m_size(size)
{
}

DrawingLayer::~DrawingLayer() = default;

std::unique_ptr<DrawingLayer> DrawingLayer::makeCompatible(const Context& context, foundation::Size size)
{
    const int w = int(std::ceil(size.width));
    const int h = int(std::ceil(size.height));
    if (w <= 0 || h <= 0)
        return nullptr;
    // A painter context has no bitmap to match; its layers are 8-bit RGB in its space.
    const int bpc = context.isBitmap() ? context.bitsPerComponent() : 8;
    auto bitmap = Context::makeBitmap(w, h, bpc, context.colorSpace(), true);
    if (!bitmap)
        return nullptr;
    return std::unique_ptr<DrawingLayer>(new DrawingLayer(std::move(bitmap), size));
}

Image DrawingLayer::image() const
{
    return m_context->makeImage();
}

}  // namespace gfx
