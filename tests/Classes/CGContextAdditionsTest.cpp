/*
 * Checks helpers that add outlines to a drawing context, align geometry to device pixels and
 * create bitmap contexts. An outline is judged by the bounding box of its path and, in several
 * tests, by the alpha of chosen pixels after an opaque fill: 255 is covered, 0 is untouched. Each
 * outline is built in a fresh bitmap, so that no earlier path can add to its box. Creating a
 * context is checked for its size and memory layout, and for a null result when the request cannot
 * be met.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CGContextAdditions.h"
#include "EngineTestSupport.h"
#include "gfx/Context.h"

using enginetest::LogCapture;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Uses EXPECT_NE because GoogleTest's ASSERT macros return without a value and so cannot stand in
// a function that returns one.
std::unique_ptr<gfx::Context> bitmap(int size = 100)
{
    auto context = gfx::Context::makeBitmap(size, size, 8, gfx::ColorSpace::sRGB());
    EXPECT_NE(context, nullptr);
    return context;
}

// Compares the four edges rather than origin and size, so the tolerance holds for each side by
// itself.
void expectRectNear(const Rect& actual, const Rect& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.maxX(), expected.maxX(), tolerance);
    EXPECT_NEAR(actual.maxY(), expected.maxY(), tolerance);
}

// Alpha of the pixel whose centre is (x + 0.5, y + 0.5) in y-up user space.
int alphaAt(const gfx::Context& context, int x, int y)
{
    // Row 0 of the image is its top row: in a bitmap 100 high, y = 10 is read from row 89.
    return qAlpha(context.bitmap().pixel(x, context.height() - 1 - y));
}

}  // namespace

TEST(CGContextAdditions, RectWithWidthShrinksForOddWidths)
{
    const Rect rect(10, 20, 30, 40);
    // The fraction of the width is dropped before the odd test: 1.5 counts as 1 and shrinks, 2.5
    // counts as 2 and 0.5 as 0, and these do not.
    const std::pair<float, bool> widths[] = {{1, true}, {3, true}, {1.5f, true}, {2, false}, {2.5f, false}, {0.5f, false}};
    for (const auto& [width, shrinks] : widths) {
        auto context = bitmap();
        CGContextAddRectWithWidth(*context, width, rect);
        // Half a pixel comes off every side: 10 to 40 becomes 10.5 to 39.5, a width of 29. A line
        // of odd width centred there covers whole pixels, where one centred on x = 10 would cover
        // half a pixel on each side.
        expectRectNear(context->pathBoundingBox(), shrinks ? Rect(10.5, 20.5, 29, 39) : rect);

        auto rounded = bitmap();
        CGContextAddRoundedRectWithWidth(*rounded, 4, width, rect);
        // The rounded outline grows by half a pixel instead of shrinking.
        expectRectNear(rounded->pathBoundingBox(), shrinks ? Rect(9.5, 19.5, 31, 41) : rect);

        EXPECT_EQ(CGContextPixelAlignRectWithWidth(*context, width, rect),
                  (std::trunc(width) == 1 || std::trunc(width) == 3) ? Rect(10.5, 20.5, 29, 39) : rect)
            << width;
    }
}

TEST(CGContextAdditions, RoundedRectCorners)
{
    const Rect rect(10, 10, 80, 60);
    for (float radius : {0.0f, -4.0f}) {
        auto context = bitmap();
        CGContextAddRoundedRectOptions(*context, kRoundedCornerAll, radius, rect);
        expectRectNear(context->pathBoundingBox(), rect);
        context->setRGBFillColor(0, 0, 0, 1);
        context->fillPath();
        EXPECT_EQ(alphaAt(*context, 10, 10), 255) << radius;  // a plain rectangle: sharp corners
        EXPECT_EQ(alphaAt(*context, 89, 69), 255) << radius;
    }

    // The start shows whether the (minX, minY) corner is rounded: with radius 10 the outline then
    // begins at x = 10 + 10 = 20 on the lower edge, otherwise at the corner itself.
    struct Case {
        uint32_t mask;
        Point start;  // where the closed subpath starts and ends
        bool rounded[4];  // (minX, minY), (minX, maxY), (maxX, maxY), (maxX, minY)
    } cases[] = {
        {kRoundedCornerAll, {20, 10}, {true, true, true, true}},
        {0, {10, 10}, {false, false, false, false}},
        {kRoundedCornerMinXMaxY, {10, 10}, {false, true, false, false}},
        {kRoundedCornerMinXMinY | kRoundedCornerMaxXMinY, {20, 10}, {true, false, false, true}},
    };
    // The outermost pixels inside the rectangle, which spans 10 to 90 and 10 to 70. A rounded
    // corner leaves its pixel empty: even the near corner of that pixel, (11, 11), is about 12.7
    // from the arc's centre (20, 20), more than the radius of 10.
    const Point corners[4] = {{10, 10}, {10, 69}, {89, 69}, {89, 10}};
    for (const auto& c : cases) {
        auto context = bitmap();
        CGContextAddRoundedRectOptions(*context, c.mask, 10, rect);
        expectRectNear(context->pathBoundingBox(), rect, 1e-3);
        EXPECT_EQ(context->pathCurrentPoint(), c.start) << c.mask;
        context->setRGBFillColor(0, 0, 0, 1);
        context->fillPath();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(alphaAt(*context, int(corners[i].x), int(corners[i].y)), c.rounded[i] ? 0 : 255)
                << "mask " << c.mask << " corner " << i;
        // The middle must be filled, or an outline that draws nothing would pass for rounded
        // corners.
        EXPECT_EQ(alphaAt(*context, 50, 40), 255);
    }

    // CGContextAddRoundedRect is the all-corners outline.
    auto a = bitmap(), b = bitmap();
    CGContextAddRoundedRect(*a, 10, rect);
    CGContextAddRoundedRectOptions(*b, kRoundedCornerAll, 10, rect);
    a->setRGBFillColor(0, 0, 0, 1);
    b->setRGBFillColor(0, 0, 0, 1);
    a->fillPath();
    b->fillPath();
    EXPECT_EQ(a->bitmap(), b->bitmap());
}

TEST(CGContextAdditions, BarrelOutlines)
{
    const Rect rect(30, 40, 40, 20);
    // A negative bend gives the same box as no bend. With a bend of 10 the box grows by 5 on every
    // side, from 40 × 20 to 50 × 30, and a quarter turn about (50, 50) swaps that to 30 × 50.
    struct Case {
        double bend, rotation;
        Rect bounds;
    } cases[] = {
        {0, 90, {40, 30, 20, 40}},    // a quarter turn about the centre (50, 50)
        {-3, 0, {30, 40, 40, 20}},
        {10, 0, {25, 35, 50, 30}},    // each side bulges by half the bend
        {10, 90, {35, 25, 30, 50}},
    };
    for (const auto& c : cases) {
        auto context = bitmap();
        const auto ctm = context->getCTM();
        CGContextAddRectWithBarrelRotation(*context, c.bend, c.rotation, rect);
        expectRectNear(context->pathBoundingBox(), c.bounds, 1e-3);
        // The graphics state is as it was; the points keep the turn they were added with.
        EXPECT_EQ(context->getCTM(), ctm);
        // A fresh bitmap gives the depth to expect, so each state saved on the way must have been
        // restored.
        EXPECT_EQ(context->gStateDepth(), bitmap()->gStateDepth());
    }

    auto barrel = bitmap();
    CGContextAddRectWithBarrel(*barrel, 10, rect);
    expectRectNear(barrel->pathBoundingBox(), {25, 35, 50, 30}, 1e-3);
    barrel->setRGBFillColor(0, 0, 0, 1);
    barrel->fillPath();
    // The bulge reaches x = 25 at mid-height, y = 50, and shrinks to nothing towards the corners.
    // So x = 26 is covered here, while x = 28 at y = 40 lies outside the corner at x = 30.
    EXPECT_EQ(alphaAt(*barrel, 26, 50), 255);  // inside the bulge of the left side
    EXPECT_EQ(alphaAt(*barrel, 28, 40), 0);    // the corners stay on the rectangle
    auto turned = bitmap();
    CGContextAddRectWithRotation(*turned, 90, rect);
    expectRectNear(turned->pathBoundingBox(), {40, 30, 20, 40}, 1e-9);
}

TEST(CGContextAdditions, RoundedBarrelOutline)
{
    const Rect rect(0, 0, 100, 50);
    auto plain = bitmap();
    // The numbers are rotation, bend and radius in this order, whereas
    // CGContextAddRectWithBarrelRotation takes the bend before the rotation.
    CGContextAddRectWithRoundedBarrelRotation(*plain, 0, 0, 15, rect);
    expectRectNear(plain->pathBoundingBox(), rect);  // no bend: no rounding either

    // bend 10, radius 10: dx = 10 / 100 × 10 = 1 on the left and right, dy = 10 / 50 × 10 = 2 on
    // top and bottom; a side's middle stands out by (d + bend) / 2.
    auto context = bitmap();
    CGContextAddRectWithRoundedBarrelRotation(*context, 0, 10, 10, rect);
    // The sides stand out by (1 + 10) / 2 = 5.5 and top and bottom by (2 + 10) / 2 = 6, so the box
    // is 100 + 11 wide and 50 + 12 high.
    expectRectNear(context->pathBoundingBox(), {-5.5, -6, 111, 62}, 1e-3);
    EXPECT_EQ(context->pathCurrentPoint(), Point(-1, 10));  // closed back at the left side's start

    auto turned = bitmap();
    CGContextAddRectWithRoundedBarrelRotation(*turned, 180, 10, 10, rect);
    // A half turn about the centre maps this symmetrical box onto itself.
    expectRectNear(turned->pathBoundingBox(), {-5.5, -6, 111, 62}, 1e-3);
}

TEST(CGContextAdditions, AlignToDeviceSpace)
{
    auto context = bitmap();
    // One device pixel is now half a unit, and values are rounded down to it: 1.3 is 2.6 pixels,
    // cut to 2, which is 1 unit; 1.8 is 3.6, cut to 3, which is 1.5.
    context->scaleCTM(2, 2);
    EXPECT_EQ(alignPointToUserSpace(*context, {1.3, 1.8}), Point(1, 1.5));
    EXPECT_EQ(alignSizeToUserSpace(*context, {2.7, 0.2}), Size(2.5, 0));
    // Origin and size are aligned separately, so a height of 0.2, which is 0.4 pixels, becomes 0.
    EXPECT_EQ(alignRectToUserSpace(*context, {1.3, 1.8, 2.7, 0.2}), Rect(1, 1.5, 2.5, 0));
}

TEST(CGContextAdditions, BitmapContexts)
{
    // Fractions of a size are dropped, so 100.9 gives 100 pixels. RGB rows hold four components
    // per pixel, 100 × 4 × 2 bytes = 800 at 16 bits; grey rows hold one and have no alpha.
    struct Case {
        gfx::ColorSpace space;
        unsigned bits;
        Size size;
        int width, height;
        size_t bytesPerRow;
        bool alpha;
    } cases[] = {
        {gfx::ColorSpace::deviceRGB(), 16, {100, 50}, 100, 50, 800, true},
        {gfx::ColorSpace::deviceRGB(), 8, {100, 50}, 100, 50, 400, true},
        {gfx::ColorSpace::deviceGray(), 8, {100.9, 50}, 100, 50, 100, false},
        {gfx::ColorSpace::deviceGray(), 16, {100, 50.5}, 100, 50, 200, false},
    };
    for (const auto& c : cases) {
        auto context = CGBitmapContextCreateWithSize(c.space, c.bits, c.size);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->width(), c.width);
        EXPECT_EQ(context->height(), c.height);
        EXPECT_EQ(context->bytesPerRow(), c.bytesPerRow);
        EXPECT_EQ(context->hasAlpha(), c.alpha);
        EXPECT_EQ(context->bitsPerComponent(), int(c.bits));
        CGBitmapContextRelease(context);
        // Releasing also clears the caller's variable.
        EXPECT_EQ(context, nullptr);
    }

    // 0.9 × 0.9 is refused like a zero size, since dropping the fractions leaves no pixels.
    const std::pair<Size, unsigned> refused[] = {{{0, 50}, 8}, {{-10, 50}, 8}, {{0.9, 0.9}, 8}, {{1e12, 10}, 8}, {{10, 10}, 12}};
    for (const auto& [size, bits] : refused) {
        LogCapture log;
        EXPECT_EQ(CGBitmapContextCreateWithSize(gfx::ColorSpace::deviceRGB(), bits, size), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("CGBitmapContextCreateWithSize: Context not created!")))
            << size.width << " x " << size.height << " at " << bits;
    }
    LogCapture log;
    // A default-made colour space is refused as well; only the null result is checked here, not
    // the log.
    EXPECT_EQ(CGBitmapContextCreateWithSize(gfx::ColorSpace(), 8, {10, 10}), nullptr);
}

TEST(CGContextAdditions, ColoursAndSpaces)
{
    const gfx::Color c = CGColorCreateWithRGBA(gfx::ColorSpace::adobeRGB1998(), 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(c.colorSpace(), gfx::ColorSpace::adobeRGB1998());
    // The arguments are floats widened to double, and double(0.1f) differs from 0.1, so the
    // expected values take the same route.
    EXPECT_EQ(c.components(), (std::vector<double>{double(0.1f), double(0.2f), double(0.3f), double(0.4f)}));
    EXPECT_EQ(CGColorSpaceCreateForDisplay(), gfx::ColorSpace::display());
}
