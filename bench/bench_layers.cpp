/*
 * Times one chain of adjustments on a 6000 x 4000 picture twice: through IFLayerImage and as a
 * hand-built libvips pipeline. Both benchmarks read the same cached picture and the same
 * constants, and take argument 0 for full size or 1 for the preview. Each samples peak memory and
 * CPU time around its loop and reports the differences as counters. main sets libvips up, turns
 * its operation cache off and makes the picture before any benchmark runs, so none of that is
 * timed.
 */
#include <benchmark/benchmark.h>

#include "BenchPhoto.h"

#include "IFLayerImage.h"
#include "ci/VipsSupport.h"
#include "gfx/Image.h"

#include <sys/resource.h>

#include <vips/vips8>

#include <cstdio>
#include <cstring>

// An image layer's adjustment chain (exposure, colour controls, inversion) on a 24-megapixel
// layer, rendered at full size and at a 1200-pixel-wide preview, against the same operations
// written directly on libvips (linear light, as the filters compute).
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// 1200 / 6000 = 0.2, so the preview is 1200 x 800.
constexpr double kPreviewScale = 1200.0 / kWidth;
constexpr float kEV = 0.5f;
constexpr float kSaturation = 0.8f;
constexpr float kBrightness = 0.05f;
constexpr float kContrast = 1.1f;

const QImage& picture()
{
    static const QImage image = benchphoto::generatedPhoto(kWidth, kHeight);
    return image;
}

using benchphoto::peakMegabytes;
using benchphoto::processCpuSeconds;

std::unique_ptr<IFLayerImage> adjustedLayer()
{
    auto layer = std::make_unique<IFLayerImage>(foundation::Size(0, 0));
    layer->setCGImage(gfx::Image(picture(), gfx::ColorSpace::sRGB()));
    layer->setExposureEV(kEV);
    layer->setSaturation(kSaturation);
    layer->setBrightness(kBrightness);
    layer->setContrast(kContrast);
    layer->setInvertColor(true);
    return layer;
}

void BM_LayerChain(benchmark::State& state)
{
    const float scale = state.range(0) == 0 ? 1.0f : float(kPreviewScale);
    state.SetLabel(state.range(0) == 0 ? "full size" : "1200-pixel preview");
    auto layer = adjustedLayer();
    // Sampled after the layer is set up, so only the renders count.
    const double before = peakMegabytes();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // A changed setting makes the layer render again.
        layer->layerImageFilterChanged();
        const gfx::Image out = layer->CGImageCopyWithScale(scale);
        if (out.isNull())
            state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(out.qimage().constBits());
    }
    state.counters["cpuSecondsPerRender"] = (processCpuSeconds() - cpuBefore) / double(state.iterations());
    // A peak does not fall again, so a run that stays below an earlier one shows no growth.
    state.counters["peakGrowthMB"] = peakMegabytes() - before;
    // A yardstick for the growth: one RGBA copy of the picture is 96,000,000 bytes, about 91.6 MB.
    state.counters["fullSizeMB"] = double(kWidth) * kHeight * 4 / (1024.0 * 1024.0);
}

void BM_DirectLibvips(benchmark::State& state)
{
    const bool preview = state.range(0) != 0;
    state.SetLabel(preview ? "1200-pixel preview" : "full size");
    const QImage& image = picture();
    const double before = peakMegabytes();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        // libvips reads these pixels in place, so they must outlive the pipeline; the static
        // picture does. Rows of 6000 x 4 bytes carry no padding, as this call requires.
        vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(image.constBits()), size_t(image.sizeInBytes()),
                                                        kWidth, kHeight, 4, VIPS_FORMAT_UCHAR);
        // Reducing first leaves the later steps 960,000 pixels instead of 24 million.
        if (preview)
            in = in.resize(kPreviewScale, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        // sRGB to linear light, the adjustments, and back.
        const vips::VImage rgb = in.extract_band(0, vips::VImage::option()->set("n", 3))
                                     .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        // Alpha is set aside here and joined back at the end, so the colour steps never touch it.
        const vips::VImage alpha = in.extract_band(3);
        // Half a stop multiplies by about 1.414. The values are floats, so results above 1 survive
        // until the clamp.
        const vips::VImage linear = rgb.colourspace(VIPS_INTERPRETATION_scRGB) * std::pow(2.0, double(kEV));
        // Saturation as one matrix: each channel mixed with the luminance.
        const double w[3] = {0.2125, 0.7154, 0.0721};
        const double s = kSaturation;
        const vips::VImage matrix = vips::VImage::new_matrixv(
            3, 3, (1 - s) * w[0] + s, (1 - s) * w[1], (1 - s) * w[2], (1 - s) * w[0], (1 - s) * w[1] + s,
            (1 - s) * w[2], (1 - s) * w[0], (1 - s) * w[1], (1 - s) * w[2] + s);
        // Brightness is added first, then contrast scales around 0.5. Folded together this is x *
        // 1.1 + 0.005, so 0.5 becomes 0.555.
        const vips::VImage controlled = linear.recomb(matrix) * double(kContrast) +
                                        ((double(kBrightness) - 0.5) * double(kContrast) + 0.5);
        // Clamping must precede the inversion: white reaches about 1.56 here, and 1 - 1.56 would
        // be negative.
        const vips::VImage clamped = (controlled < 0).ifthenelse(0.0, (controlled > 1).ifthenelse(1.0, controlled));
        // The tag is set again because the conversion back to sRGB picks its route from it.
        const vips::VImage inverted = (1.0 - clamped).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB));
        const vips::VImage out = inverted.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR).bandjoin(alpha);
        QImage bitmap(out.width(), out.height(), QImage::Format_RGBA8888_Premultiplied);
        size_t size = 0;
        // libvips computes on demand, so the pipeline built above runs here. The caller owns the
        // returned block and releases it with g_free.
        void* pixels = out.write_to_memory(&size);
        std::memcpy(bitmap.bits(), pixels, std::min(size, size_t(bitmap.sizeInBytes())));
        g_free(pixels);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.counters["cpuSecondsPerRender"] = (processCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["peakGrowthMB"] = peakMegabytes() - before;
}

}  // namespace

// The layer runs first, so its memory peak is not hidden by the direct chain's.
BENCHMARK(BM_LayerChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DirectLibvips)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv)
{
    ci::VipsSupport::initialise();
    // Measure the work itself, not libvips' reuse of identical operations between iterations.
    vips_cache_set_max(0);
    // Made now so that its own memory is already in the peak printed next, the baseline for the
    // growth counters.
    picture();
    std::printf("peak after making the picture: %.1f MB\n", peakMegabytes());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
