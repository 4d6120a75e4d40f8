/*
 * Checks the context's graphics state, its conversions between user and device space, and how an
 * image normalises the pixels it is given. The state test saves, changes one value and restores,
 * asking the same question at each step. The conversion test builds up one transform in steps, so
 * its later expectations depend on the earlier calls. The image test wraps images of several
 * formats and reads back format, depth, size and colour space.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "gfx/Context.h"
#include "gfx/Image.h"

using foundation::AffineTransform;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using gfx::ColorSpace;
using gfx::Context;

namespace {

TEST(ContextState, RestoreBringsBackEveryStateValue)
{
    // Each row pairs a change with a test for the default value. The test must hold at first, fail
    // after the change and hold again after the restore; the middle step proves that the change
    // can be seen at all.
    struct Case {
        const char* name;
        std::function<void(Context&)> change;
        std::function<bool(const Context&)> isDefault;
    } cases[] = {
        {"ctm", [](Context& c) { c.translateCTM(3, 4); }, [](const Context& c) { return c.getCTM().isIdentity(); }},
        {"alpha", [](Context& c) { c.setAlpha(0.3); }, [](const Context& c) { return c.alpha() == 1; }},
        {"blend", [](Context& c) { c.setBlendMode(gfx::BlendMode::Luminosity); }, [](const Context& c) { return c.blendMode() == gfx::BlendMode::Normal; }},
        {"line width", [](Context& c) { c.setLineWidth(7); }, [](const Context& c) { return c.lineWidth() == 1; }},
        {"fill colour", [](Context& c) { c.setRGBFillColor(1, 0, 0, 1); }, [](const Context& c) { return c.qFillColor() == QColor(Qt::black); }},
        {"interpolation", [](Context& c) { c.setInterpolationQuality(gfx::InterpolationQuality::None); },
         [](const Context& c) { return c.interpolationQuality() == gfx::InterpolationQuality::Default; }},
        {"antialiasing", [](Context& c) { c.setShouldAntialias(false); }, [](const Context& c) { return c.shouldAntialias(); }},
        {"text matrix", [](Context& c) { c.setTextMatrix(AffineTransform::makeScale(2, 2)); }, [](const Context& c) { return c.textMatrix().isIdentity(); }},
        {"clip", [](Context& c) { c.clipToRect(Rect(1, 1, 2, 2)); }, [](const Context& c) { return c.clipBoundingBox() == Rect(0, 0, 8, 8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = Context::makeBitmap(8, 8, 8, ColorSpace::deviceRGB());
        ASSERT_TRUE(c.isDefault(*ctx));
        ctx->saveGState();
        c.change(*ctx);
        EXPECT_FALSE(c.isDefault(*ctx));
        ctx->restoreGState();
        EXPECT_TRUE(c.isDefault(*ctx));
        // The depth counts the base state, so it is 1 with nothing saved, and a restore too many
        // must not bring it to 0.
        ctx->restoreGState();  // unbalanced: the base state stays
        EXPECT_EQ(ctx->gStateDepth(), 1);
    }
}

TEST(ContextState, ConvertsBetweenUserAndDeviceSpace)
{
    auto ctx = Context::makeBitmap(100, 100, 8, ColorSpace::deviceRGB());
    // The later scale acts on points first: (1, 1) becomes (2, 4), and the translation then moves
    // it to (12, 24). Sizes ignore the translation, so (3, 3) becomes (6, 12).
    ctx->translateCTM(10, 20);
    ctx->scaleCTM(2, 4);
    EXPECT_EQ(ctx->convertPointToDeviceSpace(Point(1, 1)), Point(12, 24));
    EXPECT_EQ(ctx->convertPointToUserSpace(Point(12, 24)), Point(1, 1));
    EXPECT_EQ(ctx->convertSizeToDeviceSpace(Size(3, 3)), Size(6, 12));
    EXPECT_EQ(ctx->convertSizeToUserSpace(Size(6, 12)), Size(3, 3));
    EXPECT_EQ(ctx->convertRectToDeviceSpace(Rect(0, 0, 5, 5)), Rect(10, 20, 10, 20));
    EXPECT_EQ(ctx->convertRectToUserSpace(Rect(10, 20, 10, 20)), Rect(0, 0, 5, 5));
    // concat applies the new transform first, like the platform.
    ctx->concatCTM(AffineTransform::makeTranslation(1, 0));
    // The origin moves to (1, 0), is scaled to (2, 0) and lands on (12, 20). Applying the new
    // translation last would give (11, 20).
    EXPECT_EQ(ctx->convertPointToDeviceSpace(Point(0, 0)), Point(12, 20));
}

TEST(Image, NormalisesPixelFormatsAndKnowsItsDepth)
{
    // Colour ends up as premultiplied RGBA, even from RGB32, which has no alpha of its own.
    // Sixteen-bit input keeps its depth, and grey stays grey in one channel. The depth is counted
    // per component, not per pixel.
    struct Case {
        QImage::Format in;
        QImage::Format out;
        int bpc;
    } cases[] = {
        {QImage::Format_ARGB32, QImage::Format_RGBA8888_Premultiplied, 8},
        {QImage::Format_RGB32, QImage::Format_RGBA8888_Premultiplied, 8},
        {QImage::Format_RGBA64, QImage::Format_RGBA64_Premultiplied, 16},
        {QImage::Format_Grayscale8, QImage::Format_Grayscale8, 8},
        {QImage::Format_Grayscale16, QImage::Format_Grayscale16, 16},
    };
    for (const auto& c : cases) {
        QImage q(3, 2, c.in);
        // A QImage made from a size and format has uninitialised pixels, so it is filled before
        // use.
        q.fill(Qt::gray);
        // The empty braces pass no colour space, which makes the image untagged for the check
        // below.
        const gfx::Image img(q, {});
        EXPECT_EQ(img.qimage().format(), c.out) << c.in;
        EXPECT_EQ(img.bitsPerComponent(), c.bpc);
        EXPECT_EQ(img.width(), 3);
        EXPECT_EQ(img.height(), 2);
        // An untagged image is read in the device space of its model.
        EXPECT_EQ(img.colorSpace(), img.isGray() ? ColorSpace::deviceGray() : ColorSpace::deviceRGB());
    }
    EXPECT_TRUE(gfx::Image().isNull());
    EXPECT_EQ(gfx::Image().bitsPerComponent(), 0);
}

}  // namespace
