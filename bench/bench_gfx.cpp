// Full-size (6000 x 4000, 16 bits per component) drawing through the context, next to
// QPainter doing the same work directly, to keep the layer's overhead in view.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "gfx/Context.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

using foundation::Rect;
using foundation::Size;

// Starts from an opaque light grey canvas, so translucent fills have real pixels to blend with.
// The callers make it before their loops, which keeps its cost out of the timings.
std::unique_ptr<gfx::Context> fullSize()
{
    auto c = gfx::Context::makeBitmap(kWidth, kHeight, 16, gfx::ColorSpace::sRGB());
    c->setRGBFillColor(0.9, 0.9, 0.9, 1);
    c->fillRect(Rect(0, 0, kWidth, kHeight));
    return c;
}

// The baseline for ContextFill, with the same rectangle and colour. The edges run from 100.5 to
// 5900.5 across, so border pixels are half covered and need antialiasing. The painter is created
// and ended within each iteration and is timed too.
void QPainterFill(benchmark::State& state)
{
    QImage img(kWidth, kHeight, QImage::Format_RGBA64_Premultiplied);
    img.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);  // as the context draws by default
        p.fillRect(QRectF(100.5, 100.5, kWidth - 200, kHeight - 200), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.7f));
    }
}
BENCHMARK(QPainterFill)->Unit(benchmark::kMillisecond);

void ContextFill(benchmark::State& state)
{
    auto c = fullSize();
    c->setRGBFillColor(0.2, 0.4, 0.6, 0.7);
    for (auto _ : state)
        c->fillRect(Rect(100.5, 100.5, kWidth - 200, kHeight - 200));
}
BENCHMARK(ContextFill)->Unit(benchmark::kMillisecond);

// The clip spans 300 to 5700 across and 300 to 3700 down, wholly inside the filled rectangle, so
// the clip alone decides which pixels change.
void ContextClippedFill(benchmark::State& state)
{
    auto c = fullSize();
    c->clipToRect(Rect(300, 300, kWidth - 600, kHeight - 600));
    c->setRGBFillColor(0.2, 0.4, 0.6, 0.7);
    for (auto _ : state)
        c->fillRect(Rect(100.5, 100.5, kWidth - 200, kHeight - 200));
}
BENCHMARK(ContextClippedFill)->Unit(benchmark::kMillisecond);

void QPainterComposite(benchmark::State& state)
{
    QImage img(kWidth, kHeight, QImage::Format_RGBA64_Premultiplied);
    img.fill(Qt::white);
    QImage src(kWidth, kHeight, QImage::Format_RGBA64_Premultiplied);
    // Half-transparent, so each pixel has to be blended; an opaque source could be copied straight
    // over.
    src.fill(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f));
    for (auto _ : state) {
        QPainter p(&img);
        p.drawImage(0, 0, src);
    }
}
BENCHMARK(QPainterComposite)->Unit(benchmark::kMillisecond);

void ContextComposite(benchmark::State& state)
{
    auto c = fullSize();
    QImage src(kWidth, kHeight, QImage::Format_RGBA64_Premultiplied);
    src.fill(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f));
    const gfx::Image image(src, gfx::ColorSpace::sRGB());
    for (auto _ : state)
        c->drawImage(Rect(0, 0, kWidth, kHeight), image);
}
BENCHMARK(ContextComposite)->Unit(benchmark::kMillisecond);

void ShadowedFill(benchmark::State& state)
{
    auto c = fullSize();
    c->setRGBFillColor(0.2, 0.4, 0.6, 1);
    // The argument is the blur, 4 or 20. The shadow is set once and stays in force for each fill
    // in the loop.
    c->setShadow(Size(12, -12), double(state.range(0)));
    for (auto _ : state)
        c->fillRect(Rect(500, 500, kWidth - 1000, kHeight - 1000));
}
BENCHMARK(ShadowedFill)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond);

void TransparencyLayer(benchmark::State& state)
{
    auto c = fullSize();
    // Set before the layer opens, so it is in force when the layer begins. The two 4500 × 3000
    // rectangles overlap in the middle 3000 × 2000, where fading them as a group looks different
    // from fading each one.
    c->setAlpha(0.5);
    for (auto _ : state) {
        c->beginTransparencyLayer();
        c->setRGBFillColor(0.8, 0.1, 0.1, 1);
        c->fillRect(Rect(0, 0, kWidth * 0.75, kHeight * 0.75));
        c->setRGBFillColor(0.1, 0.1, 0.8, 1);
        c->fillRect(Rect(kWidth * 0.25, kHeight * 0.25, kWidth * 0.75, kHeight * 0.75));
        c->endTransparencyLayer();
    }
}
BENCHMARK(TransparencyLayer)->Unit(benchmark::kMillisecond);

// Arguments: the blend mode's number (hue, saturation, colour, luminosity, plus-darker).
void NonSeparableBlend(benchmark::State& state)
{
    auto c = fullSize();
    // DenseRange includes both ends, so the runs are 12, 13, 14, 15 and then 26.
    c->setBlendMode(int(state.range(0)));
    c->setRGBFillColor(0.7, 0.2, 0.4, 0.8);
    for (auto _ : state)
        c->fillRect(Rect(0, 0, kWidth, kHeight));
}
BENCHMARK(NonSeparableBlend)->DenseRange(12, 15)->Arg(26)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is built, so it has to be set first. It lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
