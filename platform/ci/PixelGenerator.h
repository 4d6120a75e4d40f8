#pragma once
// Demand-driven pixel code of our own inside libvips pipelines: the output image is computed tile
// by tile on libvips' worker threads, each tile reading only the input areas it asks for.
#include <vips/vips8>

#include <functional>
#include <vector>

namespace ci {

class PixelGenerator {
public:
    // Fills one output tile. `output` is the output region (4 floats per pixel, premultiplied RGBA);
    // `inputs` hold one region per input image, to be prepared with vips_region_prepare on the
    // areas the tile needs. Called concurrently for different tiles: it must not share mutable state.
    using TileFunction = std::function<void(VipsRegion* output, VipsRegion** inputs)>;

    // A lazy float RGBA image of width × height whose pixels `fill` computes; `inputs` are kept
    // alive by the result.
    static vips::VImage generate(int width, int height, const std::vector<vips::VImage>& inputs, TileFunction fill);

    // A per-pixel map of an RGBA image of any depth, computed in float: `map` rewrites `count`
    // premultiplied pixels (0..1) in place.
    using RowFunction = std::function<void(float* rgba, int count)>;
    static vips::VImage mapPixels(const vips::VImage& rgba, RowFunction map);
};

}  // namespace ci
