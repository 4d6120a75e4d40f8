// The highlights and shadows kernels: their coverage curves, the shadows' 3 × 3 neighbourhood,
// the mask colour's alpha, and the registration.
#include <gtest/gtest.h>

#include "IFLuminanceMaskFilter.h"
#include "platform/ci/CiTestSupport.h"

using foundation::Rect;

namespace {

// Checks the luminance kernels on two levels: the static coverage curves as plain numbers, then
// whole filters rendered to pixels. luminanceFilter registers the class, looks it up by name and
// sets its four inputs, while greyPicture supplies a flat, opaque 8 × 8 input. The mode travels as
// a number, 1.0 for shadows and 0.0 for highlights. Sampled pixels are premultiplied, so the red
// of a white mask equals its alpha.
std::unique_ptr<ci::Filter> luminanceFilter(const ci::Image& picture, double threshold, bool shadows, const ci::Color& colour)
{
    IFLuminanceMaskFilter::registerFilter();
    std::unique_ptr<ci::Filter> filter = ci::Filter::filterWithName(QStringLiteral("IFLuminanceMaskFilter"));
    EXPECT_TRUE(dynamic_cast<IFLuminanceMaskFilter*>(filter.get()));
    filter->setValue(picture, QStringLiteral("inputImage"));
    filter->setValue(threshold, QStringLiteral("inputThreshold"));
    filter->setValue(shadows ? 1.0 : 0.0, QStringLiteral("inputMaskShadows"));
    filter->setValue(colour, QStringLiteral("inputMaskColor"));
    return filter;
}

ci::Image greyPicture(double grey)
{
    return ci::Image::imageWithColor(ci::Color(grey, grey, grey, 1)).imageByCroppingToRect(Rect(0, 0, 8, 8));
}

}  // namespace

TEST(IFLuminanceMaskFilter, HighlightsRiseFromTheCutOffToWhite)
{
    // At threshold 0.85 the rise starts at luminance 0.9025 and ends at 1, so 0.95125 is halfway
    // and gives 0.5. A threshold of 2 still covers pure white, though 0.99 already gets nothing.
    const struct {
        double threshold, luminance, coverage;
    } cases[] = {{0.85, 0.9, 0}, {0.85, 0.9025, 0}, {0.85, 0.95125, 0.5}, {0.85, 1.0, 1}, {0, 0.35065, 0}, {2, 0.99, 0}, {2, 1.0, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(IFLuminanceMaskFilter::highlightsCoverage(c.luminance, c.threshold), c.coverage, 1e-4)
            << c.threshold << " at " << c.luminance;
}

TEST(IFLuminanceMaskFilter, ShadowsFallToTheLimit)
{
    // The limit shrinks as the threshold grows: 0.075 at 0.5, but 0.00015 at 1.0. It stays above
    // zero there, so the curve keeps a width and half the limit, 0.000075, still gives 0.5.
    const struct {
        double threshold, luminance, coverage;
    } cases[] = {{0.5, 0, 1}, {0.5, 0.0375, 0.5}, {0.5, 0.075, 0}, {0.5, 0.2, 0},
                 {1.0, 0.00015, 0}, {1.0, 0.001, 0}, {1.0, 0.000075, 0.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(IFLuminanceMaskFilter::shadowsCoverage(c.luminance, c.threshold), c.coverage, 1e-6)
            << c.threshold << " at " << c.luminance;
}

TEST(IFLuminanceMaskFilter, HighlightsKernelDrawsTheMaskColourAtItsAlpha)
{
    const ci::Image out = luminanceFilter(greyPicture(0.95125), 0.85, false, ci::Color(1, 1, 1, 0.5))->outputImage();
    EXPECT_EQ(out.extent(), Rect(0, 0, 8, 8));
    const citest::Rgba p = citest::samplePixel(out, 3, 3);
    // Coverage 0.5 times the colour's alpha 0.5 gives 0.25.
    EXPECT_NEAR(p.a, 0.25, 0.002);
    EXPECT_NEAR(p.r, 0.25, 0.002);
    // 0.9 lies below the 0.9025 where the rise starts, so the alpha is exactly 0.
    EXPECT_EQ(citest::samplePixel(luminanceFilter(greyPicture(0.9), 0.85, false, ci::Color(1, 1, 1, 1))->outputImage(), 3, 3).a, 0);
}

TEST(IFLuminanceMaskFilter, ShadowsWeighTheNeighbourhood)
{
    // One white pixel at (3, 3) in black: its neighbourhood mean is 1/4, its edge neighbours' 1/8,
    // its corner neighbours' 1/16; pixels two away see only black.
    const ci::Image picture(citest::makePicture(8, 8, [](int x, int y) { return x == 3 && y == 3 ? Qt::white : Qt::black; }));
    const QImage out = citest::render(luminanceFilter(picture, 0.5, true, ci::Color(0, 0, 0, 1))->outputImage(), Rect(0, 0, 8, 8));
    EXPECT_EQ(citest::pixelAt(out, 3, 3).a, 0);
    // An edge neighbour's mean of 0.125 is already over the 0.075 limit.
    EXPECT_EQ(citest::pixelAt(out, 4, 3).a, 0);
    // 0.0625 / 0.075 is 0.8333, whose smoothstep is 0.9259.
    EXPECT_NEAR(citest::pixelAt(out, 4, 4).a, 0.0741, 0.002);  // 1 − smoothstep(0, 0.075, 1/16)
    EXPECT_NEAR(citest::pixelAt(out, 5, 5).a, 1, 0.002);
    // The mask colour's alpha (the opacity) scales the shadows too.
    const QImage half = citest::render(luminanceFilter(picture, 0.5, true, ci::Color(0, 0, 0, 0.5))->outputImage(), Rect(0, 0, 8, 8));
    EXPECT_NEAR(citest::pixelAt(half, 5, 5).a, 0.5, 0.002);
}

TEST(IFLuminanceMaskFilter, IsFoundUnderItsClassName)
{
    IFLuminanceMaskFilter::registerFilter();
    const QVariantMap attributes = ci::Filter::filterWithName(QStringLiteral("IFLuminanceMaskFilter"))->attributes();
    EXPECT_EQ(attributes.value(ci::Filter::kAttributeFilterDisplayName).toString(), QStringLiteral("LuminanceMaskFilter"));
    // A null input picture gives a null output, not a flat fill of the mask colour.
    EXPECT_TRUE(luminanceFilter(ci::Image(), 0.5, false, ci::Color())->outputImage().isNull());
}
