// The preview canvas redrawn while a border band is dragged, as the frame editor runs it: a
// 1920 × 1200 canvas zoomed to fit a 24-megapixel photo (6000 × 4000) in the factory frame, the
// engine in live update, the band one pixel wider at every frame, the document drawn again by the
// engine at the canvas's content step and the whole layer tree painted. Reports the median and the
// 95th percentile of the frame times (the aim is under 16 ms a frame).
#include <benchmark/benchmark.h>

#include "BenchPhoto.h"
#include "CAImageCanvas.h"
#include "IFBorder.h"
#include "IFFactoryFrame.h"
#include "VorudOdaziv.h"

#include "gfx/Image.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The frame editor's part of the canvas delegate: the engine draws the document.
struct EngineDelegate : CanvasDelegate {
    VorudOdaziv* engine = nullptr;
    bool imageViewDrawRect(CGImageView&, const foundation::Rect& rect, gfx::Context& context) override
    {
        if (engine->hasValidImage())
            engine->drawRect(rect, context);
        return true;
    }
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::floor(fraction * double(values.size() - 1) + 0.5)))];
}

void BM_CanvasRedrawWhileDraggingABand(benchmark::State& state)
{
    const foundation::Size size(6000, 4000);
    VorudOdaziv engine;
    engine.setMasterImageSize(size);
    IFFactoryFrame::apply(engine, size);
    engine.setCGImage(gfx::Image(benchphoto::generatedPhoto(int(size.width), int(size.height)), gfx::ColorSpace::sRGB()));
    auto* band = engine.borderObjectArray().empty() ? nullptr : dynamic_cast<IFBorder*>(engine.borderObjectArray().front().get());
    if (!band) {
        state.SkipWithError("no band");
        return;
    }

    EngineDelegate delegate;
    delegate.engine = &engine;
    CAImageCanvas canvas;
    canvas.resize(1920, 1200);
    canvas.show();
    canvas.setDelegate(&delegate);
    canvas.setContentSize(engine.contentSize());
    QImage screen(1920, 1200, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&screen);
        canvas.render(&painter);
    };
    canvas.setNeedsDisplay();
    paint();  // the first frame pays the scaled photo

    engine.setInLiveUpdate(true);
    const double thickness = band->borderThickness();
    std::vector<double> frames;
    QElapsedTimer timer;
    int step = 0;
    for (auto _ : state) {
        timer.start();
        band->setBorderThickness(thickness + (step++ % 40));
        canvas.setNeedsDisplay();
        paint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    engine.setInLiveUpdate(false);
    canvas.invalidateTimers();
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.SetLabel("content step " + std::to_string(canvas.contentScale()));
}
BENCHMARK(BM_CanvasRedrawWhileDraggingABand)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
