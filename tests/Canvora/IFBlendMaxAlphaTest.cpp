// The maximum-alpha merge of brush segments.
#include <gtest/gtest.h>

#include "IFBlendMaxAlpha.h"
#include "platform/ci/CiTestSupport.h"

using foundation::Rect;

namespace {

// The crop gives the plain colour a finite extent, so where each patch begins and ends is known.
ci::Image patch(const ci::Color& colour, const Rect& extent)
{
    return ci::Image::imageWithColor(colour).imageByCroppingToRect(extent);
}

ci::Image merged(const ci::Image& top, const ci::Image& background)
{
    // The lookup on the next line goes by name, so the class is registered first. Each call
    // registers it again.
    IFBlendMaxAlpha::registerFilter();
    std::unique_ptr<ci::Filter> filter = ci::Filter::filterWithName(QStringLiteral("IFBlendMaxAlpha"));
    EXPECT_TRUE(dynamic_cast<IFBlendMaxAlpha*>(filter.get()));
    filter->setValue(top, QStringLiteral("inputImage"));
    filter->setValue(background, QStringLiteral("inputBackgroundImage"));
    return filter->outputImage();
}

}  // namespace

TEST(IFBlendMaxAlpha, TheStrictlyMoreOpaqueSampleWinsAndTiesKeepTheBackground)
{
    // The pair 0.4 and 0.4 is the tie: alpha cannot tell the two apart there, so only the red
    // channel, which must stay 0, shows that the background was kept. In the second case the top
    // wins by 0.01, five times the tolerance of 0.002.
    const struct {
        double topAlpha, backgroundAlpha;
        bool topWins;
    } cases[] = {{0.4, 0.4, false}, {0.41, 0.4, true}, {0.2, 0.4, false}, {1, 0, true}};
    const Rect area(0, 0, 20, 10);
    for (const auto& c : cases) {
        // White on top, black below: the winner shows in the red channel.
        const ci::Image out = merged(patch(ci::Color(1, 1, 1, c.topAlpha), area), patch(ci::Color(0, 0, 0, c.backgroundAlpha), area));
        const citest::Rgba p = citest::samplePixel(out, 5, 5);
        EXPECT_NEAR(p.a, c.topWins ? c.topAlpha : c.backgroundAlpha, 0.002) << c.topAlpha << " over " << c.backgroundAlpha;
        EXPECT_EQ(p.r > 0, c.topWins) << c.topAlpha << " over " << c.backgroundAlpha;
    }
}

TEST(IFBlendMaxAlpha, OutputCoversTheBackground)
{
    const ci::Image background = patch(ci::Color(0, 0, 0, 0.5), Rect(0, 0, 40, 30));
    // The segment runs from x 10 to 110 but the background ends at 40. The result keeps the 40 by
    // 30 extent and does not grow to the union.
    const ci::Image out = merged(patch(ci::Color(1, 1, 1, 1), Rect(10, 10, 100, 5)), background);
    EXPECT_EQ(out.extent(), Rect(0, 0, 40, 30));
    EXPECT_NEAR(citest::samplePixel(out, 12, 12).a, 1, 0.002);
    EXPECT_NEAR(citest::samplePixel(out, 5, 5).a, 0.5, 0.002);  // off the segment
    // The two inputs are not alike when absent: without a background there is no output at all,
    // while without a top the background itself comes back, not a copy drawn anew.
    EXPECT_TRUE(merged(background, ci::Image()).isNull());
    EXPECT_TRUE(merged(ci::Image(), background).isSameImage(background));
}
