// The fake-miniature effect on a 24-megapixel photo at full size (the accurate renderer, 8-bit
// output, as an export renders the scaled photo), next to a plain Gaussian blur of the same radius
// written directly on libvips; and the live-update blur of a 1920-pixel preview while a marker or a
// slider is dragged (the box blur feeding the band filter).
#include <benchmark/benchmark.h>

#include "BenchPhoto.h"

#include "IFFakeMiniature.h"
#include "VorudOdaziv.h"

#include "ci/Context.h"
#include "ci/VipsSupport.h"
#include "gfx/Image.h"

#include <QGuiApplication>

#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPreviewWidth = 1920;
constexpr int kPreviewHeight = 1280;

const QImage& photo(int width)
{
    static const QImage full = benchphoto::generatedPhoto(kWidth, kHeight);
    static const QImage preview = benchphoto::generatedPhoto(kPreviewWidth, kPreviewHeight);
    return width == kWidth ? full : preview;
}

// An engine whose photo fills its content, with the fake miniature on at its defaults.
std::unique_ptr<VorudOdaziv> engineFor(int width, int height)
{
    auto e = std::make_unique<VorudOdaziv>();
    e->borderObjectArray().clear();
    e->setOutputDimension(std::make_shared<Dimension>(width, height));
    e->setImageFitScaleTag(VorudOdaziv::Fill);
    e->setCGImage(gfx::Image(photo(width), gfx::ColorSpace::sRGB()));
    e->setNeedsLayout();
    e->fakeMiniature()->setEnabled(true);
    return e;
}

void BM_FakeMiniatureFullSize(benchmark::State& state)
{
    auto e = engineFor(kWidth, kHeight);
    e->setUseSoftwareRenderer(true);
    const ci::Image input(gfx::Image(photo(kWidth), gfx::ColorSpace::sRGB()));
    ci::Context::Options options;
    options.useSoftwareRenderer = true;
    const ci::Context context(options);
    state.SetLabel("6000 x 4000, blur radius 8");
    for (auto _ : state) {
        const ci::Image out = e->fakeMiniature()->ciImageFromCIImage(input, 1);
        const gfx::Image bitmap = context.createCGImage(out, foundation::Rect(0, 0, kWidth, kHeight));
        if (bitmap.isNull())
            state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(bitmap.qimage().constBits());
    }
}

void BM_GaussianBlurLibvips(benchmark::State& state)
{
    const QImage& image = photo(kWidth);
    state.SetLabel("6000 x 4000, sigma 8");
    for (auto _ : state) {
        const vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(image.constBits()),
                                                              size_t(image.sizeInBytes()), kWidth, kHeight, 4,
                                                              VIPS_FORMAT_UCHAR);
        const vips::VImage out = in.gaussblur(8);
        QImage bitmap(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
        size_t size = 0;
        void* pixels = out.write_to_memory(&size);
        std::memcpy(bitmap.bits(), pixels, std::min(size, size_t(bitmap.sizeInBytes())));
        g_free(pixels);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}

void BM_LiveUpdatePreview(benchmark::State& state)
{
    auto e = engineFor(kPreviewWidth, kPreviewHeight);
    e->setInPreviewMode(true);
    e->setInLiveUpdate(true);
    const ci::Image input(gfx::Image(photo(kPreviewWidth), gfx::ColorSpace::sRGB()));
    const ci::Context context;
    state.SetLabel("1920 x 1280, box blur 10");
    for (auto _ : state) {
        const ci::Image out = e->fakeMiniature()->ciImageFromCIImage(input, 1);
        const gfx::Image bitmap = context.createCGImage(out, foundation::Rect(0, 0, kPreviewWidth, kPreviewHeight));
        if (bitmap.isNull())
            state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(bitmap.qimage().constBits());
    }
}

}  // namespace

BENCHMARK(BM_FakeMiniatureFullSize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_GaussianBlurLibvips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_LiveUpdatePreview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ci::VipsSupport::initialise();
    // Measure the work itself, not libvips' reuse of identical operations between iterations.
    vips_cache_set_max(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
