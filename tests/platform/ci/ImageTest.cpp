/*
 * Checks ci::Image as a lazy description of a picture: geometry, compositing and filters only
 * build up a chain of nodes, and pixels are computed when a region is rendered. The tests compare
 * extents directly and colours through samplePixel or a rendered QImage, using y-up coordinates.
 * Later tests cover what surrounds rendering: when source nodes are asked for pixels, how long the
 * picture's memory is held, and whether concurrent renderings agree.
 */
#include "CiTestSupport.h"

#include "ci/BlurFilters.h"
#include "ci/Filter.h"
#include "ci/FunctionNode.h"
#include "ci/VipsSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using citest::pixelAt;
using citest::render;
using citest::samplePixel;
using foundation::AffineTransform;
using foundation::Rect;

namespace {

// Four colours: bottom-left red, bottom-right green, top-left blue, top-right white (y up).
ci::Image quadrants()
{
    // The callback receives y counted from the bottom, so y == 0 describes the lower row.
    return ci::Image(citest::makePicture(2, 2, [](int x, int y) {
        if (y == 0)
            return x == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0);
        return x == 0 ? QColor(0, 0, 255) : QColor(255, 255, 255);
    }));
}

// The default tolerance is just above one 8-bit step (1 / 255 is about 0.0039), so a result may be
// off by one level but not by two.
void expectColor(const citest::Rgba& p, double r, double g, double b, double a, double tolerance = 0.004)
{
    EXPECT_NEAR(p.r, r, tolerance);
    EXPECT_NEAR(p.g, g, tolerance);
    EXPECT_NEAR(p.b, b, tolerance);
    EXPECT_NEAR(p.a, a, tolerance);
}

}  // namespace

TEST(CiImage, PictureRowsTurnIntoYUpCoordinates)
{
    const ci::Image image = quadrants();
    EXPECT_EQ(image.extent(), Rect(0, 0, 2, 2));
    expectColor(samplePixel(image, 0, 0), 1, 0, 0, 1);
    expectColor(samplePixel(image, 1, 0), 0, 1, 0, 1);
    expectColor(samplePixel(image, 0, 1), 0, 0, 1, 1);
    expectColor(samplePixel(image, 1, 1), 1, 1, 1, 1);
    // Outside the extent every pixel is transparent.
    expectColor(samplePixel(image, 5, -3), 0, 0, 0, 0);
}

TEST(CiImage, ExtentsOfOperations)
{
    const ci::Image image(citest::solidPicture(40, 20, Qt::red));
    // Extents are plain geometry and need no rendering. The crop across the edge spans x 30 to 50
    // and y -5 to 5, which meets the 40 by 20 picture in x 30 to 40 and y 0 to 5. The composite
    // takes the smallest rectangle around both pictures: from (-5, -5) to (40, 20), so 45 by 25.
    const struct {
        const char* what;
        ci::Image result;
        Rect extent;
    } cases[] = {
        {"crop inside", image.imageByCroppingToRect(Rect(5, 5, 10, 10)), Rect(5, 5, 10, 10)},
        {"crop across the edge", image.imageByCroppingToRect(Rect(30, -5, 20, 10)), Rect(30, 0, 10, 5)},
        {"translation", image.imageByApplyingTransform(AffineTransform::makeTranslation(-7, 3)), Rect(-7, 3, 40, 20)},
        {"scale", image.imageByApplyingTransform(AffineTransform::makeScale(0.5, 2)), Rect(0, 0, 20, 40)},
        {"clamp", image.imageByClampingToExtent(), Rect::infinite()},
        {"composite over an unbounded colour", image.imageByCompositingOverImage(ci::Image::imageWithColor(ci::Color(0, 0, 1, 1))),
         Rect::infinite()},
        {"unbounded colour moved", ci::Image::imageWithColor(ci::Color(0, 0, 1, 1))
                                       .imageByApplyingTransform(AffineTransform::makeTranslation(3.5, 0)), Rect::infinite()},
        {"crop of a clamp", image.imageByClampingToExtent().imageByCroppingToRect(Rect(-10, -10, 60, 5)), Rect(-10, -10, 60, 5)},
        {"union of composite", image.imageByCompositingOverImage(ci::Image(citest::solidPicture(5, 5, Qt::blue))
                                                                    .imageByApplyingTransform(AffineTransform::makeTranslation(-5, -5))),
         Rect(-5, -5, 45, 25)},
    };
    for (const auto& c : cases) {
        const Rect e = c.result.extent();
        // An unbounded extent is recognised by isInfinite instead of being compared edge by edge,
        // because differences between infinite edges mean nothing.
        if (c.extent.isInfinite()) {
            EXPECT_TRUE(e.isInfinite()) << c.what;
            continue;
        }
        EXPECT_NEAR(e.minX(), c.extent.minX(), 1e-9) << c.what;
        EXPECT_NEAR(e.minY(), c.extent.minY(), 1e-9) << c.what;
        EXPECT_NEAR(e.width(), c.extent.width(), 1e-9) << c.what;
        EXPECT_NEAR(e.height(), c.extent.height(), 1e-9) << c.what;
    }
    // A crop that misses the picture gives an empty extent, while an image without content has a
    // null one.
    EXPECT_TRUE(image.imageByCroppingToRect(Rect(100, 100, 5, 5)).extent().isEmpty());
    EXPECT_TRUE(ci::Image().extent().isNull());
}

TEST(CiImage, ClampRepeatsTheNearestEdgePixelEverywhere)
{
    const ci::Image clamped = quadrants().imageByClampingToExtent();
    // Each coordinate is clamped to 0..1 on its own. For example (900, -2) becomes (1, 0), the
    // green pixel, and (0, 40) becomes (0, 1), the blue one.
    expectColor(samplePixel(clamped, -50, -50), 1, 0, 0, 1);
    expectColor(samplePixel(clamped, 900, -2), 0, 1, 0, 1);
    expectColor(samplePixel(clamped, -3, 70), 0, 0, 1, 1);
    expectColor(samplePixel(clamped, 4, 4), 1, 1, 1, 1);
    expectColor(samplePixel(clamped, 0, 40), 0, 0, 1, 1);
}

TEST(CiImage, TransformsMovePixelsInYUpSpace)
{
    const ci::Image image = quadrants();
    const ci::Image moved = image.imageByApplyingTransform(AffineTransform::makeTranslation(10, 20));
    expectColor(samplePixel(moved, 10, 20), 1, 0, 0, 1);
    expectColor(samplePixel(moved, 11, 21), 1, 1, 1, 1);
    // A quarter turn counter-clockwise about the origin: the bottom-right green pixel (1, 0)
    // lands at (0, 1), inside (−2, 0, 2, 2).
    const ci::Image turned = image.imageByApplyingTransform(AffineTransform::makeRotation(M_PI / 2));
    EXPECT_NEAR(turned.extent().minX(), -2, 1e-9);
    // The turn maps (x, y) to (-y, x). The green pixel's square, x 1 to 2 and y 0 to 1, becomes x
    // -1 to 0 and y 1 to 2, which is the pixel with lower-left corner (-1, 1). Red and white
    // follow in the same way. The wider tolerance leaves room for resampling.
    expectColor(samplePixel(turned, -1, 1), 0, 1, 0, 1, 0.01);
    expectColor(samplePixel(turned, -1, 0), 1, 0, 0, 1, 0.01);
    expectColor(samplePixel(turned, -2, 1), 1, 1, 1, 1, 0.01);
    // Doubling a constant picture keeps its colour inside.
    const ci::Image doubled = ci::Image(citest::solidPicture(4, 4, QColor(255, 128, 0)))
                                  .imageByApplyingTransform(AffineTransform::makeScale(2, 2));
    // Sampled well inside the 8 by 8 result, where interpolation cannot mix in the transparent
    // surroundings.
    expectColor(samplePixel(doubled, 3, 3), 1, 128 / 255.0, 0, 1, 0.01);
}

TEST(CiImage, SourceOverCompositing)
{
    const ci::Image top(citest::solidPicture(2, 2, QColor(255, 0, 0, 128)));
    const ci::Image bottom(citest::solidPicture(4, 4, QColor(0, 0, 255)));
    const ci::Image result = top.imageByCompositingOverImage(bottom);
    const double a = 128 / 255.0;
    // With a at about 0.502, red is 1 * a and blue is what shows through, 1 - a or about 0.498.
    // Alpha is a + (1 - a) = 1 because the lower picture is opaque. The point (3, 3) lies beyond
    // the 2 by 2 top picture, so the lower one stays unchanged there.
    expectColor(samplePixel(result, 0, 0), a, 0, 1 - a, 1);
    expectColor(samplePixel(result, 3, 3), 0, 0, 1, 1);
}

namespace {

// A picture that counts how often its pixels are asked for.
class CountingNode : public ci::ImageNode {
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the node and every
    // image built on it.
    explicit CountingNode(std::atomic<int>& count) : ImageNode(Rect(0, 0, 64, 64)), m_count(count) {}
    vips::VImage render(const ci::PixelRect& r, const ci::RenderOptions&) const override
    {
        // Counts calls for a region, not pixels, so the total depends on how the renderer divides
        // its work. That is why the test only asks for zero or more than zero.
        ++m_count;
        return ci::VipsSupport::constant(r, {0.5, 0.25, 0.125, 1});
    }

private:
    // A reference lets the const render method count, and lets the test read the total after
    // handing the node over. Being atomic, it also stays correct if calls arrive on several
    // threads.
    std::atomic<int>& m_count;
};

}  // namespace

TEST(CiImage, BuildingAChainComputesNothingUntilRendered)
{
    // Declared before the images so that it is destroyed after the nodes that refer to it.
    std::atomic<int> renders{0};
    const ci::Image source(std::make_shared<CountingNode>(renders));
    ci::Image current = source;
    // The first step makes the image unbounded and the last cuts it back to 32 by 32, so the steps
    // between work on an endless extent without computing anything.
    const struct {
        const char* name;
        std::function<void(ci::Filter&)> setup;
    } chain[] = {
        {"CIAffineClamp", [](ci::Filter&) {}},
        {"CILanczosScaleTransform", [](ci::Filter& f) { f.setValue(0.5, "inputScale"); }},
        {"CIUnsharpMask", [](ci::Filter&) {}},
        {"CIGaussianBlur", [](ci::Filter& f) { f.setValue(3.0, "inputRadius"); }},
        {"CIDiscBlur", [](ci::Filter&) {}},
        {"CIZoomBlur", [](ci::Filter&) {}},
        {"CIExposureAdjust", [](ci::Filter& f) { f.setValue(1.0, "inputEV"); }},
        {"CIColorControls", [](ci::Filter&) {}},
        {"CICrop", [](ci::Filter& f) { f.setValue(Rect(0, 0, 32, 32), "inputRectangle"); }},
    };
    for (const auto& step : chain) {
        auto filter = ci::Filter::filterWithName(step.name);
        ASSERT_TRUE(filter) << step.name;
        // Defaults go in before setup, otherwise they would overwrite its values: the Gaussian
        // radius would return from 3 to 10. Each output then becomes the next step's input.
        filter->setDefaults();
        step.setup(*filter);
        filter->setValue(current, "inputImage");
        current = filter->outputImage();
        ASSERT_FALSE(current.isNull()) << step.name;
    }
    // Must be checked before the render call below, which is the first thing allowed to reach the
    // source.
    EXPECT_EQ(renders.load(), 0);
    const QImage out = render(current, Rect(0, 0, 32, 32));
    ASSERT_FALSE(out.isNull());
    EXPECT_GT(renders.load(), 0);
}

TEST(CiImage, GreyAndSixteenBitPicturesBecomeRGBA)
{
    QImage grey8(3, 2, QImage::Format_Grayscale8);
    grey8.fill(QColor(100, 100, 100));
    QImage grey16(3, 2, QImage::Format_Grayscale16);
    grey16.fill(QColor(200, 200, 200));
    QImage deep(3, 2, QImage::Format_RGBA64_Premultiplied);
    deep.fill(QColor(10, 20, 30));
    QImage argb(3, 2, QImage::Format_ARGB32_Premultiplied);
    argb.fill(QColor(0, 0, 255));
    // All fills are opaque, so premultiplied and plain colour values are the same and the expected
    // numbers are simply level / 255.
    const struct {
        const char* what;
        QImage picture;
        double r, g, b;
    } cases[] = {
        {"grey 8", grey8, 100 / 255.0, 100 / 255.0, 100 / 255.0},
        {"grey 16", grey16, 200 / 255.0, 200 / 255.0, 200 / 255.0},
        {"RGBA 16", deep, 10 / 255.0, 20 / 255.0, 30 / 255.0},
        {"other formats", argb, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const ci::Image image(c.picture);
        ASSERT_FALSE(image.isNull()) << c.what;
        EXPECT_EQ(image.extent(), Rect(0, 0, 3, 2)) << c.what;
        // Both renderers must read each format alike. The tolerance of 0.003 is less than one
        // 8-bit step, so a neighbouring level already fails.
        for (bool software : {false, true}) {
            const citest::Rgba p = samplePixel(image, 2, 1, software);
            EXPECT_NEAR(p.r, c.r, 0.003) << c.what;
            EXPECT_NEAR(p.g, c.g, 0.003) << c.what;
            EXPECT_NEAR(p.b, c.b, 0.003) << c.what;
            EXPECT_NEAR(p.a, 1, 0.003) << c.what;
        }
    }
    EXPECT_TRUE(ci::Image(QImage()).isNull());
}

TEST(CiImage, ReleasesThePictureWhenTheLastImageGoes)
{
    // QImage shares its pixels between copies and counts the owners, and isDetached is true only
    // when there is a single one. This variable outlives the block below so that it can tell
    // whether anyone else still holds the pixels.
    QImage picture = citest::solidPicture(64, 64, Qt::green);
    {
        const ci::Image image(picture);
        auto blur = ci::Filter::filterWithName("CIGaussianBlur");
        blur->setValue(image, "inputImage");
        blur->setValue(2.0, "inputRadius");
        ASSERT_FALSE(render(blur->outputImage(), Rect(0, 0, 64, 64)).isNull());
        // While the image and filter exist the pixels are shared rather than copied, so the
        // picture is not the sole owner.
        EXPECT_FALSE(picture.isDetached());
    }
    // No cached libvips operation still holds the pixels once the next rendering has started.
    ASSERT_FALSE(render(ci::Image::imageWithColor(ci::Color(1, 1, 1, 1)), Rect(0, 0, 2, 2)).isNull());
    // True again once the image, the filter and the rendering have all let go. A leftover
    // reference anywhere would keep the memory alive and fail here.
    EXPECT_TRUE(picture.isDetached());
}

TEST(CiImage, RendersTheSameChainFromSeveralThreadsAtOnce)
{
    // Engines on worker threads share source pictures and the filter registry.
    const ci::Image source(citest::makePicture(200, 120, [](int x, int y) { return QColor(x, y * 2, (x + y) % 256); }));
    // Each call makes its own filters, so threads share only the source image and whatever the
    // library keeps globally. The clamp gives the blur edge pixels to read beyond the picture.
    auto chain = [&source] {
        auto blur = ci::Filter::filterWithName("CIDiscBlur");
        blur->setDefaults();
        blur->setValue(source.imageByClampingToExtent(), "inputImage");
        auto exposure = ci::Filter::filterWithName("CIExposureAdjust");
        exposure->setValue(blur->outputImage(), "inputImage");
        exposure->setValue(0.5, "inputEV");
        return render(exposure->outputImage(), Rect(0, 0, 200, 120));
    };
    // Computed on one thread before the others start, as the result they have to reproduce.
    const QImage reference = chain();
    ASSERT_FALSE(reference.isNull());
    // Sized in advance so that each thread writes its own element and the vector never reallocates
    // while they run.
    std::vector<QImage> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, &chain, i] { results[i] = chain(); });
    for (auto& t : threads)
        t.join();
    // Read only after every join. The comparison is exact, so even a one-level difference between
    // threads counts as a failure.
    for (const QImage& r : results)
        EXPECT_EQ(r, reference);
}

TEST(CiImage, GreyPicturesKeepTheirLevelsThroughAScale)
{
    // 8 and 16-bit grey, as mask bitmaps are made, scaled like any picture.
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_Grayscale16}) {
        QImage grey(40, 30, format);
        grey.fill(QColor(255, 255, 255));
        const ci::Image scaled = ci::Image(grey).imageByApplyingTransform(AffineTransform::makeScale(0.5, 0.5));
        // The scaled picture is 20 by 15, so this samples its middle, away from edges that could
        // blend with transparency. Checking alpha as well catches a grey source that gains no
        // opaque alpha channel.
        const citest::Rgba p = citest::samplePixel(scaled, 10, 7);
        EXPECT_NEAR(p.r, 1, 0.01) << int(format);
        EXPECT_NEAR(p.a, 1, 0.01) << int(format);
    }
}

TEST(CiImage, BoxBlurIsTheAverageOfItsSquareAcrossTiles)
{
    // Values that change in every direction, so a running sum that slips shows.
    auto value = [](int x, int yUp) { return (x * 7 + yUp * 13) % 256; };
    // The values wrap at 256, for example (10, 10) gives 70 + 130 = 200 while (37, 0) gives 259 -
    // 256 = 3. These sudden drops make a window shifted by one pixel give a different sum.
    const QImage picture = citest::makePicture(300, 200, [&](int x, int yUp) { return QColor(value(x, yUp), 0, 0); });
    const ci::Image blurred = ci::BlurFilters::box(ci::Image(picture), 5);
    const QImage rendered = render(blurred, Rect(0, 0, 300, 200));
    // Points near opposite sides and in the neighbouring columns 127 and 128. All their squares
    // lie fully inside the picture: (200, 5) reaches rows 0 to 10 and (250, 190) rows 185 to 195.
    for (const auto& [x, y] : {std::pair{10, 10}, {127, 64}, {128, 130}, {250, 190}, {200, 5}}) {
        double sum = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const int sx = x + dx, sy = y + dy;
                if (sx >= 0 && sy >= 0 && sx < 300 && sy < 200)
                    sum += value(sx, sy) / 255.0;
            }
        // Radius 5 gives a square of 11 by 11, hence 121 values. The allowance is one and a half
        // 8-bit steps, enough for rounding in the source and the result.
        EXPECT_NEAR(pixelAt(rendered, x, y).r, sum / 121, 1.5 / 255) << x << "," << y;
    }
}
