#pragma once
// An immutable, cheaply copied, lazy image: an extent in y-up working coordinates (any origin,
// possibly unbounded) and the recipe for its pixels. Nothing is decoded or computed until a
// Context renders a region of it.
#include "Color.h"
#include "ImageNode.h"
#include "foundation/Geometry.h"

#include <QImage>
#include <QMetaType>

#include <memory>

namespace gfx {
class Image;
class Context;
}  // namespace gfx

namespace ci {

class Image {
public:
    // The null image: no pixels and no extent.
    Image() = default;
    // Shares the QImage's pixels (no copy for the premultiplied RGBA and grey formats); row 0 is
    // the top of the picture, so the extent is (0, 0, width, height) with y up.
    explicit Image(const QImage& image);
    // A drawing-layer image, shared the same way.
    explicit Image(const gfx::Image& image);
    // The current contents of a bitmap context.
    static Image imageWithContext(gfx::Context& context);
    // An image made from any pixel recipe (kernels and filters build these).
    explicit Image(std::shared_ptr<const ImageNode> node) : m_node(std::move(node)) {}

    // An unbounded image of one colour.
    static Image imageWithColor(const Color& color);
    // An image with nothing in it: empty extent, every pixel transparent.
    static Image emptyImage();

    bool isNull() const { return !m_node; }
    // The null rectangle for the null image.
    foundation::Rect extent() const;
    bool isInfinite() const { return extent().isInfinite(); }

    Image imageByApplyingTransform(const foundation::AffineTransform& transform) const;
    Image imageByCroppingToRect(const foundation::Rect& rect) const;
    // Repeats the edge pixels outwards without end.
    Image imageByClampingToExtent() const;
    // This image laid over `background` by source-over compositing.
    Image imageByCompositingOverImage(const Image& background) const;

    // The lazy pixels of a whole-pixel region (transparent for the null image, and, with a log
    // line, where they cannot be made).
    vips::VImage renderRegion(const PixelRect& region, const RenderOptions& options) const;
    const std::shared_ptr<const ImageNode>& node() const { return m_node; }

    // True when both share one recipe (copies of one image).
    bool isSameImage(const Image& other) const { return m_node == other.m_node; }

    // The same pixels, telling what made them (see Recipe); the recipe's input is filled by the caller.
    Image describedAs(Recipe recipe) const;

private:
    std::shared_ptr<const ImageNode> m_node;
};

}  // namespace ci

Q_DECLARE_METATYPE(ci::Image)
