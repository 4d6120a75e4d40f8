/*
 * Checks bitmap contexts: which sizes, depths and colour spaces can be made, how memory is laid
 * out, and where and with what precision fills land. A test makes a context with
 * Context::makeBitmap, sets state such as the transform or fill colour, draws, and then reads
 * pixels back. User space has y going up while QImage rows go down, so tests that read the QImage
 * directly count rows from the top, and the pixel helper is given user-space y.
 */
#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "gfx/Context.h"

using foundation::Rect;
using gfx::ColorSpace;
using gfx::Context;
using gfxtest::pixel;

namespace {

TEST(ContextBitmap, MakesTheFourPixelLayouts)
{
    // Depth and colour model together choose the layout: RGB contexts get a premultiplied alpha
    // channel, grey contexts have none.
    struct Case {
        ColorSpace space;
        int bpc;
        QImage::Format format;
        int bytesPerPixel;
        bool alpha;
    } cases[] = {
        {ColorSpace::deviceRGB(), 8, QImage::Format_RGBA8888_Premultiplied, 4, true},
        {ColorSpace::sRGB(), 16, QImage::Format_RGBA64_Premultiplied, 8, true},
        {ColorSpace::deviceGray(), 8, QImage::Format_Grayscale8, 1, false},
        {ColorSpace::genericGray(), 16, QImage::Format_Grayscale16, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpc);
        auto ctx = Context::makeBitmap(100, 50, c.bpc, c.space);
        ASSERT_TRUE(ctx);
        EXPECT_EQ(ctx->width(), 100);
        EXPECT_EQ(ctx->height(), 50);
        EXPECT_EQ(ctx->bitmap().format(), c.format);
        // Rows are expected without padding, for example 100 * 4 = 400 bytes for 8-bit RGB. QImage
        // aligns rows to 4 bytes, so a width not divisible by 4 could add padding in the 8-bit
        // grey case.
        EXPECT_EQ(ctx->bytesPerRow(), size_t(100 * c.bytesPerPixel));
        EXPECT_EQ(ctx->hasAlpha(), c.alpha);
        const gfx::Image img = ctx->makeImage();
        EXPECT_EQ(img.colorSpace(), c.space);
        EXPECT_EQ(img.bitsPerComponent(), c.bpc);
        EXPECT_EQ(img.width(), 100);
    }
}

TEST(ContextBitmap, RefusesImpossibleBitmaps)
{
    // Each call has a single bad argument: zero width, negative height, an unsupported depth, then
    // a null colour space. Refusal is an empty pointer, which callers must check before use.
    EXPECT_FALSE(Context::makeBitmap(0, 10, 8, ColorSpace::sRGB()));
    EXPECT_FALSE(Context::makeBitmap(10, -1, 8, ColorSpace::sRGB()));
    EXPECT_FALSE(Context::makeBitmap(10, 10, 12, ColorSpace::sRGB()));
    EXPECT_FALSE(Context::makeBitmap(10, 10, 8, ColorSpace()));
}

TEST(ContextBitmap, UserSpaceIsYUpFromTheBottomLeft)
{
    auto ctx = Context::makeBitmap(10, 10, 8, ColorSpace::deviceRGB());
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(0, 0, 3, 2));  // bottom-left corner
    const QImage& img = ctx->bitmap();
    // User row y is QImage row 9 - y, so the rectangle's rows 0 and 1 are image rows 9 and 8.
    EXPECT_EQ(img.pixelColor(0, 9), QColor(255, 0, 0));  // bottom row of the QImage
    EXPECT_EQ(img.pixelColor(2, 8), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);          // top row untouched
    // The rectangle spans x from 0 to 3, which covers pixels 0, 1 and 2; pixel 3 begins at its
    // edge and stays empty.
    EXPECT_EQ(img.pixelColor(3, 9).alpha(), 0);
    EXPECT_EQ(img.pixelColor(0, 7).alpha(), 0);
}

TEST(ContextBitmap, TransformsPlaceShapesWhereThePlatformDoes)
{
    // Later transform calls act first on the coordinates. Scaling sends Rect(1, 1, 1, 1) to x 2 to
    // 4, y 3 to 6. The turn maps (x, y) to (10 - y, x), so Rect(0, 0, 4, 2) covers x 8 to 10, y 0
    // to 4. The flip puts y 0 to 2 at 18 to 20.
    struct Case {
        const char* name;
        std::function<void(Context&)> setup;
        Rect rect;
        int x, y;  // a pixel (y up) that must be filled
        int ex, ey;  // one that must stay empty
    } cases[] = {
        {"translate", [](Context& c) { c.translateCTM(5, 6); }, Rect(0, 0, 2, 2), 5, 6, 4, 6},
        {"scale", [](Context& c) { c.scaleCTM(2, 3); }, Rect(1, 1, 1, 1), 3, 5, 1, 1},
        {"rotate a quarter turn", [](Context& c) { c.translateCTM(10, 0); c.rotateCTM(M_PI / 2); }, Rect(0, 0, 4, 2), 8, 3, 1, 1},
        {"flip to y down", [](Context& c) { c.translateCTM(0, 20); c.scaleCTM(1, -1); }, Rect(0, 0, 2, 2), 0, 19, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = Context::makeBitmap(20, 20, 8, ColorSpace::deviceRGB());
        c.setup(*ctx);
        ctx->setGrayFillColor(0, 1);
        ctx->fillRect(c.rect);
        EXPECT_EQ(pixel(*ctx, c.x, c.y)[3], 1.0);
        EXPECT_EQ(pixel(*ctx, c.ex, c.ey)[3], 0.0);
    }
}

TEST(ContextBitmap, SixteenBitFillKeepsTheSmallestStep)
{
    // The lowest step, a middle value and the step below full scale would be lost if the colour
    // passed through 8 bits on its way to the bitmap.
    for (double v : {1.0 / 65535.0, 32768.0 / 65535.0, 65534.0 / 65535.0}) {
        auto ctx = Context::makeBitmap(4, 4, 16, ColorSpace::sRGB());
        ctx->setFillColor(gfx::Color(ColorSpace::sRGB(), {v, 0, 1 - v, 1}));
        ctx->fillRect(Rect(0, 0, 4, 4));
        // A pixel is four 16-bit channels, so adding 4 moves to the second pixel of row 1. Index 0
        // is red, 2 is blue and 3 is alpha.
        const quint16* p = reinterpret_cast<const quint16*>(ctx->bitmap().constScanLine(1)) + 4;
        EXPECT_EQ(p[0], quint16(std::lround(v * 65535)));
        EXPECT_EQ(p[2], quint16(65535 - std::lround(v * 65535)));
        EXPECT_EQ(p[3], 65535);
    }
    auto grey = Context::makeBitmap(2, 2, 16, ColorSpace::deviceGray());
    grey->setGrayFillColor(1.0 / 65535.0, 1);
    grey->fillRect(Rect(0, 0, 2, 2));
    // Grey has a single channel per pixel, so the first value of the row is the whole pixel.
    EXPECT_EQ(reinterpret_cast<const quint16*>(grey->bitmap().constScanLine(0))[0], 1);
}

TEST(ContextBitmap, ClearRectGivesTransparentOrBlack)
{
    for (auto space : {ColorSpace::deviceRGB(), ColorSpace::deviceGray()}) {
        auto ctx = Context::makeBitmap(6, 6, 8, space);
        ctx->setGrayFillColor(1, 1);
        ctx->fillRect(Rect(0, 0, 6, 6));
        // Alpha and shadow are set so that the clear has something to ignore; honouring the alpha
        // would leave the square half filled.
        ctx->setAlpha(0.5);
        ctx->setShadow({2, -2}, 0);
        ctx->clearRect(Rect(1, 1, 2, 2));
        const auto cleared = pixel(*ctx, 1, 1);
        // A grey bitmap has no alpha to clear, so a cleared pixel there shows as black.
        if (space.model() == ColorSpace::Model::Gray)
            EXPECT_EQ(cleared[0], 0.0);
        else
            EXPECT_EQ(cleared[3], 0.0);
        EXPECT_EQ(pixel(*ctx, 4, 4)[0], 1.0);
        // A shadow offset by (2, -2) would move the cleared square to x 3 to 5, y -1 to 1 and
        // darken this pixel.
        EXPECT_EQ(pixel(*ctx, 3, 0)[0], 1.0);  // no shadow of the clear
    }
}

TEST(ContextBitmap, ImagesAreSnapshots)
{
    auto ctx = Context::makeBitmap(4, 4, 8, ColorSpace::deviceRGB());
    ctx->setGrayFillColor(0, 1);
    ctx->fillRect(Rect(0, 0, 4, 4));
    // The image is taken while the bitmap is black; the white fill afterwards must reach a new
    // image but not this one.
    const gfx::Image before = ctx->makeImage();
    ctx->setGrayFillColor(1, 1);
    ctx->fillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(before.qimage().pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(ctx->makeImage().qimage().pixelColor(0, 0), QColor(255, 255, 255));
}

TEST(ContextBitmap, FillColoursAreConvertedIntoTheContextSpace)
{
    auto ctx = Context::makeBitmap(2, 2, 16, ColorSpace::adobeRGB1998());
    ctx->setFillColor(gfx::Color::rgb(0, 1, 0));
    ctx->fillRect(Rect(0, 0, 2, 2));
    // Uses the library's own conversion, so this shows that the context agrees with
    // Color::convertedTo to one 16-bit step. sRGB green is about (0.565, 1, 0.234) in Adobe RGB,
    // so storing (0, 1, 0) unconverted would fail.
    const auto expected = gfx::Color::rgb(0, 1, 0).convertedTo(ColorSpace::adobeRGB1998()).components();
    const auto p = pixel(*ctx, 0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[size_t(i)], expected[size_t(i)], 1.0 / 65535);
}

}  // namespace
