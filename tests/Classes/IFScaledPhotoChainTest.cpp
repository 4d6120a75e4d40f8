// The scaled photo chain: when it is built, how it mirrors and resamples, which sharpening applies,
// the order of the photo effects, and the reflection filter it registers.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "IFEnginePhotoEffect.h"
#include "IFScaledPhotoChain.h"
#include "ReflectionFilter.h"
#include "ci/Context.h"
#include "support/LogCapture.h"

using foundation::Rect;
using foundation::Size;

namespace {

// A 40 × 20 photo: left half red, right half blue; the bottom row green (y up).
ci::Image photo()
{
    // QImage counts rows from the top, so row 19 is the bottom one. Red, blue and green sit where
    // each flip gives a different set of corner colours.
    QImage image(40, 20, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, y == 19 ? QColor(0, 255, 0) : x < 20 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    return ci::Image(image);
}

// Keeps the scaled size and the factor in agreement: 0.5 gives 20 × 10 and a factor of 0.5.
// Everything else stays at the defaults of Settings, which tests then change one by one.
IFScaledPhotoChain::Settings settingsFor(double scale)
{
    IFScaledPhotoChain::Settings s;
    s.inputImageSize = Size(40, 20);
    s.imageScaledSize = Size(40 * scale, 20 * scale);
    s.scaleFactor = scale;
    return s;
}

// Renders exactly the rectangle the chain reports, so the size of the QImage also checks
// renderRect.
QImage render(const IFScaledPhotoChain::Result& r)
{
    ci::Context context;
    return context.render(r.image, r.renderRect);
}

// The five filters an engine holds, made with their defaults.
struct EngineFilters {
    std::unique_ptr<ci::Filter> clamp = make("CIAffineClamp");
    std::unique_ptr<ci::Filter> lanczos = make("CILanczosScaleTransform");
    std::unique_ptr<ci::Filter> sharpen = make("CISharpenLuminance");
    std::unique_ptr<ci::Filter> unsharp = make("CIUnsharpMask");
    std::unique_ptr<ci::Filter> crop = make("CICrop");

    static std::unique_ptr<ci::Filter> make(const char* name)
    {
        auto filter = ci::Filter::filterWithName(name);
        filter->setDefaults();
        return filter;
    }
    IFScaledPhotoChain::Result build(const ci::Image& input, const IFScaledPhotoChain::Settings& s)
    {
        // The clamp is passed as the owning pointer itself, since build() may have to fill it
        // again. The other four are lent as plain pointers and stay owned here.
        return IFScaledPhotoChain::build({clamp, lanczos.get(), sharpen.get(), unsharp.get(), crop.get()}, input, s);
    }
};

// Records the order of calls and what it was given; answers its input tinted, or fails.
struct RecordingEffect : IFEnginePhotoEffect {
    // All effects of a test share this list, which is how the order across several effects becomes
    // visible.
    std::vector<int>* calls;
    int id;
    bool enabled = true;
    bool fails = false;
    Rect seenExtent;
    double seenScale = 0;
    RecordingEffect(std::vector<int>* c, int i) : calls(c), id(i) {}
    QVariantMap attributes() const override { return {}; }
    void setAttributes(const QVariantMap&) override {}
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    ci::Image ciImageFromCIImage(const ci::Image& image, double scale) override
    {
        calls->push_back(id);
        seenExtent = image.extent();
        seenScale = scale;
        // A null image stands for failure. Otherwise the input goes back unchanged, so what the
        // next effect sees depends on the chain alone.
        return fails ? ci::Image() : image;
    }
};

}  // namespace

TEST(IFScaledPhotoChain, AMissingClampIsMadeAgain)
{
    testsupport::LogCapture log;
    EngineFilters chain;
    chain.clamp.reset();
    auto s = settingsFor(1);
    // At scale 1 without a flip no chain is built and the clamp would not be needed. The flip
    // forces its use.
    s.flipHorizontally = true;
    const auto result = chain.build(photo(), s);
    ASSERT_NE(chain.clamp, nullptr);
    EXPECT_TRUE(log.captured().join('\n').contains("scaledImage: affineClampFilter is nil"));
    // The top left pixel was red and is now blue, so the newly made clamp took part in the
    // mirroring.
    EXPECT_EQ(render(result).pixelColor(0, 0), QColor(0, 0, 255));
}

TEST(IFScaledPhotoChain, NoChainAtOneToOneWithoutFlips)
{
    EngineFilters chain;
    const ci::Image input = photo();
    const auto result = chain.build(input, settingsFor(1));
    EXPECT_FALSE(result.chained);
    // The input comes back as the same image, not as an equal copy, so nothing is filtered when
    // there is nothing to do. A null input stays null.
    EXPECT_TRUE(result.image.isSameImage(input));
    EXPECT_EQ(result.renderRect, Rect(0, 0, 40, 20));
    EXPECT_TRUE(chain.build(ci::Image(), settingsFor(1)).image.isNull());
}

TEST(IFScaledPhotoChain, FlipsMirrorAboutThePhotosCentre)
{
    EngineFilters chain;
    // A horizontal flip swaps red and blue and leaves the green row at the bottom. A vertical flip
    // brings that row to the top, so both upper corners turn green.
    const struct {
        bool h, v;
        QColor topLeft, topRight, bottomLeft;
    } cases[] = {
        {true, false, QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0)},
        {false, true, QColor(0, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)},
        {true, true, QColor(0, 255, 0), QColor(0, 255, 0), QColor(0, 0, 255)},
    };
    for (const bool accurate : {false, true}) {
        for (const auto& c : cases) {
            auto s = settingsFor(1);
            s.accurate = accurate;
            // Sharpening would change the pixels next to the colour edges, and the corners are
            // compared exactly.
            s.unsharpMaskEnabled = false;
            s.flipHorizontally = c.h;
            s.flipVertically = c.v;
            const auto result = chain.build(photo(), s);
            EXPECT_TRUE(result.chained);
            // Mirroring about the origin would move the photo to negative coordinates. About its
            // centre it keeps its rectangle.
            EXPECT_EQ(result.renderRect, Rect(0, 0, 40, 20));
            const QImage out = render(result);
            ASSERT_EQ(out.size(), QSize(40, 20));
            EXPECT_EQ(out.pixelColor(0, 0), c.topLeft) << c.h << c.v << accurate;
            EXPECT_EQ(out.pixelColor(39, 0), c.topRight) << c.h << c.v << accurate;
            EXPECT_EQ(out.pixelColor(0, 19), c.bottomLeft) << c.h << c.v << accurate;
        }
    }
}

TEST(IFScaledPhotoChain, ResamplesToTheScaledSizeInBothForms)
{
    EngineFilters chain;
    for (const bool accurate : {false, true}) {
        auto s = settingsFor(0.5);
        s.accurate = accurate;
        s.outputScale = 0.5;  // the photo at 20 × 10 in the frame, drawn at half size
        const auto result = chain.build(photo(), s);
        // Photo scale and output scale multiply: 0.5 × 0.5 = 0.25, which turns 40 × 20 into 10 ×
        // 5.
        EXPECT_DOUBLE_EQ(result.scale, 0.25);
        EXPECT_EQ(result.renderRect, Rect(0, 0, 10, 5));
        const QImage out = render(result);
        ASSERT_EQ(out.size(), QSize(10, 5));
        // The samples lie away from the seam between red and blue and from the green row, and have
        // a margin, because resampling blends neighbouring pixels.
        EXPECT_GT(out.pixelColor(1, 1).red(), 200) << accurate;
        EXPECT_GT(out.pixelColor(8, 1).blue(), 200) << accurate;
    }
}

TEST(IFScaledPhotoChain, EnlargingOnlyInPreviewAndAtMostTenfold)
{
    testsupport::LogCapture log;
    auto s = settingsFor(1);
    // The three factors multiply to 3 × 2 × 2 = 12, which preview mode cuts to 10.
    s.scaleFactor = 3;
    s.imageFitScale = 2;
    s.outputScale = 2;
    s.previewMode = true;
    EXPECT_DOUBLE_EQ(IFScaledPhotoChain::resamplingScale(s), 10);
    EXPECT_TRUE(log.captured().isEmpty());

    s.previewMode = false;
    EXPECT_DOUBLE_EQ(IFScaledPhotoChain::resamplingScale(s), 1);
    ASSERT_EQ(log.captured().size(), 1);
    // The message says 10.000 and not 12, so the tenfold limit is applied before the scale is
    // found to exceed 100% and is set to 1.
    EXPECT_TRUE(log.captured().first().contains("imageScale is greater then 100%: 10.000"));
}

TEST(IFScaledPhotoChain, ClampTransformMovesThenMirrorsThenScales)
{
    auto s = settingsFor(1);
    s.flipHorizontally = true;
    const auto t = IFScaledPhotoChain::clampTransform(s, 0.5);
    // Mirrored and scaled by 0.5, x becomes (40 - x) × 0.5 and y becomes y × 0.5. The corner at 0
    // lands at 20 and the one at 40 at 0. Scaling before the move would give other values, as the
    // move is in unscaled photo units.
    EXPECT_EQ(t.apply(foundation::Point(0, 0)), foundation::Point(20, 0));
    EXPECT_EQ(t.apply(foundation::Point(40, 20)), foundation::Point(0, 10));
}

TEST(IFScaledPhotoChain, UnsharpMaskWinsOverLuminanceSharpening)
{
    // Sharpening changes pixels next to an edge; the two sharpeners change them differently.
    EngineFilters chain;
    auto base = settingsFor(0.5);
    base.accurate = true;
    // The unsharp mask is already on by default, so only its intensity is set below. The variants
    // are copied from one another so that each differs in a single switch.
    auto bothOn = base;
    bothOn.sharpenLuminance = true;
    bothOn.sharpness = 2;
    bothOn.unsharpMaskIntensity = 1;
    auto unsharpOnly = bothOn;
    unsharpOnly.sharpenLuminance = false;
    auto luminanceOnly = bothOn;
    luminanceOnly.unsharpMaskEnabled = false;
    auto none = luminanceOnly;
    none.sharpenLuminance = false;

    const QImage both = render(chain.build(photo(), bothOn));
    EXPECT_EQ(both, render(chain.build(photo(), unsharpOnly)));
    EXPECT_NE(both, render(chain.build(photo(), luminanceOnly)));
    EXPECT_NE(render(chain.build(photo(), luminanceOnly)), render(chain.build(photo(), none)));
    // The interactive form never sharpens.
    bothOn.accurate = false;
    // Both settings switch to the interactive form. Equal pictures then mean that neither
    // sharpener had an effect there.
    none.accurate = false;
    EXPECT_EQ(render(chain.build(photo(), bothOn)), render(chain.build(photo(), none)));
}

TEST(IFScaledPhotoChain, EffectsInOrderOnTheScaledPhotoOrTheInput)
{
    EngineFilters chain;
    testsupport::LogCapture log;
    std::vector<int> calls;
    RecordingEffect miniature(&calls, 1), centre(&calls, 2), focus(&calls, 3);
    auto s = settingsFor(0.5);
    s.outputScale = 0.5;
    s.effects = {&miniature, &centre, &focus};
    auto result = chain.build(photo(), s);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    // With a chain the effect gets the photo after resampling by 0.5 × 0.5, at 10 × 5.
    EXPECT_EQ(miniature.seenExtent, Rect(0, 0, 10, 5));
    // The scale handed to an effect is 0.5, not the combined resampling scale of 0.25.
    EXPECT_DOUBLE_EQ(focus.seenScale, 0.5);

    // Without a chain an effect gets the unscaled input; a failing one is skipped with its line.
    calls.clear();
    // A disabled effect is not called at all, while a failing one is called and its result
    // dropped. That is why 3 appears in the list and 2 does not.
    centre.enabled = false;
    focus.fails = true;
    auto unscaled = settingsFor(1);
    unscaled.effects = s.effects;
    result = chain.build(photo(), unscaled);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(miniature.seenExtent, Rect(0, 0, 40, 20));
    EXPECT_EQ(result.renderRect, Rect(0, 0, 40, 20));
    // The null image of the failing effect does not replace the picture: the result from before it
    // is kept.
    EXPECT_FALSE(result.image.isNull());
    EXPECT_TRUE(log.captured().join('\n').contains("Failed to create defocused image"));
}

TEST(ReflectionFilter, RegisteredWithItsInputsAndDrawsTheMirror)
{
    // Registration must come before the lookup, which finds the filter by name.
    ASSERT_TRUE(ReflectionFilter::registerFilter());
    auto filter = ci::Filter::filterWithName(QStringLiteral("ReflectionFilter"));
    ASSERT_TRUE(filter);
    const QVariantMap attributes = filter->attributes();
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterDisplayName).toString(), QStringLiteral("Reflection"));
    filter->setDefaults();
    EXPECT_DOUBLE_EQ(filter->numberValue("inputAlpha"), 0.6);
    for (const char* key : {"inputGap", "inputOffset", "inputHeight"})
        EXPECT_DOUBLE_EQ(filter->numberValue(key, -1), 0) << key;

    filter->setValue(photo(), "inputImage");
    filter->setValue(4.0, "inputGap");
    filter->setValue(10.0, "inputHeight");
    filter->setValue(1.0, "inputAlpha");
    filter->setValue(ci::Color(1, 1, 1, 1), "inputColor");
    const ci::Image out = filter->outputImage();
    // Below the photo's 20 rows come a gap of 4 and a reflection of 10. The photo stays at y 0 and
    // the rest extends downwards, so the extent starts at -14 and is 34 high.
    EXPECT_EQ(out.extent(), Rect(0, -14, 40, 34));
    const QImage pixels = ci::Context().render(out, out.extent());
    ASSERT_EQ(pixels.size(), QSize(40, 34));
    // Rows count from the top here: 0 to 19 are the photo, 20 to 23 the gap and 24 to 33 the
    // reflection. The reflection starts with the photo's bottom row, hence green first.
    EXPECT_EQ(pixels.pixelColor(5, 5), QColor(255, 0, 0));      // the photo
    EXPECT_EQ(pixels.pixelColor(5, 21), QColor(255, 255, 255));  // the gap
    const QColor mirrored = pixels.pixelColor(5, 24);           // just below the gap: the green edge
    EXPECT_GT(mirrored.green(), 200);
    EXPECT_LT(mirrored.red(), 60);
}
