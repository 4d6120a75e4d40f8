#pragma once
// The lazy pixel source behind a ci::Image: an extent in y-up working coordinates and a way to
// produce the pixels of any finite whole-pixel region as a demand-driven libvips image.
#include "foundation/Geometry.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <vips/vips8>

#include <memory>

namespace ci {

// A whole-pixel rectangle in y-up working coordinates: columns x .. x + width, rows y .. y + height.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    PixelRect insetBy(int dx, int dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    foundation::Rect toRect() const { return foundation::Rect(x, y, width, height); }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct RenderOptions {
    // Full precision: every source enters as 32-bit float instead of its stored depth.
    bool fullPrecision = false;
    // The space the pixel values are computed in; sources in another RGB space are matched to it.
    // Null: sources are taken as they are.
    gfx::ColorSpace workingColorSpace;
};

class ImageNode;

// What a node computes, told by the few operations whose chain a renderer may recognise as a whole
// and make another way: a drawing-layer photo reduced with edges repeated, sharpened and cut is made
// by PhotoResampler without the general pipeline. Nodes that do not tell are rendered as they are.
struct Recipe {
    enum class Step { Source, ClampToExtent, LanczosScale, UnsharpMask, Crop };
    Step step = Step::Source;
    std::shared_ptr<const ImageNode> input;  // none for a source
    gfx::Image source;                       // Source: the picture
    double scaleX = 1, scaleY = 1;           // LanczosScale
    double radius = 0, intensity = 0;        // UnsharpMask
    foundation::Rect rect;                   // Crop
};

class ImageNode {
public:
    explicit ImageNode(const foundation::Rect& extent) : m_extent(extent) {}
    virtual ~ImageNode() = default;
    ImageNode(const ImageNode&) = delete;
    ImageNode& operator=(const ImageNode&) = delete;

    const foundation::Rect& extent() const { return m_extent; }

    // The pixels of `region` as a lazy libvips image of exactly region.width × region.height pixels,
    // 4 bands of premultiplied RGBA, row 0 at the top (the region's maxY). The band format is
    // uchar (0..255), ushort (0..65535) or float (0..1); pixels outside the extent are transparent.
    // May throw vips::VError; the layer's public entry points catch it.
    virtual vips::VImage render(const PixelRect& region, const RenderOptions& options) const = 0;

    // When this image repeats the edge pixels of a finite image without end, that finite image;
    // resampling uses it to work on finite data and extend the result afterwards.
    virtual std::shared_ptr<const ImageNode> clampedCore() const { return nullptr; }

    // What this node computes, when it is one of the steps a renderer may recognise; else null.
    virtual const Recipe* recipe() const { return nullptr; }

private:
    foundation::Rect m_extent;
};

}  // namespace ci
