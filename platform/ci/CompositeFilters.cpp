/*
 * Blends two images through a mask, region by region, when the result is rendered. The node holds
 * its own copies of the three images, so the caller's may go away.
 */
#include "CompositeFilters.h"

#include "FunctionNode.h"
#include "VipsSupport.h"

namespace ci {

Image CompositeFilters::blendWithMask(const Image& image, const Image& background, const Image& mask)
{
    if (image.isNull() && background.isNull())
        return {};
    // A missing mask acts as zero everywhere, leaving just the background.
    if (mask.isNull())
        return background.isNull() ? Image::emptyImage() : background;
    foundation::Rect extent = image.isNull() ? background.extent() : image.extent();
    if (!image.isNull() && !background.isNull())
        extent = image.extent().unionWith(background.extent());
    return Image(std::make_shared<FunctionNode>(extent, [image, background, mask](const PixelRect& r, const RenderOptions& o) {
        const vips::VImage a = VipsSupport::toFloat(image.renderRegion(r, o));
        const vips::VImage b = VipsSupport::toFloat(background.renderRegion(r, o));
        // One mask band scales all four premultiplied bands, alpha included: 0.2 towards 0.8 at
        // mask 0.25 gives 0.35.
        const vips::VImage m = VipsSupport::toFloat(mask.renderRegion(r, o))
                                   .recomb(vips::VImage::new_matrixv(4, 1, 0.2126, 0.7152, 0.0722, 0.0));
        return b + (a - b) * m;
    }));
}

}  // namespace ci
