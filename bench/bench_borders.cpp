// A frame of three border bands drawn onto a 24-megapixel photo at full size: an outer band with an
// outer shadow, a middle band with an inner shadow and an innermost soft-edged band with an inner
// shadow, its soft-edge mask rebuilt every time as after an edit. Next to it the photo's own JPEG
// decode, the figure the frame's cost is measured against.
#include <benchmark/benchmark.h>

#include "IFBorder.h"
#include "IFBorderEngine.h"
#include "IFDropShadow.h"

#include "gfx/Context.h"
#include "imageio/ImageSource.h"

#include <QTemporaryDir>
#include <vips/vips8>

#include <memory>
#include <vector>

using foundation::Rect;
using foundation::Size;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Engine : IFBorderEngine {
    void setNeedsDisplay() override {}
    void setNeedsLayout() override {}
    gfx::ColorSpace CGColorSpace() const override { return gfx::ColorSpace::sRGB(); }
    Size contentSize() const override { return Size(kWidth, kHeight); }
    double aspectRatio() const override { return double(kWidth) / kHeight; }
    bool isInLiveUpdate() const override { return false; }
    void setInLiveUpdate(bool) override {}
    bool useSoftwareRenderer() const override { return true; }
    Size imageScaledSize() const override { return Size(kWidth, kHeight); }
    foundation::Point imageVisibleOrigin() const override { return {}; }
    gfx::Image imageByApplyingBlurType(unsigned, double, double, double) override { return {}; }
};

struct Frame {
    Engine engine;
    std::vector<std::unique_ptr<IFBorder>> bands;

    Frame()
    {
        struct Band {
            double thickness;
            bool innerShadow;
            double softEdge;
            gfx::Color color;
        };
        const Band settings[] = {
            {240, false, 0, gfx::Color::rgb(0.15, 0.12, 0.1)},
            {160, true, 0, gfx::Color::rgb(0.95, 0.94, 0.9)},
            {120, true, 40, gfx::Color::rgb(0.6, 0.55, 0.5)},
        };
        Rect frame(0, 0, kWidth, kHeight);
        for (const Band& s : settings) {
            auto band = std::make_unique<IFBorder>(&engine);
            band->setBorderThickness(s.thickness);
            band->setBorderColor(s.color);
            band->setSoftEdgeRadius(s.softEdge);
            IFDropShadow& shadow = band->dropShadow();
            shadow.setDropShadowEnabled(true);
            shadow.setDropShadowInner(s.innerShadow);
            shadow.setDropShadowBlur(30);
            shadow.setDropShadowOffset(12);
            band->setFrameRect(frame);
            frame = band->internalBoundingFrameRect();
            bands.push_back(std::move(band));
        }
    }
};

void BM_ThreeBandsWithShadowsAndSoftEdge24MP(benchmark::State& state)
{
    Frame frame;
    const int bits = int(state.range(0));
    auto context = gfx::Context::makeBitmap(kWidth, kHeight, bits, gfx::ColorSpace::sRGB());
    if (!context) {
        state.SkipWithError("no bitmap");
        return;
    }
    context->setRGBFillColor(0.3, 0.5, 0.7, 1);
    context->fillRect(Rect(0, 0, kWidth, kHeight));
    for (auto _ : state) {
        // Innermost first, as the render pass draws them.
        for (auto it = frame.bands.rbegin(); it != frame.bands.rend(); ++it) {
            (*it)->markClipMaskAsDirty();
            (*it)->drawBorderInContext(*context, 1);
        }
        benchmark::DoNotOptimize(context->bitmap().constBits());
    }
}
BENCHMARK(BM_ThreeBandsWithShadowsAndSoftEdge24MP)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each band of the frame alone (0 outer shadow, 1 inner shadow, 2 soft edge), at 8 bits.
void BM_OneBand24MP(benchmark::State& state)
{
    Frame frame;
    auto context = gfx::Context::makeBitmap(kWidth, kHeight, 8, gfx::ColorSpace::sRGB());
    if (!context) {
        state.SkipWithError("no bitmap");
        return;
    }
    IFBorder& band = *frame.bands[size_t(state.range(0))];
    for (auto _ : state) {
        band.markClipMaskAsDirty();
        band.drawBorderInContext(*context, 1);
        benchmark::DoNotOptimize(context->bitmap().constBits());
    }
}
BENCHMARK(BM_OneBand24MP)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 24-megapixel JPEG that compresses like a photo: smooth gradients with fine noise.
struct Photo {
    QTemporaryDir dir;
    QString path;

    Photo()
    {
        const vips::VImage xy = vips::VImage::xyz(kWidth, kHeight);
        const vips::VImage base = xy.linear({255.0 / kWidth, 255.0 / kHeight}, {0.0, 0.0});
        const vips::VImage noise = vips::VImage::gaussnoise(kWidth, kHeight, vips::VImage::option()->set("sigma", 12.0));
        vips::VImage rgb = base.bandjoin((base[0] + base[1]) * 0.5);
        rgb = (rgb + noise).cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        path = dir.filePath("photo24.jpg");
        rgb.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 90));
    }
};

void BM_DecodeJpeg24MP(benchmark::State& state)
{
    static const Photo photo;
    for (auto _ : state) {
        auto source = imageio::ImageSource::createWithFile(photo.path);
        const gfx::Image image = source ? source->createImageAtIndex(0) : gfx::Image();
        if (image.isNull()) {
            state.SkipWithError("no decode");
            return;
        }
        benchmark::DoNotOptimize(image.qimage().constBits());
    }
}
BENCHMARK(BM_DecodeJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
