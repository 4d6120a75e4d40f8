#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "gfx/Context.h"
#include "text/Framesetter.h"
#include "text/Line.h"
#include "text/RtfCodec.h"

using namespace text;

namespace {

// A collage caption or copyright notice at 300 DPI: 12 points become 50 units.
AttributedString caption()
{
    Attributes a;
    a.font = Font::withName(QStringLiteral("DejaVuSans"), 12 * 300.0 / 72);
    a.foregroundColor = gfx::Color::rgb(0.1, 0.1, 0.1);
    a.paragraphStyle = ParagraphStyle{TextAlignment::Center};
    return AttributedString(QStringLiteral("Evening light over the harbour, taken from the old lighthouse "
                                           "on the northern pier. © 2009 The Photographer. All rights reserved."),
                            a);
}

// Measuring a line: the text objects do it several times per draw.
void MeasureLine(benchmark::State& state)
{
    const AttributedString s = caption();
    for (auto _ : state)
        benchmark::DoNotOptimize(Line::make(s).typographicBounds());
}
BENCHMARK(MeasureLine)->Unit(benchmark::kMicrosecond);

// The glyph outlines drawing fills.
void GlyphOutlines(benchmark::State& state)
{
    const Line line = Line::make(caption());
    for (auto _ : state)
        benchmark::DoNotOptimize(line.glyphOutlines());
}
BENCHMARK(GlyphOutlines)->Unit(benchmark::kMicrosecond);

// Laying a paragraph out into a caption box.
void FramesetParagraph(benchmark::State& state)
{
    const AttributedString s = caption();
    for (auto _ : state)
        benchmark::DoNotOptimize(Framesetter(s).createFrame({0, 0}, foundation::Rect(0, 0, 1800, 600)).visibleStringRange());
}
BENCHMARK(FramesetParagraph)->Unit(benchmark::kMicrosecond);

// Drawing the laid-out paragraph into a 2000 × 700 bitmap, with and without a shadow.
void DrawParagraph(benchmark::State& state)
{
    const Frame frame = Framesetter(caption()).createFrame({0, 0}, foundation::Rect(100, 50, 1800, 600));
    auto ctx = gfx::Context::makeBitmap(2000, 700, 8, gfx::ColorSpace::sRGB());
    if (state.range(0))
        ctx->setShadowWithColor({4, -4}, 6, gfx::Color::rgb(0, 0, 0, 0.5));
    for (auto _ : state)
        frame.draw(*ctx);
}
BENCHMARK(DrawParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RtfRoundTrip(benchmark::State& state)
{
    const AttributedString s = caption();
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfCodec::read(RtfCodec::write(s)));
}
BENCHMARK(RtfRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
