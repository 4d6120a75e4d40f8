/*
 * Checks what a context does beyond plain fills: shadows, transparency layers, mask clips, images,
 * gradients, reusable drawing layers and drawing through a QPainter. Most tests start from
 * makeContext, set graphics state, draw simple shapes and compare a few pixels with values worked
 * out by hand. State has to be set before the drawing call it should affect, and a layer takes the
 * alpha, shadow and blend mode in force when it begins and applies them once when it ends. Pixels
 * read through alphaAt and pixel use y-up coordinates, and colours come back multiplied by alpha.
 * Probes sit away from edges unless the edge itself is being measured.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "GfxTestSupport.h"
#include "gfx/Context.h"
#include "gfx/DrawingLayer.h"
#include "gfx/Gradient.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using gfx::Color;
using gfx::ColorSpace;
using gfx::Context;
using gfxtest::alphaAt;
using gfxtest::pixel;

namespace {

// Returns an empty device RGB bitmap with an opaque black fill colour, which the tests rely on
// when they fill without choosing one. The size and depth must be ones makeBitmap accepts, because
// the result is used straight away.
std::unique_ptr<Context> makeContext(int w = 40, int h = 40, int bpc = 8)
{
    auto c = Context::makeBitmap(w, h, bpc, ColorSpace::deviceRGB());
    c->setGrayFillColor(0, 1);
    return c;
}

TEST(ContextShadow, OffsetIsInDeviceSpaceWhateverTheTransform)
{
    // The three rectangles reach the same device square. The turn maps (x, y) to (20 - y, x), so x
    // 10 to 15, y 5 to 10 becomes x 10 to 15, y 10 to 15. The last case halves x and maps y to 40
    // - y, so 25 to 30 becomes 10 to 15.
    struct Case {
        const char* name;
        std::function<void(Context&)> transform;
        Rect rect;  // lands on device (10, 10, 5, 5) under the transform
    } cases[] = {
        {"identity", [](Context&) {}, Rect(10, 10, 5, 5)},
        {"rotated a quarter turn", [](Context& c) { c.translateCTM(20, 0); c.rotateCTM(M_PI / 2); }, Rect(10, 5, 5, 5)},
        {"scaled and flipped", [](Context& c) { c.translateCTM(0, 40); c.scaleCTM(0.5, -1); }, Rect(20, 25, 10, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = makeContext();
        c.transform(*ctx);
        ctx->setShadow(Size(8, -6), 0);  // right and down in device space
        ctx->fillRect(c.rect);
        EXPECT_EQ(alphaAt(*ctx, 12, 12), 1.0);
        // The shadow: black at one third, offset by (8, -6).
        const auto s = pixel(*ctx, 21, 5);
        // setShadow without a colour gives black at one third alpha. The shadow covers x 18 to 23
        // and y 4 to 9, so (21, 5) is inside it and clear of the shape.
        EXPECT_NEAR(s[3], 1.0 / 3.0, 0.01);
        EXPECT_EQ(s[0], 0.0);
        EXPECT_EQ(alphaAt(*ctx, 21, 10), 0.0);  // above the shadow
        EXPECT_EQ(alphaAt(*ctx, 12, 5), 0.0);   // left of the shadow
    }
}

TEST(ContextShadow, BlurSoftensTheEdgeAndStaysNearTheShape)
{
    auto ctx = makeContext(60, 60);
    ctx->setShadowWithColor(Size(0, 0), 6, Color(ColorSpace::deviceRGB(), {1, 0, 0, 1}));
    ctx->setGrayFillColor(0, 0.0);  // an invisible shape still casts no shadow
    ctx->fillRect(Rect(0, 0, 5, 5));
    // The probe lies just beyond the invisible square's corner, where a blurred shadow with no
    // offset would spill out.
    EXPECT_EQ(alphaAt(*ctx, 6, 6), 0.0);
    ctx->setGrayFillColor(0, 1);
    ctx->fillRect(Rect(20, 20, 20, 20));
    const double inside = alphaAt(*ctx, 30, 30);
    // The square starts at x = 20, so pixel 19 is the first one outside it and pixel 16 lies three
    // further out. The shadow should fade between them without reaching zero.
    const double atEdge = pixel(*ctx, 19, 30)[3];
    const double further = pixel(*ctx, 16, 30)[3];
    EXPECT_EQ(inside, 1.0);
    EXPECT_GT(atEdge, further);
    EXPECT_GT(further, 0.0);
    // The shape is black, so any red here can come from the shadow alone.
    EXPECT_GT(pixel(*ctx, 19, 30)[0], 0.0);  // red shadow
    EXPECT_EQ(alphaAt(*ctx, 5, 30), 0.0);    // beyond the blur's reach
}

TEST(ContextShadow, FractionalOffsetsMoveTheShadowBySubPixels)
{
    auto ctx = makeContext(20, 20);
    ctx->setShadow(Size(10.5, -0.5), 0);
    ctx->fillRect(Rect(0, 10, 4, 4));
    // The shadow covers x 10.5…14.5 and y 9.5…13.5: half pixels at its edges.
    EXPECT_NEAR(alphaAt(*ctx, 10, 11), 0.5 / 3, 0.01);
    // Pixel 12 lies wholly within the shadow horizontally, and so does row 11 vertically, so it
    // shows the full third.
    EXPECT_NEAR(alphaAt(*ctx, 12, 11), 1.0 / 3, 0.01);
    EXPECT_NEAR(alphaAt(*ctx, 14, 11), 0.5 / 3, 0.01);
    EXPECT_NEAR(alphaAt(*ctx, 12, 9), 0.5 / 3, 0.01);
    EXPECT_NEAR(alphaAt(*ctx, 12, 13), 0.5 / 3, 0.01);
    // The corner pixel is half covered in both directions, giving 0.5 * 0.5 / 3, about 0.083.
    EXPECT_NEAR(alphaAt(*ctx, 10, 9), 0.25 / 3, 0.01);
}

TEST(ContextShadow, AppliesToImagesAndStrokes)
{
    QImage pic(2, 2, QImage::Format_RGBA8888_Premultiplied);
    pic.fill(Qt::white);
    auto ctx = makeContext();
    ctx->setShadow(Size(10, 0), 0);
    ctx->drawImage(Rect(0, 0, 4, 4), gfx::Image(pic, ColorSpace::sRGB()));
    // The picture is white, yet its shadow is the same black at a third: a shadow takes its shape
    // from alpha, not from colour.
    EXPECT_NEAR(alphaAt(*ctx, 12, 2), 1.0 / 3.0, 0.01);
    // A width of 2 centred on y = 30 covers y 29 to 31 exactly, so the probed pixel is fully
    // covered and its shadow is not weakened by antialiasing.
    ctx->setLineWidth(2);
    ctx->setGrayStrokeColor(0, 1);
    ctx->moveToPoint(0, 30);
    ctx->addLineToPoint(5, 30);
    ctx->strokePath();
    EXPECT_NEAR(alphaAt(*ctx, 12, 30), 1.0 / 3.0, 0.01);
}

TEST(ContextLayer, OneShadowAndOneAlphaForTheWholeLayer)
{
    // In a layer the shapes merge first and are then given one alpha and one shadow: 0.5 / 3 and
    // 0.5. Without it they build up one over the other, to about 0.306 for the shadow and 1 - 0.5
    // * 0.5 = 0.75 for the shape.
    struct Case {
        bool inLayer;
        double overlapShadow;  // alpha where the two shapes' shadows overlap
        double overlapShape;   // alpha where the two shapes overlap (alpha 0.5 set outside)
    } cases[] = {
        {true, 0.5 / 3.0, 0.5},
        {false, 1 - (1 - 0.5 / 3.0) * (1 - 0.5 / 3.0), 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inLayer);
        auto ctx = makeContext(60, 30);
        // An offset of 30 keeps the shadows clear of the shapes, which end at x = 15. The shapes
        // overlap at 5 to 10, so the shadows overlap at 35 to 40.
        ctx->setShadow(Size(30, 0), 0);
        ctx->setAlpha(0.5);
        if (c.inLayer)
            ctx->beginTransparencyLayer();
        ctx->fillRect(Rect(0, 0, 10, 10));
        ctx->fillRect(Rect(5, 5, 10, 10));
        if (c.inLayer) {
            EXPECT_EQ(ctx->alpha(), 1.0);  // reset inside the layer
            ctx->endTransparencyLayer();
            EXPECT_EQ(ctx->alpha(), 0.5);
        }
        EXPECT_NEAR(alphaAt(*ctx, 37, 7), c.overlapShadow, 0.01);
        EXPECT_NEAR(alphaAt(*ctx, 7, 7), c.overlapShape, 0.01);
        EXPECT_NEAR(alphaAt(*ctx, 2, 2), 0.5, 0.01);
    }
}

TEST(ContextLayer, LayerUsesTheBlendModeAndStaysInsideTheClip)
{
    auto ctx = makeContext(20, 10);
    ctx->setRGBFillColor(1, 1, 1, 1);
    ctx->fillRect(Rect(0, 0, 20, 10));
    ctx->clipToRect(Rect(0, 0, 10, 10));
    // The blend mode must be set before the layer begins, since it governs how the finished layer
    // meets the bitmap. Inside, the mode starts again at Normal.
    ctx->setBlendMode(gfx::BlendMode::Multiply);
    ctx->beginTransparencyLayer();
    EXPECT_EQ(ctx->blendMode(), gfx::BlendMode::Normal);
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(0, 0, 20, 10));
    ctx->endTransparencyLayer();
    const auto inside = pixel(*ctx, 5, 5);
    EXPECT_EQ(inside[0], 1.0);
    // Red multiplied by the white backdrop gives (1, 0, 0), so green drops to 0.
    EXPECT_EQ(inside[1], 0.0);
    EXPECT_EQ(pixel(*ctx, 15, 5)[1], 1.0);  // outside the clip: still white
}

TEST(ContextLayer, LayerInARectKeepsOnlyThatRect)
{
    auto ctx = makeContext(20, 20);
    // The layer's content is kept to y 10 to 20, and the offset moves its shadow to y 5 to 15. The
    // part from 5 to 10 shows that the rectangle limits the content but not the shadow.
    ctx->setShadow(Size(0, -5), 0);
    ctx->beginTransparencyLayerInRect(Rect(0, 10, 20, 10));
    ctx->fillRect(Rect(0, 0, 20, 20));
    ctx->endTransparencyLayer();
    EXPECT_EQ(alphaAt(*ctx, 5, 15), 1.0);
    EXPECT_EQ(alphaAt(*ctx, 5, 2), 0.0);                 // outside the layer's rectangle
    EXPECT_NEAR(alphaAt(*ctx, 5, 7), 1.0 / 3.0, 0.01);  // the layer's shadow, below it
}

TEST(ContextLayer, NestedLayersAndUnbalancedRestoreKeepTheStack)
{
    auto ctx = makeContext(10, 10);
    // The depth is recorded before any layer, so the stray restore and the surplus end can be
    // shown to leave the stack where it started.
    const int depth = ctx->gStateDepth();
    ctx->beginTransparencyLayer();
    ctx->restoreGState();  // cannot pop the layer's own state
    ctx->beginTransparencyLayer();
    ctx->fillRect(Rect(0, 0, 5, 5));
    ctx->endTransparencyLayer();
    ctx->endTransparencyLayer();
    ctx->endTransparencyLayer();  // one too many: ignored
    EXPECT_EQ(ctx->gStateDepth(), depth);
    // The fill made in the inner layer must still come through both layers to the bitmap despite
    // the unbalanced calls.
    EXPECT_EQ(alphaAt(*ctx, 2, 2), 1.0);
}

TEST(ContextMask, GreyMaskShowsWhiteAndHidesBlackUntilRestored)
{
    // A 2 x 2 mask: top row white / 50% grey, bottom row black / white.
    for (int bpc : {8, 16}) {
        SCOPED_TRACE(bpc);
        QImage mask(2, 2, QImage::Format_Grayscale8);
        mask.setPixel(0, 0, qRgb(255, 255, 255));
        mask.setPixel(1, 0, qRgb(128, 128, 128));
        mask.setPixel(0, 1, qRgb(0, 0, 0));
        mask.setPixel(1, 1, qRgb(255, 255, 255));
        auto ctx = makeContext(30, 20, bpc);
        // The four mask pixels are stretched to squares of 10 by 10. Without interpolation their
        // edges stay hard, so probes at the centres read pure mask values.
        ctx->setInterpolationQuality(gfx::InterpolationQuality::None);
        // The saved state is the way to drop the mask again, since clipping can only narrow the
        // current clip.
        ctx->saveGState();
        ctx->clipToMask(Rect(0, 0, 20, 20), gfx::Image(mask, ColorSpace::deviceGray()));
        ctx->fillRect(Rect(0, 0, 30, 20));
        EXPECT_EQ(alphaAt(*ctx, 5, 15), 1.0);            // top-left: white
        // A mask level of 128 lets through 128 / 255, about 0.502.
        EXPECT_NEAR(alphaAt(*ctx, 15, 15), 0.5, 0.01);   // top-right: grey
        EXPECT_EQ(alphaAt(*ctx, 5, 5), 0.0);             // bottom-left: black
        EXPECT_EQ(alphaAt(*ctx, 15, 5), 1.0);            // bottom-right: white
        EXPECT_EQ(alphaAt(*ctx, 25, 5), 0.0);            // outside the mask's rectangle
        ctx->restoreGState();
        // Pixel (5, 5) was hidden by black a moment ago, so full alpha now shows that the restore
        // removed the mask.
        ctx->fillRect(Rect(0, 0, 30, 20));
        EXPECT_EQ(alphaAt(*ctx, 5, 5), 1.0);
    }
}

TEST(ContextMask, MasksIntersectAndWorkWithShadows)
{
    QImage half(2, 1, QImage::Format_Grayscale8);
    half.setPixel(0, 0, qRgb(255, 255, 255));
    half.setPixel(1, 0, qRgb(0, 0, 0));
    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(128);
    auto ctx = makeContext(20, 10);
    ctx->setInterpolationQuality(gfx::InterpolationQuality::None);
    // The white half of this mask covers x 0 to 10, which holds both the shape at 0 to 2 and its
    // shadow at 4 to 6. The second mask then halves what passes.
    ctx->clipToMask(Rect(0, 0, 20, 10), gfx::Image(half, ColorSpace::deviceGray()));
    ctx->clipToMask(Rect(0, 0, 20, 10), gfx::Image(grey, ColorSpace::deviceGray()));
    ctx->setShadow(Size(4, 0), 0);
    ctx->fillRect(Rect(0, 0, 2, 10));
    EXPECT_NEAR(alphaAt(*ctx, 1, 5), 0.5, 0.01);
    // The third of the shadow is multiplied by the mask's 128 / 255, about 0.167; an unmasked
    // shadow would read 0.333.
    EXPECT_NEAR(alphaAt(*ctx, 5, 5), 0.5 / 3, 0.01);  // the shadow is masked too
    // Pixel 3 is in the gap between the shape and its shadow, so nothing is drawn there.
    EXPECT_EQ(alphaAt(*ctx, 3, 5), 0.0);
}

TEST(ContextMask, ATallMaskIsAppliedToEveryRow)
{
    // Tall enough that the masked piece is copied and scaled in several bands at once: each row's
    // coverage must land on that row, at both depths, for a fill that starts inside the mask.
    for (int bpc : {8, 16}) {
        SCOPED_TRACE(bpc);
        const int w = 40, h = 400;
        QImage mask(w, h, QImage::Format_Grayscale8);
        // Levels change by 7 from row to row and by 3 from column to column, modulo 256, so
        // coverage that slips by a row or a column misses the tolerance of one level.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask.scanLine(y)[x] = uchar((y * 7 + x * 3) % 256);
        // The bitmap is 10 columns wider than the mask and the fill runs past the mask's right
        // edge, so columns 40 to 49 show whether anything leaks outside it.
        auto ctx = makeContext(w + 10, h, bpc);
        ctx->setInterpolationQuality(gfx::InterpolationQuality::None);
        ctx->clipToMask(Rect(0, 0, w, h), gfx::Image(mask, ColorSpace::deviceGray()));
        ctx->fillRect(Rect(3, 0, w + 7, h));
        // The rows include both ends of the mask and neighbours around 64 and 128, so a slip where
        // two bands meet is more likely to be seen.
        for (int y : {0, 1, 63, 64, 65, 127, 128, 199, 250, 333, 399}) {
            // Column 2 is before the fill, 3 is its first column, 39 is the mask's last and 45
            // lies beyond the mask. At y = 0, x = 3 the mask row is 399, with level (2793 + 9) %
            // 256 = 242, so alpha is about 0.949.
            for (int x : {2, 3, 4, 20, 39, 45}) {
                // y up in user space: user row y is mask (image) row h - 1 - y.
                const double expected = x < 3 || x >= w ? 0.0 : mask.scanLine(h - 1 - y)[x] / 255.0;
                EXPECT_NEAR(alphaAt(*ctx, x, y), expected, 1.0 / 255) << x << "," << y;
            }
        }
    }
}

TEST(ContextMask, LayersInsideAMaskAreMaskedOnce)
{
    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(128);
    auto ctx = makeContext(10, 10);
    ctx->clipToMask(Rect(0, 0, 10, 5), gfx::Image(grey, ColorSpace::deviceGray()));
    ctx->beginTransparencyLayer();
    ctx->fillRect(Rect(0, 0, 10, 10));
    ctx->endTransparencyLayer();
    // Applying the mask both to the fill inside the layer and to the layer as a whole would give
    // about 0.25 instead of 0.5.
    EXPECT_NEAR(alphaAt(*ctx, 5, 2), 0.5, 0.01);
    EXPECT_EQ(alphaAt(*ctx, 5, 7), 0.0);
}

TEST(ContextImage, ColourImagesKeepTheirAlphaOnGreyBitmaps)
{
    QImage pic(2, 1, QImage::Format_RGBA8888_Premultiplied);
    pic.setPixelColor(0, 0, QColor(255, 255, 255));
    // This pixel is transparent black. If its alpha were dropped on the way to a bitmap without an
    // alpha channel, it would paint black over the grey.
    pic.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    auto ctx = Context::makeBitmap(2, 1, 8, ColorSpace::genericGray());
    ctx->setGrayFillColor(0.5, 1);
    ctx->fillRect(Rect(0, 0, 2, 1));
    ctx->setInterpolationQuality(gfx::InterpolationQuality::None);
    ctx->drawImage(Rect(0, 0, 2, 1), gfx::Image(pic, ColorSpace::sRGB()));
    EXPECT_EQ(pixel(*ctx, 0, 0)[0], 1.0);
    EXPECT_NEAR(pixel(*ctx, 1, 0)[0], 0.5, 0.01);  // transparent: the grey shows through
}

TEST(ContextGradient, LinearAndRadialWithAndWithoutExtension)
{
    // Black to white with both stops opaque, so alpha tells whether a place was painted and the
    // red channel tells how far along the gradient it is.
    const gfx::Gradient g(ColorSpace::deviceRGB(), {Color(ColorSpace::deviceRGB(), {0, 0, 0, 1}), Color(ColorSpace::deviceRGB(), {1, 1, 1, 1})});
    struct Case {
        unsigned options;
        bool before, after;
    } cases[] = {
        {0, false, false},
        {gfx::DrawsBeforeStartLocation, true, false},
        {gfx::DrawsAfterEndLocation, false, true},
        {gfx::DrawsBeforeStartLocation | gfx::DrawsAfterEndLocation, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        auto lin = makeContext(40, 4, 16);
        // The colour runs from x = 10 to 30, so pixels 3 and 36 lie in the areas before the start
        // and after the end, painted just when the matching option is set.
        lin->drawLinearGradient(g, Point(10, 0), Point(30, 0), c.options);
        EXPECT_EQ(alphaAt(*lin, 3, 1), c.before ? 1.0 : 0.0);
        EXPECT_EQ(alphaAt(*lin, 36, 1), c.after ? 1.0 : 0.0);
        if (c.after) {
            EXPECT_EQ(pixel(*lin, 36, 1)[0], 1.0);
        }
        // Pixel 20 has its centre at 20.5, which is 0.525 of the way along, hence the tolerance.
        EXPECT_NEAR(pixel(*lin, 20, 1)[0], 0.5, 0.03);
        EXPECT_LT(pixel(*lin, 12, 1)[0], pixel(*lin, 28, 1)[0]);

        auto rad = makeContext(40, 40, 16);
        rad->drawRadialGradient(g, Point(20, 20), 4, Point(20, 20), 14, c.options);
        EXPECT_EQ(alphaAt(*rad, 20, 20), c.before ? 1.0 : 0.0);  // the centre, inside the start circle
        EXPECT_EQ(alphaAt(*rad, 20, 38), c.after ? 1.0 : 0.0);   // beyond the end circle
        // The pixel's centre is about 9.51 from (20, 20), so it lies at (9.51 - 4) / 10, about
        // 0.55, between radii 4 and 14.
        EXPECT_NEAR(pixel(*rad, 29, 20)[0], 0.5, 0.06);           // half-way between the circles
    }
}

TEST(ContextGradient, ColourAndAlphaAreInterpolatedApart)
{
    // The flat list holds four values per stop: opaque red at 0 and fully transparent blue at 1.
    const gfx::Gradient g = gfx::Gradient::withComponents(ColorSpace::deviceRGB(), {1, 0, 0, 1, 0, 0, 1, 0}, {0, 1});
    ASSERT_EQ(g.colors().size(), 2u);
    auto ctx = makeContext(101, 1, 16);
    // Starting and ending on pixel centres puts pixel n at n / 100, so pixel 50 is exactly
    // half-way.
    ctx->drawLinearGradient(g, Point(0.5, 0), Point(100.5, 0), 0);
    const auto mid = pixel(*ctx, 50, 0);
    // The mix is (0.5, 0, 0.5) at alpha 0.5, which reads as 0.25 once multiplied by alpha.
    // Interpolating colours already multiplied by alpha would give 0.5 red and no blue.
    EXPECT_NEAR(mid[0], 0.25, 0.01);  // half red at half alpha
    EXPECT_NEAR(mid[2], 0.25, 0.01);
    EXPECT_NEAR(mid[3], 0.5, 0.01);
}

TEST(ContextImage, ImagesAreDrawnUprightInUserSpace)
{
    QImage pic(1, 2, QImage::Format_RGBA8888_Premultiplied);
    pic.setPixelColor(0, 0, Qt::red);   // top row
    pic.setPixelColor(0, 1, Qt::blue);  // bottom row
    const gfx::Image image(pic, ColorSpace::sRGB());
    struct Case {
        const char* name;
        bool flipped;
        QColor top;
    } cases[] = {
        {"y-up user space", false, Qt::red},
        {"flipped user space shows it upside down", true, Qt::blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = makeContext(4, 4);
        ctx->setInterpolationQuality(gfx::InterpolationQuality::None);
        // Maps user y to 4 - y, so the edge that is the top in user space ends up at the bottom of
        // the bitmap.
        if (c.flipped) {
            ctx->translateCTM(0, 4);
            ctx->scaleCTM(1, -1);
        }
        ctx->drawImage(Rect(0, 0, 4, 4), image);
        // Reads the QImage directly, where row 0 is the top of the bitmap.
        EXPECT_EQ(ctx->bitmap().pixelColor(1, 0), c.top);
    }
}

TEST(ContextImage, HighQualityReductionAveragesAndGreyImagesDrawInRGB)
{
    QImage stripes(8, 8, QImage::Format_Grayscale8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            stripes.scanLine(y)[x] = x % 2 ? 255 : 0;
    auto ctx = makeContext(2, 2, 16);
    ctx->setInterpolationQuality(gfx::InterpolationQuality::High);
    ctx->drawImage(Rect(0, 0, 2, 2), gfx::Image(stripes, ColorSpace::deviceGray()));
    // Each result pixel covers four source columns, two black and two white, so averaging gives
    // 0.5 while picking a single source pixel would give 0 or 1.
    EXPECT_NEAR(pixel(*ctx, 0, 0)[0], 0.5, 0.02);
    EXPECT_EQ(pixel(*ctx, 0, 0)[3], 1.0);
}

TEST(DrawingLayer, DrawnOnceThenIntoRectanglesAndAtPoints)
{
    auto ctx = Context::makeBitmap(30, 30, 16, ColorSpace::adobeRGB1998());
    // The layer takes its depth and colour space from the context it is made for, so drawing it
    // back needs no conversion.
    auto layer = gfx::DrawingLayer::makeCompatible(*ctx, Size(4, 4));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->context().bitsPerComponent(), 16);
    EXPECT_EQ(layer->context().colorSpace(), ColorSpace::adobeRGB1998());
    layer->context().setGrayFillColor(0, 1);
    layer->context().fillRect(Rect(0, 0, 2, 4));  // left half
    ctx->drawLayerAtPoint(Point(10, 10), *layer);
    // Placed at (10, 10) at its own size, the layer's filled half covers x 10 to 12, so pixel 12
    // is the first empty one.
    EXPECT_EQ(alphaAt(*ctx, 10, 12), 1.0);
    EXPECT_EQ(alphaAt(*ctx, 12, 12), 0.0);
    ctx->setInterpolationQuality(gfx::InterpolationQuality::None);
    // Drawing 4 units into 8 doubles the size, so the filled half covers x 20 to 24. Interpolation
    // is off to keep that edge sharp.
    ctx->drawLayerInRect(Rect(20, 0, 8, 8), *layer);
    EXPECT_EQ(alphaAt(*ctx, 23, 4), 1.0);
    EXPECT_EQ(alphaAt(*ctx, 25, 4), 0.0);
    // A zero width cannot make a layer, and the factory reports this with an empty pointer.
    EXPECT_FALSE(gfx::DrawingLayer::makeCompatible(*ctx, Size(0, 5)));
}

TEST(PainterContext, DrawsYUpOnAWidgetPainter)
{
    QImage screen(20, 10, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    // The height is what turns y-up coordinates into the painter's y-down ones: with 10, user y 0
    // to 2 becomes screen rows 9 and 8.
    auto ctx = Context::makeForPainter(painter, 20, 10);
    ASSERT_TRUE(ctx);
    EXPECT_FALSE(ctx->isBitmap());
    ctx->setRGBFillColor(0, 0, 1, 1);
    ctx->fillRect(Rect(0, 0, 2, 2));
    ctx->setShadow(Size(5, 0), 0);
    ctx->beginTransparencyLayer();
    ctx->fillRect(Rect(10, 0, 2, 2));
    ctx->endTransparencyLayer();
    // The painter must stay active while the context draws, and is ended before the pixels are
    // read.
    painter.end();
    EXPECT_EQ(screen.pixelColor(0, 9), QColor(Qt::blue));
    EXPECT_EQ(screen.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(10, 9), QColor(Qt::blue));
    // The shadow of the square at x 10 to 12 falls at 15 to 17. It is black although the fill is
    // blue.
    const QColor shadow = screen.pixelColor(15, 9);
    EXPECT_NEAR(shadow.redF(), 2.0 / 3.0, 0.01);  // black at a third over white
}

TEST(PainterContext, KeepsThePaintersOwnOffset)
{
    QImage screen(20, 10, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    // The context's own flip has to be combined with this translation, not replace it, so user x =
    // 0 lands on screen column 5.
    painter.translate(5, 0);  // a child widget's place in its window
    auto ctx = Context::makeForPainter(painter, 10, 10);
    ctx->setRGBFillColor(1, 0, 0, 1);
    ctx->fillRect(Rect(0, 0, 1, 1));
    ctx->setShadow(Size(2, 0), 0);
    // User y = 5 is screen row 4, so the square is at (5, 4) and its shadow at (7, 4), where black
    // at a third over white leaves about 0.67.
    ctx->fillRect(Rect(0, 5, 1, 1));
    painter.end();
    EXPECT_EQ(screen.pixelColor(5, 9), QColor(Qt::red));
    EXPECT_EQ(screen.pixelColor(0, 9), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(5, 4), QColor(Qt::red));
    EXPECT_LT(screen.pixelColor(7, 4).redF(), 0.9);  // its shadow, also offset
}

}  // namespace
