/*
 * Runs caller-supplied pixel code as a lazy libvips operation. generate packs the fill function
 * and the referenced inputs into one heap state, which libvips passes to generateTile for a tile
 * and which is released when the output image closes. Exceptions from the fill are turned into
 * libvips errors there, because they must not unwind through C code. mapPixels builds on generate:
 * it prepares the same rectangle of its one input, turns each row into floats and lets the map
 * rewrite the row in place.
 */
#include "PixelGenerator.h"

#include "VipsSupport.h"
#include "foundation/Log.h"

#include <glib-object.h>

#include <cstring>
#include <exception>

namespace ci {

namespace {

struct GeneratorState {
    PixelGenerator::TileFunction fill;
    std::vector<VipsImage*> inputs;  // null-terminated, each holding a reference
};

// sequence is the region array that vips_start_many made from the state's inputs, and b is the
// state itself, the last argument given to vips_image_generate.
int generateTile(VipsRegion* out, void* sequence, void*, void* b, gboolean*)
{
    auto* state = static_cast<GeneratorState*>(b);
    try {
        state->fill(out, static_cast<VipsRegion**>(sequence));
    } catch (const std::exception& e) {
        vips_error("ci", "%s", e.what());
        return -1;
    }
    return 0;
}

void releaseState(VipsImage*, GeneratorState* state)
{
    for (VipsImage* input : state->inputs)
        if (input)
            g_object_unref(input);
    delete state;
}

}  // namespace

vips::VImage PixelGenerator::generate(int width, int height, const std::vector<vips::VImage>& inputs, TileFunction fill)
{
    auto* state = new GeneratorState{std::move(fill), {}};
    for (const vips::VImage& input : inputs) {
        VipsImage* raw = input.get_image();
        // get_image lends its pointer without a reference, so the state takes its own;
        // releaseState drops it again.
        g_object_ref(raw);
        state->inputs.push_back(raw);
    }
    // Both vips_image_pipeline_array and vips_start_many walk the array until they meet a null.
    state->inputs.push_back(nullptr);

    VipsImage* out = vips_image_new();
    // Connected before the calls that can fail, so that dropping the output on their error paths
    // also frees the state and its input references.
    g_signal_connect(out, "close", G_CALLBACK(releaseState), state);
    if (vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_SMALLTILE, state->inputs.data())) {
        g_object_unref(out);
        throw vips::VError();
    }
    // Set after the pipeline call, which copies the header of the first input into the output.
    vips_image_init_fields(out, width, height, 4, VIPS_FORMAT_FLOAT, VIPS_CODING_NONE, VIPS_INTERPRETATION_MULTIBAND,
                           1.0, 1.0);
    if (vips_image_generate(out, vips_start_many, generateTile, vips_stop_many, state->inputs.data(), state)) {
        g_object_unref(out);
        throw vips::VError();
    }
    // The wrapper takes over the reference from vips_image_new, so there is no unref here.
    return vips::VImage(out);
}

vips::VImage PixelGenerator::mapPixels(const vips::VImage& rgba, RowFunction map)
{
    // 8- and 16-bit pixels become floats row by row inside the tile, with the factor libvips'
    // own conversion uses, instead of through a float copy made by another pipeline stage.
    const VipsBandFormat format = rgba.format();
    // Other formats go through toFloat, which returns float images as they are, so the last branch
    // of the row loop can copy plain floats.
    const vips::VImage input =
        format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_USHORT ? rgba : VipsSupport::toFloat(rgba);
    return generate(input.width(), input.height(), {input}, [map, format](VipsRegion* out, VipsRegion** in) {
        VipsRect rect = out->valid;
        if (vips_region_prepare(in[0], &rect))
            throw vips::VError();
        // Four values per pixel on both sides: the input must already have four bands.
        const size_t values = size_t(rect.width) * 4;
        for (int y = 0; y < rect.height; ++y) {
            auto* dst = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, rect.left, rect.top + y));
            const VipsPel* src = VIPS_REGION_ADDR(in[0], rect.left, rect.top + y);
            if (format == VIPS_FORMAT_UCHAR) {
                constexpr float unit = float(1.0 / 255.0);
                for (size_t i = 0; i < values; ++i)
                    dst[i] = float(src[i]) * unit;
            } else if (format == VIPS_FORMAT_USHORT) {
                constexpr float unit = float(1.0 / 65535.0);
                const auto* wide = reinterpret_cast<const unsigned short*>(src);
                for (size_t i = 0; i < values; ++i)
                    dst[i] = float(wide[i]) * unit;
            } else {
                std::memcpy(dst, src, values * sizeof(float));
            }
            map(dst, rect.width);
        }
    });
}

}  // namespace ci
