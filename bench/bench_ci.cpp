/*
 * Times a photo being halved in size, sharpened and cropped, once through the ci filter objects
 * and once as direct libvips calls, and times two blurs on the halved photo. All the benchmarks
 * read one shared source picture, which main makes before the first timing starts. main also
 * starts libvips and turns its operation cache off first, so that each iteration computes its
 * result afresh. The two chain benchmarks report memory growth from a figure taken just before
 * their loops.
 */
#include <benchmark/benchmark.h>

#include "BenchPhoto.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/VipsSupport.h"
#include "gfx/Image.h"

#include <sys/resource.h>

#include <vips/vips8>

#include <cstdio>
#include <cstring>

// The export path's photo chain on a 24-megapixel photo: clamp → Lanczos to 3000 px → unsharp
// mask → crop, rendered into an 8-bit bitmap, against the same chain written directly on libvips.
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// 3000 / 6000 = 0.5 exactly, so the output is 3000 × 2000 and the int casts below lose nothing.
// Another width could give a fraction that they would truncate.
constexpr double kScale = 3000.0 / kWidth;
constexpr double kRadius = 1.0;
constexpr double kIntensity = 0.5;
const int kOutWidth = int(kWidth * kScale);
const int kOutHeight = int(kHeight * kScale);

const QImage& photo()
{
    // Built on the first call and kept until the process ends. The libvips benchmark relies on
    // that, because it borrows these pixels.
    static const QImage image = benchphoto::generatedPhoto(kWidth, kHeight);
    return image;
}

using benchphoto::peakMegabytes;

void BM_PhotoChainThroughFilters(benchmark::State& state)
{
    const gfx::Image source(photo(), gfx::ColorSpace::sRGB());
    const double before = peakMegabytes();
    for (auto _ : state) {
        // The filters are created inside the loop, so building and wiring them is part of the
        // measured time. setDefaults comes before the setValue calls, which then override the
        // defaults.
        auto clamp = ci::Filter::filterWithName("CIAffineClamp");
        auto lanczos = ci::Filter::filterWithName("CILanczosScaleTransform");
        auto unsharp = ci::Filter::filterWithName("CIUnsharpMask");
        auto crop = ci::Filter::filterWithName("CICrop");
        clamp->setDefaults();
        lanczos->setDefaults();
        unsharp->setDefaults();
        crop->setDefaults();
        clamp->setValue(ci::Image(source), "inputImage");
        lanczos->setValue(clamp->outputImage(), "inputImage");
        lanczos->setValue(kScale, "inputScale");
        lanczos->setValue(1.0, "inputAspectRatio");
        unsharp->setValue(lanczos->outputImage(), "inputImage");
        unsharp->setValue(kIntensity, "inputIntensity");
        unsharp->setValue(kRadius, "inputRadius");
        crop->setValue(unsharp->outputImage(), "inputImage");
        crop->setValue(foundation::Rect(0, 0, kOutWidth, kOutHeight), "inputRectangle");
        const gfx::Image out = ci::Context().createCGImage(crop->outputImage(), foundation::Rect(0, 0, kOutWidth, kOutHeight));
        if (out.isNull())
            state.SkipWithError("rendering failed");
        benchmark::DoNotOptimize(out.qimage().constBits());
    }
    state.counters["peakGrowthMB"] = peakMegabytes() - before;
    // 6000 × 4000 × 4 bytes is about 91.6 MB, a yardstick for the growth: a chain that held a
    // full-size copy would grow by about that much.
    state.counters["fullSizeMB"] = double(kWidth) * kHeight * 4 / (1024.0 * 1024.0);
    state.counters["peakMB"] = peakMegabytes();
}

void BM_PhotoChainDirectLibvips(benchmark::State& state)
{
    const QImage& image = photo();
    const double before = peakMegabytes();
    for (auto _ : state) {
        // libvips does not copy this memory, so the photo must outlive the images built on it. It
        // is read as tightly packed rows of 6000 × 4 = 24000 bytes.
        const vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(image.constBits()),
                                                              size_t(image.sizeInBytes()), kWidth, kHeight, 4,
                                                              VIPS_FORMAT_UCHAR);
        const vips::VImage resized = in.resize(kScale, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        const vips::VImage blurred = resized.gaussblur(kRadius, vips::VImage::option()->set("min_ampl", 0.01));
        // Equals resized + 0.5 × (resized − blurred): a pixel of 100 over a blur of 90 gives 150 −
        // 45 = 105. Float is needed because results can fall below 0 or rise above 255.
        const vips::VImage sharp = resized.cast(VIPS_FORMAT_FLOAT) * (1.0 + kIntensity) - blurred.cast(VIPS_FORMAT_FLOAT) * kIntensity;
        // The cast drops the fraction, so adding 0.5 first rounds to nearest: 105.6 becomes 106.1,
        // then 106. It also clips to 0–255.
        const vips::VImage out = (sharp + 0.5).cast(VIPS_FORMAT_UCHAR).extract_area(0, 0, kOutWidth, kOutHeight);
        QImage bitmap(kOutWidth, kOutHeight, QImage::Format_RGBA8888_Premultiplied);
        size_t size = 0;
        // libvips is lazy, so the resize, blur and sharpening run here. The returned buffer
        // belongs to the caller and is released with g_free.
        void* pixels = out.write_to_memory(&size);
        std::memcpy(bitmap.bits(), pixels, size);
        g_free(pixels);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.counters["peakGrowthMB"] = peakMegabytes() - before;
    state.counters["peakMB"] = peakMegabytes();
}

// The photo effects' disc and zoom blurs run on the photo at its output size (3000 × 2000).
void BM_EffectBlurAtOutputSize(benchmark::State& state)
{
    const ci::Image photoImage(gfx::Image(photo(), gfx::ColorSpace::sRGB()));
    const char* name = state.range(0) == 0 ? "CIDiscBlur" : "CIZoomBlur";
    state.SetLabel(name);
    for (auto _ : state) {
        auto lanczos = ci::Filter::filterWithName("CILanczosScaleTransform");
        lanczos->setDefaults();
        lanczos->setValue(photoImage.imageByClampingToExtent(), "inputImage");
        lanczos->setValue(kScale, "inputScale");
        auto blur = ci::Filter::filterWithName(name);
        blur->setDefaults();
        blur->setValue(lanczos->outputImage(), "inputImage");
        blur->setValue(12.0, "inputRadius");
        // The middle of the 3000 × 2000 output, in scaled pixels rather than those of the source
        // photo.
        blur->setValue(ci::Vector{1500, 1000}, "inputCenter");
        const gfx::Image out = ci::Context().createCGImage(blur->outputImage(), foundation::Rect(0, 0, kOutWidth, kOutHeight));
        benchmark::DoNotOptimize(out.qimage().constBits());
    }
}

}  // namespace

BENCHMARK(BM_EffectBlurAtOutputSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter chain runs first, so its memory peak is not hidden by the direct chain's.
BENCHMARK(BM_PhotoChainThroughFilters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PhotoChainDirectLibvips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

int main(int argc, char** argv)
{
    ci::VipsSupport::initialise();
    // Measure the work itself, not libvips' reuse of identical operations between iterations.
    vips_cache_set_max(0);
    // Makes the shared photo now, so that its cost falls in no benchmark and its memory is already
    // in the peak printed next.
    photo();
    std::printf("peak after making the photo: %.1f MB\n", peakMegabytes());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
