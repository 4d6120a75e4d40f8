/*
 * Passes each render request, region and options unchanged, to the function given at construction,
 * and keeps the optional clamped core for its accessor.
 */
#include "FunctionNode.h"

namespace ci {

FunctionNode::FunctionNode(const foundation::Rect& extent, RenderFunction function,
                           std::shared_ptr<const ImageNode> clampedCore)
    : ImageNode(extent), m_function(std::move(function)), m_clampedCore(std::move(clampedCore))
{
}

vips::VImage FunctionNode::render(const PixelRect& region, const RenderOptions& options) const
{
    return m_function(region, options);
}

}  // namespace ci
