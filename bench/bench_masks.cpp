#include <benchmark/benchmark.h>

#include "BenchPhoto.h"

#include "IFColorMaskFilter.h"
#include "IFLayerImage.h"
#include "IFMaskColor.h"
#include "IFMaskGradient.h"
#include "IFMaskLuminance.h"
#include "IFMaskShape.h"
#include "ci/VipsSupport.h"
#include "gfx/Image.h"

#include <vips/vips8>

// The masks on a 24-megapixel image layer: the colour cube of a hue window, and the layer
// rendered through a stack of a gradient, an ellipse, a highlights and a colour mask at full size
// (16 bits) and at a 1200-pixel-wide preview (8 bits), against the same layer without masks.
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kPreviewScale = 1200.0 / kWidth;

const QImage& picture()
{
    static const QImage image = benchphoto::generatedPhoto(kWidth, kHeight);
    return image;
}

void BM_ColorCube(benchmark::State& state)
{
    IFColorMaskFilter::registerFilter();
    std::unique_ptr<ci::Filter> filter = ci::Filter::filterWithName(QStringLiteral("IFColorMaskFilter"));
    auto* colour = dynamic_cast<IFColorMaskFilter*>(filter.get());
    double variance = 5;
    for (auto _ : state) {
        // A new window each time, so the cube is built again.
        variance = variance >= 30 ? 5 : variance + 1;
        colour->setValue(variance, QStringLiteral("inputHueVariance"));
        benchmark::DoNotOptimize(colour->colorCubeData().constData());
    }
}

// The layer with the masks whose bits are set: 1 gradient, 2 ellipse, 4 highlights, 8 colour.
std::unique_ptr<IFLayerImage> maskedLayer(bool software, int kinds)
{
    auto layer = std::make_unique<IFLayerImage>(foundation::Size(kWidth, kHeight));
    layer->setCGImage(gfx::Image(picture(), gfx::ColorSpace::sRGB()));
    layer->setContentSize(foundation::Size(kWidth, kHeight));
    layer->setUseSoftwareRenderer(software);
    if (kinds & 1) {
        layer->addMask(std::make_unique<IFMaskGradient>());
        static_cast<IFMaskGradient&>(*layer->maskStack().maskArray().back()).setMaskCenterWithFeather({0.5, 0.5}, 0.1);
    }
    if (kinds & 2) {
        auto ellipse = std::make_unique<IFMaskShape>();
        ellipse->setMaskAttributes({{IFMaskShape::kLayerMaskCenter, QStringLiteral("{3000, 2000}")},
                                    {IFMaskShape::kLayerMaskRadii, QStringLiteral("{1200, 800}")}});
        layer->addMask(std::move(ellipse));
    }
    if (kinds & 4)
        layer->addMask(std::make_unique<IFMaskLuminance>());
    if (kinds & 8)
        layer->addMask(std::make_unique<IFMaskColor>());
    return layer;
}

void BM_MaskedLayer(benchmark::State& state)
{
    const bool preview = state.range(0) != 0;
    state.SetLabel(QStringLiteral("%1, masks %2").arg(preview ? "1200-pixel preview, 8 bits" : "full size, 16 bits").arg(state.range(1)).toStdString());
    auto layer = maskedLayer(!preview, int(state.range(1)));
    const float scale = preview ? float(kPreviewScale) : 1.0f;
    for (auto _ : state) {
        // A mask change makes the layer render again, the composite included.
        layer->maskStack().maskChanged();
        const gfx::Image out = layer->CGImageCopyWithScale(scale);
        if (out.isNull())
            state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(out.qimage().constBits());
    }
}

}  // namespace

BENCHMARK(BM_ColorCube)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without masks, each kind alone, all four; then all four at full size.
BENCHMARK(BM_MaskedLayer)->Args({1, 0})->Args({1, 1})->Args({1, 2})->Args({1, 4})->Args({1, 8})->Args({1, 15})->Args({0, 15})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv)
{
    ci::VipsSupport::initialise();
    vips_cache_set_max(0);
    picture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
