// The colour-range filter: hues, the hue window and its wrap through 0, the colour cube it builds
// and when it builds it again, and the covered pixels.
#include <gtest/gtest.h>

#include "IFColorMaskFilter.h"
#include "platform/ci/CiTestSupport.h"

using foundation::Rect;

namespace {

// Looks the filter up by name, as a caller would, but returns it by its own type so that the tests
// can reach the hue and cube methods.
std::unique_ptr<IFColorMaskFilter> colorFilter()
{
    IFColorMaskFilter::registerFilter();
    std::unique_ptr<ci::Filter> filter = ci::Filter::filterWithName(QStringLiteral("IFColorMaskFilter"));
    auto* typed = dynamic_cast<IFColorMaskFilter*>(filter.get());
    EXPECT_TRUE(typed);
    // Both pointers name the same object, so the first owner lets go before the second takes over;
    // otherwise it would be deleted twice.
    filter.release();
    return std::unique_ptr<IFColorMaskFilter>(typed);
}

// Finds the four floats (red, green, blue, alpha) of one cube cell. Red runs fastest, then green,
// then blue: with n = 4, the cell r 1, g 2, b 3 is number (3 * 4 + 2) * 4 + 1 = 57 and starts at
// float 228.
const float* cell(const QByteArray& cube, int n, int r, int g, int b)
{
    return reinterpret_cast<const float*>(cube.constData()) + (size_t(b * n + g) * size_t(n) + size_t(r)) * 4;
}

}  // namespace

TEST(IFColorMaskFilter, HueOfPrimariesMagentaAndGreys)
{
    // Hues are in degrees. Greys and black have none and give 0, the same as red. In the last case
    // blue is largest and the spread is 2/3, so the hue is 60 * (4 + (0 - 1/3) / (2/3)) = 210.
    const struct {
        float r, g, b, hue;
    } cases[] = {{1, 0, 0, 0}, {0, 1, 0, 120}, {0, 0, 1, 240}, {1, 0, 1, 300}, {0.5f, 0.5f, 0.5f, 0}, {0, 0, 0, 0},
                 {1, 1, 0, 60}, {0, 1, 1, 180}, {0, 1.0f / 3, 2.0f / 3, 210}};
    for (const auto& c : cases)
        EXPECT_NEAR(IFColorMaskFilter::rgb2hue(c.r, c.g, c.b), c.hue, 1e-4) << c.r << " " << c.g << " " << c.b;
}

TEST(IFColorMaskFilter, WindowExcludesItsBoundsAndWrapsThroughZero)
{
    // A centre of 5 with variance 10 spans -5 to 15, that is 355 through 0 to 15. So 356 and 14.9
    // lie inside, while 355 and 15 are the bounds and lie outside. The last case wraps at the
    // other end: 355 + 10 is 365, or 5, and 2 is inside.
    const struct {
        double centre, variance;
        float hue;
        bool inside;
    } cases[] = {{5, 10, 356, true}, {5, 10, 0, true},   {5, 10, 14.9f, true}, {5, 10, 355, false},
                 {5, 10, 15, false}, {5, 10, 100, false}, {100, 10, 90, false}, {100, 10, 90.5f, true},
                 {100, 10, 110, false}, {355, 10, 2, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IFColorMaskFilter::hueInWindow(c.hue, c.centre, c.variance), c.inside) << c.centre << " ± " << c.variance << ": " << c.hue;
}

TEST(IFColorMaskFilter, CubeHoldsTheOpaqueMaskColourOnSelectedHues)
{
    std::unique_ptr<IFColorMaskFilter> filter = colorFilter();
    filter->setValue(ci::Color(0, 0, 1, 1), QStringLiteral("inputHueColor"));
    filter->setValue(10.0, QStringLiteral("inputHueVariance"));
    filter->setValue(ci::Color(0.25, 0.5, 0.75, 0.5), QStringLiteral("inputMaskColor"));
    // Pure blue has hue 240, so with variance 10 the cube selects hues between 230 and 250.
    EXPECT_EQ(filter->inputHue(), 240);
    const QByteArray cube = filter->colorCubeData();
    const int n = IFColorMaskFilter::kDefaultCubeSize;
    // Each cell takes 16 bytes, four floats of 4 bytes.
    ASSERT_EQ(cube.size(), n * n * n * 16);
    // The mask colour was given with alpha 0.5, yet the cell holds alpha 1 and the colour parts
    // unscaled: the alpha of the input is not used.
    const float* blue = cell(cube, n, 0, 0, 63);
    EXPECT_EQ(std::vector<float>(blue, blue + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    const float* red = cell(cube, n, 63, 0, 0);
    EXPECT_EQ(std::vector<float>(red, red + 4), (std::vector<float>{0, 0, 0, 0}));
    // Grey counts as hue 0, which lies outside 230 to 250.
    const float* grey = cell(cube, n, 20, 20, 20);
    EXPECT_EQ(grey[3], 0.0f);
}

TEST(IFColorMaskFilter, CubeIsBuiltAgainOnlyWhenAnInputOfItChanges)
{
    std::unique_ptr<IFColorMaskFilter> filter = colorFilter();
    EXPECT_TRUE(filter->colorCubeDirty());
    filter->setValue(ci::Color(0, 1, 0, 1), QStringLiteral("inputHueColor"));
    // Asking for the data builds the cube and clears the dirty flag; setting a value does not
    // build it.
    filter->colorCubeData();
    EXPECT_FALSE(filter->colorCubeDirty());
    // Setting an equal value leaves the cube valid. The variance of 5.0 was not set before, so
    // that step also pins 5 as the default. The image plays no part in the cube.
    const struct {
        const char* key;
        QVariant value;
        bool stale;
    } steps[] = {{"inputHueColor", QVariant::fromValue(ci::Color(0, 1, 0, 1)), false},
                 {"inputHueVariance", 5.0, false},
                 {"inputImage", QVariant::fromValue(ci::Image::imageWithColor(ci::Color(1, 0, 0, 1))), false},
                 {"inputHueVariance", 6.0, true},
                 {"inputMaskColor", QVariant::fromValue(ci::Color(1, 1, 1, 1)), true},
                 {"inputHueColor", QVariant::fromValue(ci::Color(1, 0, 0, 1)), true}};
    for (const auto& s : steps) {
        filter->setValue(s.value, QString::fromLatin1(s.key));
        EXPECT_EQ(filter->colorCubeDirty(), s.stale) << s.key;
        // Building after each step clears the flag, so the next step is judged on its own change
        // alone.
        filter->colorCubeData();
    }
    EXPECT_EQ(filter->inputHue(), 0);
}

TEST(IFColorMaskFilter, CoversThePixelsOfTheWindowsHue)
{
    // Red, blue and white stripes (white lies on a cell of the cube, so no neighbouring cell of
    // another hue is mixed in).
    const ci::Image picture(citest::makePicture(30, 4, [](int x, int) {
        return x < 10 ? QColor(255, 0, 0) : x < 20 ? QColor(0, 0, 255) : QColor(255, 255, 255);
    }));
    std::unique_ptr<IFColorMaskFilter> filter = colorFilter();
    filter->setValue(picture, QStringLiteral("inputImage"));
    // Not a pure blue, but its hue is still 240 since red and green are equal. The blue stripe is
    // therefore matched by hue, not by exact colour.
    filter->setValue(ci::Color(0.1, 0.1, 0.9, 1), QStringLiteral("inputHueColor"));
    filter->setValue(ci::Color(1, 1, 1, 1), QStringLiteral("inputMaskColor"));
    const QImage out = citest::render(filter->outputImage(), Rect(0, 0, 30, 4));
    EXPECT_EQ(citest::pixelAt(out, 5, 1).a, 0);
    // The covered stripe shows the white mask colour, so its red rises from 0 to 1. Red and white
    // both have hue 0 and stay clear.
    EXPECT_NEAR(citest::pixelAt(out, 15, 1).a, 1, 0.002);
    EXPECT_NEAR(citest::pixelAt(out, 15, 1).r, 1, 0.002);
    EXPECT_EQ(citest::pixelAt(out, 25, 1).a, 0);
    // A filter without an input image gives a null image.
    EXPECT_TRUE(colorFilter()->outputImage().isNull());
}
