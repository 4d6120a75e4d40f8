#include "PixelGenerator.h"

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
        g_object_ref(raw);
        state->inputs.push_back(raw);
    }
    state->inputs.push_back(nullptr);

    VipsImage* out = vips_image_new();
    g_signal_connect(out, "close", G_CALLBACK(releaseState), state);
    if (vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_SMALLTILE, state->inputs.data())) {
        g_object_unref(out);
        throw vips::VError();
    }
    vips_image_init_fields(out, width, height, 4, VIPS_FORMAT_FLOAT, VIPS_CODING_NONE, VIPS_INTERPRETATION_MULTIBAND,
                           1.0, 1.0);
    if (vips_image_generate(out, vips_start_many, generateTile, vips_stop_many, state->inputs.data(), state)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return vips::VImage(out);
}

vips::VImage PixelGenerator::mapPixels(const vips::VImage& floatRGBA, RowFunction map)
{
    return generate(floatRGBA.width(), floatRGBA.height(), {floatRGBA}, [map](VipsRegion* out, VipsRegion** in) {
        VipsRect rect = out->valid;
        if (vips_region_prepare(in[0], &rect))
            throw vips::VError();
        for (int y = 0; y < rect.height; ++y) {
            auto* dst = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, rect.left, rect.top + y));
            const auto* src = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in[0], rect.left, rect.top + y));
            std::memcpy(dst, src, size_t(rect.width) * 4 * sizeof(float));
            map(dst, rect.width);
        }
    });
}

}  // namespace ci
