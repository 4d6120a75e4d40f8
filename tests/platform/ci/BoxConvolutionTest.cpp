/*
 * Tests the box average on 8-bit single-channel buffers and the three-pass blur of the same class.
 * Small grey pictures are wrapped as planar buffers, convolved, and read back pixel by pixel,
 * first against hand-worked numbers and then against a brute-force average. The convolution takes
 * the kernel height before the width, and returns 0 on success or an error code. Further tests
 * cover refused arguments and the sharing of pixel memory between pictures and buffers.
 */
#include "ci/BoxConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace {

// Here y counts rows from the top. Pixels are written through scanLine because QImage pads rows to
// four bytes: a picture 7 wide has rows of 8 bytes.
gfx::Image greyPicture(int width, int height, const std::function<int(int x, int y)>& value)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(value(x, y));
    return gfx::Image(image, gfx::ColorSpace::deviceGray());
}

// Steps by rowBytes, not by the width, since rows may carry padding. Coordinates are not checked,
// so callers must stay inside the buffer.
int at(const ci::PlanarBuffer& b, int x, int y)
{
    return b.data()[size_t(y) * b.rowBytes() + size_t(x)];
}

}  // namespace

TEST(CiBoxConvolution, BoxSizeForRadius)
{
    // Every expected side is odd and at least 3, so the box has a centre pixel. The side is not 2r
    // + 1: radius 10 gives 9 and radius 20 gives 19.
    const struct {
        double radius;
        uint32_t side;
    } cases[] = {{0.5, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {10, 9}, {20, 19}, {2 + 1e-9, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ci::BoxConvolution::boxSizeForRadius(c.radius), c.side) << c.radius;
}

TEST(CiBoxConvolution, AveragesWithEdgeExtensionOrBackground)
{
    // One white pixel in black: a 3 × 3 box spreads it as 255 / 9, rounded.
    const ci::PlanarBuffer dot = ci::PlanarBuffer::fromImage(greyPicture(7, 7, [](int x, int y) { return x == 3 && y == 3 ? 255 : 0; }));
    ci::PlanarBuffer out(7, 7);
    ASSERT_EQ(ci::BoxConvolution::convolvePlanar8(dot, out, nullptr, 0, 0, 3, 3, 0, ci::BoxConvolution::EdgeExtend), 0);
    // 255 / 9 is 28.3, so 28. The box at (2, 4) still touches the dot diagonally, while the one at
    // (1, 3) ends a column short of it.
    EXPECT_EQ(at(out, 3, 3), 28);
    EXPECT_EQ(at(out, 2, 4), 28);
    EXPECT_EQ(at(out, 1, 3), 0);

    // A constant picture keeps its value at the edges when they are extended, and darkens
    // towards a black background otherwise.
    const ci::PlanarBuffer flat = ci::PlanarBuffer::fromImage(greyPicture(9, 5, [](int, int) { return 200; }));
    ci::PlanarBuffer extended(9, 5), filled(9, 5);
    // One scratch buffer serves both calls, because the picture, output and kernel sizes are the
    // same.
    std::vector<uint8_t> temp(ci::BoxConvolution::temporaryBufferSize(flat, extended, 5, 5));
    ASSERT_EQ(ci::BoxConvolution::convolvePlanar8(flat, extended, temp.data(), 0, 0, 5, 5, 0, ci::BoxConvolution::EdgeExtend), 0);
    ASSERT_EQ(ci::BoxConvolution::convolvePlanar8(flat, filled, temp.data(), 0, 0, 5, 5, 0,
                                                  ci::BoxConvolution::BackgroundColorFill), 0);
    EXPECT_EQ(at(extended, 0, 0), 200);
    EXPECT_EQ(at(extended, 8, 4), 200);
    // At the corner only 3 × 3 of the 25 kernel pixels lie inside the picture. Adding 12, half of
    // 25, rounds the division: 1812 / 25 gives 72.
    EXPECT_EQ(at(filled, 0, 0), (200 * 9 + 12) / 25);
    EXPECT_EQ(at(filled, 4, 2), 200);

    // A region of interest: the destination shows the source from (roiX, roiY).
    const ci::PlanarBuffer ramp = ci::PlanarBuffer::fromImage(greyPicture(10, 3, [](int x, int) { return x * 10; }));
    ci::PlanarBuffer part(4, 1);
    // A kernel 1 high and 3 wide. Output column 0 averages source columns 4 to 6, (40 + 50 + 60) /
    // 3 = 50. Extending at the region's border instead of the source's would give 53.
    ASSERT_EQ(ci::BoxConvolution::convolvePlanar8(ramp, part, nullptr, 5, 1, 1, 3, 0, ci::BoxConvolution::EdgeExtend), 0);
    EXPECT_EQ(at(part, 0, 0), 50);
    EXPECT_EQ(at(part, 3, 0), 80);
}

TEST(CiBoxConvolution, MatchesADirectAverageOverEveryPixel)
{
    // A noisy picture against the plain definition: each output is the rounded mean of the kernel's
    // pixels, with the edge rule wherever the kernel reaches past the source.
    const int w = 23, h = 17;
    const ci::PlanarBuffer source = ci::PlanarBuffer::fromImage(
        greyPicture(w, h, [](int x, int y) { return int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) % 256u); }));
    // The 7-high, 9-wide kernel at (4, 3) reaches source row 0 and column 0 without passing them;
    // the 9-high, 7-wide one goes one row above the picture. The 1 × 1 kernel has to return a
    // plain copy.
    const struct {
        int roiX, roiY, outW, outH;
        uint32_t kh, kw;
        uint32_t flags;
    } cases[] = {
        {0, 0, w, h, 3, 3, ci::BoxConvolution::EdgeExtend},
        {0, 0, w, h, 5, 11, ci::BoxConvolution::BackgroundColorFill},
        {0, 0, w, h, 31, 31, ci::BoxConvolution::EdgeExtend},  // wider than the picture
        {0, 0, w, h, 31, 29, ci::BoxConvolution::BackgroundColorFill},
        {4, 3, 12, 9, 7, 9, ci::BoxConvolution::EdgeExtend},
        {4, 3, 12, 9, 9, 7, ci::BoxConvolution::BackgroundColorFill},
        {0, 0, w, h, 1, 1, ci::BoxConvolution::EdgeExtend},
    };
    const uint8_t background = 77;
    for (const auto& c : cases) {
        ci::PlanarBuffer out(c.outW, c.outH);
        ASSERT_EQ(ci::BoxConvolution::convolvePlanar8(source, out, nullptr, c.roiX, c.roiY, c.kh, c.kw, background, c.flags),
                  0);
        const bool extend = c.flags & ci::BoxConvolution::EdgeExtend;
        // Half sizes on each side of the centre: a width of 31 gives 15, so at column 11 the
        // kernel spans -4 to 26 and passes both sides of the 23-wide picture.
        const int rx = int(c.kw / 2), ry = int(c.kh / 2);
        const uint32_t area = c.kw * c.kh;
        for (int y = 0; y < c.outH; ++y) {
            for (int x = 0; x < c.outW; ++x) {
                uint32_t sum = 0;
                for (int dy = -ry; dy <= ry; ++dy) {
                    for (int dx = -rx; dx <= rx; ++dx) {
                        const int sx = c.roiX + x + dx, sy = c.roiY + y + dy;
                        const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
                        sum += inside ? uint32_t(at(source, sx, sy))
                               : extend ? uint32_t(at(source, std::clamp(sx, 0, w - 1), std::clamp(sy, 0, h - 1)))
                                        : background;
                    }
                }
                // Adding half the area before dividing rounds to the nearest integer. ASSERT stops
                // at the first wrong pixel instead of reporting each one.
                ASSERT_EQ(at(out, x, y), int((sum + area / 2) / area))
                    << "kernel " << c.kw << "x" << c.kh << " roi " << c.roiX << "," << c.roiY << " at " << x << "," << y;
            }
        }
    }
}

TEST(CiBoxConvolution, RefusesBadArguments)
{
    // Each call below has one thing wrong, so the code it returns is unambiguous: an even kernel
    // height, a region ending at 1 + 8 = 9 in a source 8 wide, two edge styles at once, and a
    // buffer with no pixels.
    const ci::PlanarBuffer source(8, 8);
    ci::PlanarBuffer destination(8, 8);
    ci::PlanarBuffer none;
    using B = ci::BoxConvolution;
    EXPECT_EQ(B::convolvePlanar8(source, destination, nullptr, 0, 0, 4, 3, 0, B::EdgeExtend), B::InvalidKernelSize);
    EXPECT_EQ(B::convolvePlanar8(source, destination, nullptr, 1, 0, 3, 3, 0, B::EdgeExtend), B::RoiLargerThanInputBuffer);
    EXPECT_EQ(B::convolvePlanar8(source, destination, nullptr, 0, 0, 3, 3, 0, B::EdgeExtend | B::BackgroundColorFill),
              B::InvalidEdgeStyle);
    EXPECT_EQ(B::convolvePlanar8(none, destination, nullptr, 0, 0, 3, 3, 0, B::EdgeExtend), B::NullPointerArgument);
}

TEST(CiBoxConvolution, ThreePassBlurSharesItsBuffers)
{
    const gfx::Image mask = greyPicture(40, 20, [](int x, int) { return x < 20 ? 255 : 0; });
    // A grey picture becomes a buffer on the same memory.
    EXPECT_EQ(ci::PlanarBuffer::fromImage(mask).data(), mask.qimage().constBits());
    const ci::PlanarBuffer fresh(5, 5);
    EXPECT_EQ(fresh.toImage().qimage().constBits(), fresh.data());

    EXPECT_TRUE(ci::BoxConvolution::threePassBlur(mask, FLT_EPSILON).isNull());
    EXPECT_TRUE(ci::BoxConvolution::threePassBlur(gfx::Image(), 5).isNull());
    const gfx::Image blurred = ci::BoxConvolution::threePassBlur(mask, 5);
    ASSERT_FALSE(blurred.isNull());
    EXPECT_EQ(blurred.width(), 40);
    const uchar* row = blurred.qimage().constScanLine(10);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[39], 0);
    EXPECT_GT(row[19], row[20]);
    EXPECT_GT(row[19], 100);
    EXPECT_LT(row[20], 155);
    for (int x = 1; x < 40; ++x)
        EXPECT_LE(row[x], row[x - 1]);
    // The source picture is left as it was.
    EXPECT_EQ(mask.qimage().constScanLine(10)[19], 255);
}
