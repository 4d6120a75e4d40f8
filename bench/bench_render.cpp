// The engine's render of one framed photo, as an export runs it but without the file: the scaled
// photo through the accurate filter chain, then the pass that draws it with a white band, a thin
// black stroke and a grey exposure caption into the output bitmap. The photo is a camera-sized
// picture already decoded at the output's size (3000 × 2000) or at full size (6000 × 4000) and fitted
// inside the band (resampled and sharpened), or one the fit leaves at its own size (drawn as it is).
#include <benchmark/benchmark.h>

#include "IFFactoryFrame.h"
#include "IFTextObjectImageTextDelegate.h"
#include "VorudOdaziv.h"

#include "ci/PhotoResampler.h"
#include "gfx/Image.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct CaptionSource : IFTextObjectImageTextDelegate {
    std::optional<QString> textStringFromEXIFWithFormat(const QString&) override
    {
        return QStringLiteral("50mm \u0192/2.8 1/100s ISO 100");
    }
};

// Smooth colour with fine grain, premultiplied and opaque, like a decoded photo.
gfx::Image makePhoto(int width, int height)
{
    QImage pixels(width, height, QImage::Format_RGBA8888_Premultiplied);
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        uchar* row = pixels.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const double u = double(x) / width, v = double(y) / height;
            const int r = int(128 + 100 * std::sin(6 * u + 2 * v)) + grain;
            const int g = int(128 + 100 * std::sin(4 * v - 3 * u)) + grain;
            const int b = int(128 + 100 * std::cos(5 * u * v + 1)) + grain;
            row[4 * x] = uchar(std::clamp(r, 0, 255));
            row[4 * x + 1] = uchar(std::clamp(g, 0, 255));
            row[4 * x + 2] = uchar(std::clamp(b, 0, 255));
            row[4 * x + 3] = 255;
        }
    }
    return gfx::Image(pixels, gfx::ColorSpace::sRGB());
}

// The photo of the frame set up for `size`: the whole size, fitted inside the band (resampled), or
// under the band: the size the fit leaves as it is (the band's opening and one pixel more at its
// long sides), drawn without resampling.
gfx::Image photoFor(const VorudOdaziv& engine, const foundation::Size& size, bool fitted)
{
    if (fitted)
        return makePhoto(int(size.width), int(size.height));
    const int height = int(size.height - engine.borderOpaqueTotalHeight()) + 2;
    return makePhoto(height * 3 / 2, height);
}

// The factory frame of an output whose long side is range(0), with its photo fitted inside the band
// (range(1) = 1) or under the band (0), set up by `prepare` and timed as `render` makes it over and over.
template <typename Prepare, typename Render>
void timeFrames(benchmark::State& state, const Prepare& prepare, const Render& render)
{
    const int width = int(state.range(0));
    const bool fitted = state.range(1) != 0;
    const foundation::Size size(width, width * 2 / 3);
    CaptionSource captions;
    VorudOdaziv engine;
    engine.setMasterImageSize(size);
    engine.setImageTextDelegate(&captions);
    IFFactoryFrame::apply(engine, size);
    engine.setCGImage(photoFor(engine, size, fitted));
    prepare(engine);
    for (auto _ : state) {
        const gfx::Image frame = render(engine);
        if (frame.isNull()) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::DoNotOptimize(frame.qimage().constBits());
    }
    state.SetLabel(fitted ? "fitted inside the band" : "under the band");
}

// The live output switched to the accurate renderer in sRGB, as an export once did.
void BM_FrameRender(benchmark::State& state)
{
    const auto prepare = [](VorudOdaziv& engine) {
        engine.setNeedsLayout();  // the fit leaves room for the band
        engine.setColorSpace(gfx::ColorSpace::sRGB());
        engine.setUseSoftwareRenderer(true);
    };
    timeFrames(state, prepare, [](VorudOdaziv& engine) {
        engine.setScaledImageDirty();  // every export makes its scaled photo afresh
        return engine.CGImageCopy();
    });
}
BENCHMARK(BM_FrameRender)->Args({3000, 1})->Args({3000, 0})->Args({6000, 1})->Args({6000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame as an export renders it: one render request (sRGB, accurate) into a bitmap of its own,
// the engine's live output left as it is; the first one pays the layout the photo owes.
void BM_RenderRequest(benchmark::State& state)
{
    VorudOdaziv::RenderRequest request;
    request.colorSpace = gfx::ColorSpace::sRGB();
    timeFrames(state, [](VorudOdaziv&) {}, [&request](VorudOdaziv& engine) { return engine.renderImage(request); });
}
BENCHMARK(BM_RenderRequest)->Args({3000, 1})->Args({3000, 0})->Args({6000, 1})->Args({6000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The scaled photo alone: reduced to 0.901 and sharpened (radius 1, intensity 0.5), as the
// export of the frame above makes it.
void BM_ScaledPhoto(benchmark::State& state)
{
    const int width = int(state.range(0));
    const gfx::Image photo = makePhoto(width, width * 2 / 3);
    const double scale = double(float(0.901));
    const int w = ci::PhotoResampler::reducedLength(photo.width(), scale);
    const int h = ci::PhotoResampler::reducedLength(photo.height(), scale);
    for (auto _ : state) {
        const QImage scaled = ci::PhotoResampler::render(photo.qimage(), {scale, 1, 0.5}, ci::PixelRect{0, 0, w, h});
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_ScaledPhoto)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the caption's fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
