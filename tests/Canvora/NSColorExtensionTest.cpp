/*
 * Pins down the luminance that NSColorExtension gives a colour and the two yes-or-no answers that
 * go with it, dark and contrasting. Known RGB colours fix the weights and the limits, then a
 * colour with no colour space shows the answers when there is no luminance at all. Greys from
 * another space come last and need a conversion first.
 */
#include "NSColorExtension.h"

#include <gtest/gtest.h>

namespace {

gfx::Color rgb(double r, double g, double b)
{
    return gfx::Color(gfx::ColorSpace::genericRGB(), {r, g, b, 1});
}

struct DarknessCase {
    const char* name;
    gfx::Color color;
    double luminance;
    bool dark;
};

TEST(NSColorExtensionTest, LuminanceAndDarknessFollowTheRec709Weights)
{
    // The weights apply to the components as they are, with no curve: they add up to 1, so a grey
    // of 0.5 has luminance 0.5. Pure red, green and blue each show one weight alone.
    const DarknessCase cases[] = {
        {"white", rgb(1, 1, 1), 1.0, false},
        {"black", rgb(0, 0, 0), 0.0, true},
        {"mid grey is exactly 0.5 and not dark", rgb(0.5, 0.5, 0.5), 0.5, false},
        {"green", rgb(0, 1, 0), 0.7152, false},
        {"blue", rgb(0, 0, 1), 0.0722, true},
        {"red", rgb(1, 0, 0), 0.2126, true},
        {"alpha is ignored", gfx::Color(gfx::ColorSpace::genericRGB(), {1, 1, 1, 0}), 1.0, false},
    };
    for (const DarknessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked first because reading an empty optional is undefined.
        ASSERT_TRUE(NSColorExtension::relativeLuminance(c.color).has_value());
        EXPECT_NEAR(*NSColorExtension::relativeLuminance(c.color), c.luminance, 1e-9);
        EXPECT_EQ(NSColorExtension::isDarkColor(c.color), c.dark);
    }
}

TEST(NSColorExtensionTest, ContrastIsALuminanceRatioAbove1_6)
{
    const gfx::Color white = rgb(1, 1, 1), black = rgb(0, 0, 0);
    // The ratio is (1 + 0.05) / (0 + 0.05) = 21; the 0.05 keeps black from dividing by zero.
    EXPECT_NEAR(*NSColorExtension::luminanceRatio(white, black), 21.0, 1e-9);
    EXPECT_TRUE(NSColorExtension::isContrastingColor(white, black));
    EXPECT_TRUE(NSColorExtension::isContrastingColor(black, white));

    const gfx::Color grey5 = rgb(0.5, 0.5, 0.5), grey3 = rgb(0.3, 0.3, 0.3);
    // About 1.571, chosen to fall just short of the 1.6 limit.
    EXPECT_NEAR(*NSColorExtension::luminanceRatio(grey5, grey3), 0.55 / 0.35, 1e-9);
    EXPECT_FALSE(NSColorExtension::isContrastingColor(grey5, grey3));
    EXPECT_NEAR(*NSColorExtension::luminanceRatio(grey5, grey5), 1.0, 1e-12);
    EXPECT_FALSE(NSColorExtension::isContrastingColor(grey5, grey5));
}

TEST(NSColorExtensionTest, AColourWithoutAnRgbFormAlwaysContrastsAndIsNotDark)
{
    const gfx::Color pattern;  // no colour space: no calibrated RGB form
    EXPECT_FALSE(NSColorExtension::relativeLuminance(pattern).has_value());
    // The missing form is tried on either side, since each argument needs its own check.
    EXPECT_TRUE(NSColorExtension::isContrastingColor(pattern, rgb(0.5, 0.5, 0.5)));
    EXPECT_TRUE(NSColorExtension::isContrastingColor(rgb(0.5, 0.5, 0.5), pattern));
    EXPECT_FALSE(NSColorExtension::isDarkColor(pattern));
}

TEST(NSColorExtensionTest, AGreyFromAnotherSpaceIsConvertedFirst)
{
    // Generic grey white is white in calibrated RGB whatever the conversion's curves.
    EXPECT_FALSE(NSColorExtension::isDarkColor(gfx::Color::gray(1)));
    EXPECT_TRUE(NSColorExtension::isDarkColor(gfx::Color::gray(0)));
}

}  // namespace
