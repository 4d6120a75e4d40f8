/*
 * Holds fast colour paths to their plainer counterparts: the sRGB transfer curves against the
 * exact functions, pixel mapping against the ordinary float conversion, and a joined chain of
 * point filters against the same filters kept apart. Each comparison feeds one input through both
 * routes and bounds the difference, so a change to either route can break a test.
 */
#include "CiTestSupport.h"

#include "ci/ColorFilters.h"
#include "ci/PixelGenerator.h"
#include "ci/PointMapNode.h"
#include "ci/SrgbTransfer.h"
#include "ci/VipsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using foundation::AffineTransform;
using foundation::Rect;

namespace {

// How far the table curve may stray from the exact one: relative to the value, with a floor
// for values near 0 where the exact curve is linear anyway.
double curveError(float fast, float exact)
{
    // Below 0.001 the divisor stays at 0.001, which also avoids dividing by zero: a stray of 1e-9
    // at 0 counts as 1e-6.
    return std::fabs(double(fast) - double(exact)) / std::max(std::fabs(double(exact)), 1e-3);
}

TEST(SrgbTransfer, FollowsTheExactCurveEverywhere)
{
    // Dense over 0 … 20 (past the tables' last octave), both signs, and every table point with
    // its neighbours, where an off-by-one in the indexing would show first.
    std::vector<float> values;
    for (int i = 0; i <= 200000; ++i)
        values.push_back(float(i) * 1e-4f);
    for (int e = -12; e <= 5; ++e)
        for (int step = 0; step < 1024; step += 7) {
            // Builds a value from its octave and its position inside it: step 896 with e = 1 gives
            // 1.875 * 2 = 3.75.
            const float x = std::ldexp(1.0f + float(step) / 1024.0f, e);
            // The closest floats on either side catch an index that rounds into the wrong table
            // cell.
            values.insert(values.end(), {x, std::nextafter(x, 0.0f), std::nextafter(x, 100.0f)});
        }
    // The first two are the points where the sRGB curves change from a straight line to a power.
    // 1e6 lies far beyond the values sampled above.
    values.insert(values.end(), {0.04045f, 0.0031308f, 1.0f, 16.0f, 1e6f});
    double worstDecode = 0, worstEncode = 0;
    for (float v : values)
        for (float x : {v, -v}) {
            // std::max keeps its first argument when the second is NaN, so a NaN error would pass
            // unnoticed here. That is why NaN and infinity are checked on their own below.
            worstDecode = std::max(worstDecode, curveError(ci::SrgbTransfer::toLinear(x), ci::ColorFilters::srgbToLinear(x)));
            worstEncode = std::max(worstEncode, curveError(ci::SrgbTransfer::toSrgb(x), ci::ColorFilters::linearToSrgb(x)));
        }
    EXPECT_LT(worstDecode, 1e-6);
    EXPECT_LT(worstEncode, 1e-6);
    EXPECT_TRUE(std::isnan(ci::SrgbTransfer::toLinear(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(ci::SrgbTransfer::toSrgb(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isinf(ci::SrgbTransfer::toSrgb(std::numeric_limits<float>::infinity())));
}

TEST(PixelGenerator, MapsEveryDepthFromTheSameFloatsAsTheFloatConversion)
{
    struct Case {
        const char* what;
        vips::VImage pixels;
    };
    // Values over the whole range of each depth, so a wrong scale or an overflow shows.
    const vips::VImage ramp = vips::VImage::xyz(5, 3).extract_band(0) * 51 + vips::VImage::xyz(5, 3).extract_band(1) * 7;
    // The ramp peaks at 4 * 51 + 2 * 7 = 218, so the largest band value is 221, and 221 * 257 =
    // 56797 still fits in 16 bits. The halved band has fractions such as 25.5, which only the
    // float case keeps.
    const vips::VImage four = vips::VImage::bandjoin({ramp, ramp + 1, ramp * 0.5, ramp + 3});
    const Case cases[] = {
        {"8 bits", four.cast(VIPS_FORMAT_UCHAR)},
        {"16 bits", (four * 257).cast(VIPS_FORMAT_USHORT)},
        {"float", (four / 255.0).cast(VIPS_FORMAT_FLOAT)},
    };
    for (const Case& c : cases) {
        // The empty callback leaves the pixels as they were loaded, so only the conversion to
        // float is compared.
        const vips::VImage mapped = ci::PixelGenerator::mapPixels(c.pixels, [](float*, int) {});
        const vips::VImage converted = ci::VipsSupport::toFloat(c.pixels);
        ASSERT_EQ(mapped.format(), VIPS_FORMAT_FLOAT) << c.what;
        size_t mappedSize = 0, convertedSize = 0;
        void* a = mapped.write_to_memory(&mappedSize);
        void* b = converted.write_to_memory(&convertedSize);
        ASSERT_EQ(mappedSize, convertedSize) << c.what;
        const auto* fa = static_cast<const float*>(a);
        const auto* fb = static_cast<const float*>(b);
        double worst = 0;
        // The sizes are in bytes, so they are divided down to a count of floats covering all
        // bands.
        for (size_t i = 0; i < mappedSize / sizeof(float); ++i)
            worst = std::max(worst, std::fabs(double(fa[i]) - double(fb[i])));
        // write_to_memory hands over buffers that the caller must release with g_free.
        g_free(a);
        g_free(b);
        EXPECT_LE(worst, 1e-7) << c.what;
    }
}

// An integer shift there and back: the same pixels through two plain nodes, so the point filter
// after it cannot join the one before.
ci::Image barrier(const ci::Image& image)
{
    return image.imageByApplyingTransform(AffineTransform::makeTranslation(1, 0))
        .imageByApplyingTransform(AffineTransform::makeTranslation(-1, 0));
}

TEST(PointMapNode, AJoinedChainGivesTheSamePixelsAsItsStepsOneByOne)
{
    // Colours over the whole cube, partial and zero alpha included.
    const ci::Image source(citest::makePicture(24, 12, [](int x, int y) {
        // The factors keep each channel within 0 to 255: red ends at 253, green at 231 and blue at
        // 25. Row 0 is fully transparent, rows 1 to 3 have alpha 90 and the rest are opaque.
        return QColor::fromRgb(x * 11, y * 21, 255 - x * 10, y == 0 ? 0 : y < 4 ? 90 : 255);
    }));
    const std::vector<std::function<ci::Image(const ci::Image&)>> steps = {
        [](const ci::Image& in) { return ci::ColorFilters::exposure(in, 0.7); },
        [](const ci::Image& in) { return ci::ColorFilters::colorControls(in, 0.6, 0.04, 1.2); },
        [](const ci::Image& in) { return ci::ColorFilters::invert(in); },
        [](const ci::Image& in) {
            return ci::ColorFilters::colorMatrix(in, {0.9, 0.1, 0, 0}, {0, 1, 0, 0}, {0, 0.2, 0.8, 0}, {0, 0, 0, 1},
                                                 {0.01, 0, 0, 0});
        },
    };
    ci::Image joined = source, apart = source;
    for (const auto& step : steps) {
        joined = step(joined);
        // The barrier goes before each step, the first included, so none of the filters in this
        // chain can merge with its predecessor.
        apart = step(barrier(apart));
    }
    // Equal pixels alone would not show that joining took place. The final node must be a point
    // map holding all four steps, or the comparison below would be between two unjoined chains.
    const auto* node = dynamic_cast<const ci::PointMapNode*>(joined.node().get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mapCount(), int(steps.size()));
    EXPECT_EQ(joined.extent(), source.extent());
    for (bool software : {true, false}) {
        const QImage a = citest::render(joined, Rect(0, 0, 24, 12), software);
        const QImage b = citest::render(apart, Rect(0, 0, 24, 12), software);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        int differing = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x) {
                const citest::Rgba p = citest::pixelAt(a, x, y), q = citest::pixelAt(b, x, y);
                // The 1.5 / 65535 margin lets colours differ by one 16-bit level but not by two,
                // since joining may change the rounding. Alpha must match exactly.
                if (std::fabs(p.r - q.r) > 1.5 / 65535 || std::fabs(p.g - q.g) > 1.5 / 65535 ||
                    std::fabs(p.b - q.b) > 1.5 / 65535 || p.a != q.a)
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << (software ? "float sources" : "8-bit sources");
    }
}

}  // namespace
