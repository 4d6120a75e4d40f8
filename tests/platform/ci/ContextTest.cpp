/*
 * Checks both ways of getting pixels out of a ci::Context: createCGImage, which returns a new
 * bitmap, and drawImage, which paints into an existing gfx context. The tests build small
 * pictures, render them and read single pixels back from the resulting QImage to check depth,
 * colour space and placement. Image coordinates run upwards while QImage rows run downwards, so
 * the expected row numbers are flipped by hand wherever position matters.
 */
#include "CiTestSupport.h"

#include "ci/Filter.h"
#include "gfx/Context.h"

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;

TEST(CiContext, CreatesBitmapsAtEightAndSixteenBits)
{
    const ci::Image image(citest::solidPicture(8, 6, QColor(255, 128, 0)));
    const ci::Context context;
    // Without a format or colour space argument the context gives 8 bits per component in sRGB,
    // which the next checks pin down.
    const gfx::Image eight = context.createCGImage(image, Rect(0, 0, 8, 6));
    ASSERT_FALSE(eight.isNull());
    EXPECT_EQ(eight.bitsPerComponent(), 8);
    EXPECT_EQ(eight.width(), 8);
    EXPECT_EQ(eight.height(), 6);
    EXPECT_TRUE(eight.colorSpace().isEquivalentTo(gfx::ColorSpace::sRGB()));
    EXPECT_EQ(eight.qimage().pixelColor(3, 3), QColor(255, 128, 0));

    // The region covers x and y from -2 to 1, so only its top-right quarter meets the picture.
    // Output column 3, row 0 is image point (1, 1), inside the picture, while column 0, row 3 is
    // (-2, -2), outside it.
    const gfx::Image sixteen = context.createCGImage(image, Rect(-2, -2, 4, 4), ci::Context::Format::RGBA16,
                                                     gfx::ColorSpace::sRGB());
    ASSERT_FALSE(sixteen.isNull());
    EXPECT_EQ(sixteen.bitsPerComponent(), 16);
    // The region's bottom-left quarter lies outside the picture and stays transparent.
    EXPECT_EQ(sixteen.qimage().pixelColor(0, 3).alpha(), 0);
    EXPECT_EQ(sixteen.qimage().pixelColor(3, 0), QColor(255, 128, 0));
}

TEST(CiContext, RefusesWhatCannotBeRendered)
{
    const ci::Context context;
    EXPECT_TRUE(context.createCGImage(ci::Image(), Rect(0, 0, 4, 4)).isNull());
    const ci::Image endless = ci::Image::imageWithColor(ci::Color(1, 0, 0, 1));
    // An unbounded image is fine as a source, but the requested region sets the bitmap size and so
    // must be finite and not empty. The last case shows that a finite region may lie far from the
    // origin.
    EXPECT_TRUE(context.createCGImage(endless, Rect::infinite()).isNull());
    EXPECT_TRUE(context.createCGImage(endless, Rect(0, 0, 0, 5)).isNull());
    EXPECT_FALSE(context.createCGImage(endless, Rect(1e6, -1e6, 3, 3)).isNull());
}

TEST(CiContext, SoftwareRendererKeepsFullPrecision)
{
    // A blurred 8-bit edge: in full precision the 16-bit result has values between 8-bit steps.
    const ci::Image edge = ci::Image(citest::makePicture(32, 2, [](int x, int) { return x < 16 ? QColor(0, 0, 0) : QColor(255, 255, 255); }))
                               .imageByClampingToExtent();
    // setDefaults is not called here, so both inputs have to be set by hand.
    auto blur = ci::Filter::filterWithName("CIGaussianBlur");
    blur->setValue(edge, "inputImage");
    blur->setValue(3.0, "inputRadius");
    // Counts the pixels of the bottom-most stored-first row whose red value is not an exact 8-bit
    // level. Widening 8 bits to 16 multiplies by 257 (65535 / 255), so level 128 becomes 32896
    // with remainder 0, and any other remainder means precision beyond 8 bits. Each pixel takes
    // four 16-bit values, hence the step of 4.
    auto offEightBitSteps = [&](bool software) {
        const QImage out = citest::render(blur->outputImage(), Rect(0, 0, 32, 2), software);
        int count = 0;
        for (int x = 0; x < 32; ++x) {
            const auto* row = reinterpret_cast<const quint16*>(out.constScanLine(0));
            count += row[x * 4] % 257 != 0;
        }
        return count;
    };
    EXPECT_GT(offEightBitSteps(true), 4);
    // The default renderer works in 8-bit steps, so widening its result leaves no remainders at
    // all.
    EXPECT_EQ(offEightBitSteps(false), 0);
}

TEST(CiContext, OutputColourSpaceConvertsTheValues)
{
    const ci::Image green(citest::solidPicture(2, 2, QColor(0, 255, 0)));
    ci::Context::Options options;
    options.outputColorSpace = gfx::ColorSpace::adobeRGB1998();
    const ci::Context context(options);
    const gfx::Image out = context.createCGImage(green, Rect(0, 0, 2, 2));
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.colorSpace(), gfx::ColorSpace::adobeRGB1998());
    const QColor c = out.qimage().pixelColor(0, 0);
    // sRGB green lies inside Adobe RGB's wider gamut: there it mixes in red and blue (about 144, 255, 60).
    EXPECT_GT(c.green(), 250);
    // These lower bounds fail if the pixels are merely tagged with the new space: unconverted
    // green would still read 0, 255, 0.
    EXPECT_GT(c.red(), 100);
    EXPECT_GT(c.blue(), 30);
}

TEST(CiContext, DrawsIntoADrawingContextAtAPoint)
{
    auto target = gfx::Context::makeBitmap(20, 10, 8, gfx::ColorSpace::sRGB());
    ASSERT_TRUE(target);
    // Start from full transparency so that the alpha checks below can tell painted pixels from
    // untouched ones.
    target->bitmap().fill(Qt::transparent);
    auto context = ci::Context::contextWithGfxContext(*target, {});
    const ci::Image blue(citest::solidPicture(4, 3, Qt::blue));
    // The 4 by 3 picture placed at (5, 2) fills columns 5 to 8. In a bitmap 10 rows high, y
    // becomes row 9 - y, so column 9 and row 8 are the first ones outside it.
    ASSERT_TRUE(context->drawImage(blue, Point(5, 2), Rect(0, 0, 4, 3)));
    const QImage& bitmap = target->bitmap();
    // y up: rows 2..4 from the bottom are rows 5..7 from the top.
    EXPECT_EQ(bitmap.pixelColor(5, 7), QColor(Qt::blue));
    EXPECT_EQ(bitmap.pixelColor(8, 5), QColor(Qt::blue));
    EXPECT_EQ(bitmap.pixelColor(9, 5).alpha(), 0);
    EXPECT_EQ(bitmap.pixelColor(5, 8).alpha(), 0);
    // And the bitmap context's contents come back as an image.
    const ci::Image back = ci::Image::imageWithContext(*target);
    EXPECT_EQ(back.extent(), Rect(0, 0, 20, 10));
    EXPECT_NEAR(citest::samplePixel(back, 6, 3).b, 1, 0.003);
    // A context made without a gfx context has nothing to draw into, and drawImage reports that by
    // returning false.
    EXPECT_FALSE(ci::Context().drawImage(blue, Point(0, 0), Rect(0, 0, 4, 3)));
}

TEST(CiContext, SourcesInAnotherSpaceAreMatchedToTheWorkingSpace)
{
    // Adobe RGB pure green is more saturated than sRGB can show; in sRGB it needs red below 0,
    // so on the 8-bit output it clips while blue and red stay near 0.
    const gfx::Image adobeGreen(citest::solidPicture(2, 2, QColor(0, 255, 0)), gfx::ColorSpace::adobeRGB1998());
    // Built from a gfx::Image, the source brings its own colour space along, which is what
    // triggers the conversion.
    const ci::Image image(adobeGreen);
    const gfx::Image inSRGB = ci::Context().createCGImage(image, Rect(0, 0, 2, 2));
    ASSERT_FALSE(inSRGB.isNull());
    EXPECT_TRUE(inSRGB.colorSpace().isEquivalentTo(gfx::ColorSpace::sRGB()));
    EXPECT_EQ(inSRGB.qimage().pixelColor(0, 0).green(), 255);
    // Rendered back into Adobe RGB it is the same green again.
    ci::Context::Options options;
    options.outputColorSpace = gfx::ColorSpace::adobeRGB1998();
    options.useSoftwareRenderer = true;
    const gfx::Image round = ci::Context(options).createCGImage(image, Rect(0, 0, 2, 2));
    const QColor c = round.qimage().pixelColor(1, 1);
    // The tolerance of 2 levels allows for rounding on the way through the working space and back.
    EXPECT_NEAR(c.green(), 255, 2);
    EXPECT_NEAR(c.red(), 0, 2);
}

TEST(CiContext, DrawsIntoSixteenBitAndGreyContexts)
{
    const ci::Image grey(citest::solidPicture(4, 4, QColor(128, 128, 128)));
    const struct {
        const char* what;
        int bits;
        gfx::ColorSpace space;
    } cases[] = {
        {"16-bit RGB", 16, gfx::ColorSpace::sRGB()},
        {"8-bit grey", 8, gfx::ColorSpace::deviceGray()},
        {"16-bit grey", 16, gfx::ColorSpace::deviceGray()},
    };
    for (const auto& c : cases) {
        auto target = gfx::Context::makeBitmap(6, 6, c.bits, c.space);
        ASSERT_TRUE(target) << c.what;
        auto context = ci::Context::contextWithGfxContext(*target, {});
        ASSERT_TRUE(context->drawImage(grey, Point(1, 1), Rect(0, 0, 4, 4))) << c.what;
        // The picture covers columns and rows 1 to 4 of the 6 by 6 target, so (2, 2) is painted
        // and (0, 0) is not. QColor reports a grey pixel with equal red, green and blue, so the
        // same checks serve the RGB and grey targets.
        const QColor inside = target->bitmap().pixelColor(2, 2);
        EXPECT_NEAR(inside.red(), 128, 1) << c.what;
        EXPECT_NEAR(inside.green(), 128, 1) << c.what;
        const QColor outside = target->bitmap().pixelColor(0, 0);
        // The bitmap is not filled beforehand, so this only asks that the corner did not receive
        // the picture's grey.
        EXPECT_NE(outside.red(), 128) << c.what;
    }
}
