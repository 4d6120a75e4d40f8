#pragma once
// An image node whose region pixels come from a function: most filters are one of these.
#include "ImageNode.h"

#include <functional>

namespace ci {

class FunctionNode : public ImageNode {
public:
    using RenderFunction = std::function<vips::VImage(const PixelRect&, const RenderOptions&)>;

    FunctionNode(const foundation::Rect& extent, RenderFunction function,
                 std::shared_ptr<const ImageNode> clampedCore = nullptr);

    vips::VImage render(const PixelRect& region, const RenderOptions& options) const override;
    std::shared_ptr<const ImageNode> clampedCore() const override { return m_clampedCore; }

private:
    RenderFunction m_function;
    std::shared_ptr<const ImageNode> m_clampedCore;
};

}  // namespace ci
