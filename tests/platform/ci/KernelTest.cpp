/*
 * Runs hand-written pixel kernels end to end: lookup by registered name, sampling through a
 * region-of-interest callback, a finite domain and an infinite one. The tests that use the shared
 * kernel register it themselves before looking it up, so they can run alone or in any order, and
 * registering one name repeatedly has to be harmless. The argument list given to apply is read
 * back by position: sampler 0, vector 1, number 2.
 */
#include "CiTestSupport.h"

#include "ci/Kernel.h"
#include "ci/KernelContext.h"

#include <gtest/gtest.h>

#include <atomic>

using foundation::Point;
using foundation::Rect;

namespace {

// The test kernel: the colour of the pixel `shift` to the right of the destination, red and blue
// exchanged, scaled by a number.
void registerShiftSwap()
{
    ci::Kernel::registerKernel("TestShiftSwap", [](const ci::KernelContext& k) {
        const double shift = k.vector(1).x();
        // Reading to the right moves the picture left: with a shift of 37, output column 100 shows
        // source column 137.
        const ci::Pixel p = k.sample(0, Point(k.destCoord().x + shift, k.destCoord().y));
        const float gain = float(k.number(2));
        return ci::Pixel{p.b * gain, p.g * gain, p.r * gain, p.a};
    });
}

}  // namespace

TEST(CiKernel, RegisteredKernelsAreFoundByNameOnly)
{
    registerShiftSwap();
    EXPECT_TRUE(ci::Kernel::kernelWithName("TestShiftSwap"));
    EXPECT_FALSE(ci::Kernel::kernelWithName("FakeMiniature"));
    EXPECT_FALSE(ci::Kernel::kernelWithName(""));
}

TEST(CiKernel, SamplesThroughTheRegionOfInterestAcrossTiles)
{
    registerShiftSwap();
    const auto kernel = ci::Kernel::kernelWithName("TestShiftSwap");
    ASSERT_TRUE(kernel);
    // A wide horizontal ramp, so that tiles of the output need pixels beyond their own edge.
    const int width = 600;
    // Red rises with x and blue falls, so a pixel's colour tells which source column it came from,
    // within a period of 256.
    const ci::Image ramp(citest::makePicture(width, 40, [](int x, int) { return QColor(x % 256, 0, 255 - x % 256); }));
    std::atomic<int> calls{0};
    const int shift = 37;
    const ci::Image out = kernel->apply(
        ramp.extent(), {ci::Sampler{ramp}, ci::Vector{double(shift), 0}, 1.0},
        [&calls, shift](int index, const Rect& destination) {
            ++calls;
            EXPECT_EQ(index, 0);
            // An output tile needs the source 37 pixels further right. Returning the destination
            // unchanged would leave the tile's right edge without its pixels.
            return destination.offsetBy(shift, 0);
        });
    EXPECT_EQ(out.extent(), ramp.extent());
    const QImage pixels = citest::render(out, Rect(0, 0, width, 40));
    ASSERT_FALSE(pixels.isNull());
    EXPECT_GT(calls.load(), 1);
    // The last column tested is 562, whose source, 599, is the final column of the ramp.
    for (int x : {0, 100, 127, 128, 300, width - shift - 1}) {
        const citest::Rgba p = citest::pixelAt(pixels, x, 20);
        // For x = 300 the source is 337 % 256 = 81, so after the exchange red is 174/255 and blue
        // 81/255.
        const int source = (x + shift) % 256;
        EXPECT_NEAR(p.r, (255 - source) / 255.0, 0.003) << x;
        EXPECT_NEAR(p.b, source / 255.0, 0.003) << x;
    }
    // Beyond the sampled picture the sampler reads transparent.
    EXPECT_NEAR(citest::pixelAt(pixels, width - 1, 20).a, 0, 0.003);
}

TEST(CiKernel, DomainOfDefinitionBoundsTheOutput)
{
    registerShiftSwap();
    const auto kernel = ci::Kernel::kernelWithName("TestShiftSwap");
    // Clamping extends the red without end, so only the domain passed to apply can limit the
    // output.
    const ci::Image red = ci::Image(citest::solidPicture(10, 10, Qt::red)).imageByClampingToExtent();
    const ci::Image out = kernel->apply(Rect(2, 3, 4, 5), {ci::Sampler{red}, ci::Vector{0, 0}, 0.5});
    EXPECT_EQ(out.extent(), Rect(2, 3, 4, 5));
    const citest::Rgba inside = citest::samplePixel(out, 3, 4);
    EXPECT_NEAR(inside.b, 0.5, 0.003);
    EXPECT_NEAR(inside.r, 0, 0.003);
    // The domain spans x from 2 up to 6, so 7 is outside although the clamped source still has
    // colour there.
    EXPECT_NEAR(citest::samplePixel(out, 7, 4).a, 0, 0.003);
}

TEST(CiKernel, GeneratorWithoutSamplersCoversThePlane)
{
    const ci::Kernel stripes("stripes", [](const ci::KernelContext& k) {
        // Flooring first keeps the stripes even across zero, where a plain cast would round -0.5
        // to 0. Negative odd columns give a remainder of -1, hence the comparison with 0.
        const float v = int(std::floor(k.destCoord().x)) % 2 == 0 ? 1.0f : 0.0f;
        return ci::Pixel{v, v, v, 1};
    });
    const ci::Image out = stripes.apply(Rect::infinite(), {});
    EXPECT_TRUE(out.extent().isInfinite());
    EXPECT_NEAR(citest::samplePixel(out, -1000, 5000).r, 1, 0.003);
    EXPECT_NEAR(citest::samplePixel(out, 1001, -7).r, 0, 0.003);
}
