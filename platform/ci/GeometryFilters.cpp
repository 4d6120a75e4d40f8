/*
 * Scales images about the origin, choosing the road by the kind of input. A finite image is
 * resampled by libvips in resizeFinite; an edge-clamped one has its finite core resampled and is
 * clamped again; another infinite image goes through the general affine transform. Finite results
 * carry a recipe naming the step, its input and its scales.
 */
#include "GeometryFilters.h"

#include "FunctionNode.h"
#include "VipsSupport.h"

#include <cmath>

namespace ci {

namespace {

// The resampled picture of a finite image. Libvips' resampler repeats the edge pixels into its
// kernel window, which is what the clamped case needs and keeps finite edges crisp.
Image resizeFinite(const Image& input, double sx, double sy)
{
    const PixelRect source = VipsSupport::enclosingPixels(input.extent());
    if (source.isEmpty())
        return Image::emptyImage();
    // At least one pixel remains: width 1 at scale 0.25 rounds to 0 and becomes 1.
    const int width = std::max(1, int(std::lround(source.width * sx)));
    const int height = std::max(1, int(std::lround(source.height * sy)));
    const int left = int(std::lround(source.x * sx));
    // Rows run upwards here, so the top edge is the anchor: y 10 and height 50 at 0.5 give top 30,
    // height 25 and y 5.
    const int top = int(std::lround(source.maxY() * sy));
    const PixelRect outRect{left, top - height, width, height};
    Recipe recipe;
    recipe.step = Recipe::Step::LanczosScale;
    recipe.input = input.node();
    recipe.scaleX = sx;
    recipe.scaleY = sy;
    const Image resized(std::make_shared<FunctionNode>(outRect.toRect(), [input, source, sx, sy, left, top](const PixelRect& r,
                                                                                                          const RenderOptions& o) {
        // The whole source is asked for, whatever the region, so the sampling grid does not depend
        // on r.
        const vips::VImage pixels = input.renderRegion(source, o);
        const vips::VImage scaled = pixels.resize(
            sx, vips::VImage::option()->set("vscale", sy)->set("kernel", VIPS_KERNEL_LANCZOS3));
        // Uses the size libvips really produced, which may round differently from outRect.
        const PixelRect scaledRect{left, top - scaled.height(), scaled.width(), scaled.height()};
        return VipsSupport::place(scaled, scaledRect, r);
    }));
    return resized.describedAs(std::move(recipe));
}

}  // namespace

Image GeometryFilters::lanczosScale(const Image& input, double scale, double aspectRatio)
{
    if (input.isNull())
        return input;
    const double sx = scale * aspectRatio;
    const double sy = scale;
    // Written as negations so that NaN is caught as well as zero and negative scales.
    if (!(sx > 0) || !(sy > 0))
        return Image::emptyImage();
    if (sx == 1.0 && sy == 1.0)
        return input;
    // Tested before isInfinite, because a clamped image is infinite too.
    if (const auto core = input.node()->clampedCore())
        return resizeFinite(Image(core), sx, sy).imageByClampingToExtent();
    if (input.isInfinite())
        return input.imageByApplyingTransform(foundation::AffineTransform::makeScale(sx, sy));
    return resizeFinite(input, sx, sy);
}

}  // namespace ci
