/*
 * Draws lines and frames into bitmap contexts and probes the pixels. Coordinates are y-up, and
 * expected positions are the text position plus the line's image bounds, so the drawing is checked
 * against the library's own measurements. Probes are placed well inside the ink, on an outline or
 * clearly outside, with tolerances of about a pixel for partly covered edges. The text position,
 * drawing mode, shadow and clip are state of the context, so the tests set them before they draw
 * and mostly use a new context for each case.
 */
#include "PixelProbe.h"
#include "gfx/Context.h"
#include "text/Framesetter.h"
#include "text/Line.h"

#include <gtest/gtest.h>
#include <thread>

using namespace text;
using foundation::Point;
using foundation::Rect;
using testsupport::inkBounds;
using testsupport::pixelAt;

namespace {

// Large enough for a 100-point capital drawn from 60, 30 to stay inside the bitmap.
constexpr int kWidth = 240;
constexpr int kHeight = 160;

// A new, transparent context owned by the caller. A failure is only recorded here and does not
// stop the calling test.
std::unique_ptr<gfx::Context> bitmap()
{
    auto ctx = gfx::Context::makeBitmap(kWidth, kHeight, 8, gfx::ColorSpace::sRGB());
    EXPECT_TRUE(ctx);
    return ctx;
}

AttributedString styled(const QString& s, const char* font, double size, gfx::Color color = gfx::Color::rgb(0, 0, 0))
{
    Attributes a;
    a.font = Font::withName(QString::fromLatin1(font), size);
    a.foregroundColor = color;
    return AttributedString(s, a);
}

}  // namespace

TEST(TextDrawing, RightSideUpAtTheBaseline)
{
    for (int bits : {8, 16}) {
        auto ctx = gfx::Context::makeBitmap(kWidth, kHeight, bits, gfx::ColorSpace::sRGB());
        ASSERT_TRUE(ctx);
        const Line line = Line::make(styled(QStringLiteral("T"), "DejaVuSans", 80));
        // Measured from the start of the baseline, so the text position has to be added before
        // comparing with pixels.
        const Rect glyph = line.imageBounds();
        ctx->setTextPosition(40, 50);
        line.draw(*ctx);
        // The ink sits where the image bounds say, measured from the text position, y up.
        const Rect drawn = inkBounds(*ctx);
        ASSERT_FALSE(drawn.isNull());
        // Ink bounds fall on whole pixels, so a glyph edge inside a pixel can move them by up to
        // one.
        EXPECT_NEAR(drawn.minX(), 40 + glyph.minX(), 1.01) << bits;
        EXPECT_NEAR(drawn.minY(), 50 + glyph.minY(), 1.01) << bits;
        EXPECT_NEAR(drawn.maxY(), 50 + glyph.maxY(), 1.01) << bits;
        // A "T": its bar is at the top, and under the bar beside the stem is empty.
        const int midX = int(40 + glyph.midX());
        // Four probes tell an upright T from a flipped or shifted one: upside down, the bar would
        // lie at the bottom and the left probe near the baseline would hit it.
        EXPECT_EQ(pixelAt(*ctx, midX, 52).alpha(), 255) << bits;  // stem near the baseline
        EXPECT_EQ(pixelAt(*ctx, int(40 + glyph.minX() + 2), int(50 + glyph.maxY() - 2)).alpha(), 255) << bits;  // bar
        EXPECT_EQ(pixelAt(*ctx, int(40 + glyph.minX() + 2), 52).alpha(), 0) << bits;  // nothing low on the left
        EXPECT_EQ(pixelAt(*ctx, midX, 48).alpha(), 0) << bits;                        // nothing below the baseline
        EXPECT_EQ(pixelAt(*ctx, midX, 52).rgb(), QColor(0, 0, 0).rgb()) << bits;
    }
}

TEST(TextDrawing, TextMatrixAndColourApply)
{
    auto ctx = bitmap();
    const Line line = Line::make(styled(QStringLiteral("I"), "DejaVuSans", 40, gfx::Color::rgb(0, 0, 1)));
    const Rect glyph = line.imageBounds();
    ctx->setTextMatrix(foundation::AffineTransform::makeScale(2, 2));
    ctx->setTextPosition(20, 20);
    line.draw(*ctx);
    const Rect drawn = inkBounds(*ctx);
    // Bounds taken with the context include its text matrix but not the text position: the left
    // edge is twice the glyph's, without the 20 that the drawn ink has.
    const Rect transformed = line.imageBounds(*ctx);
    EXPECT_NEAR(transformed.height(), 2 * glyph.height(), 1e-6);
    EXPECT_NEAR(transformed.minX(), 2 * glyph.minX(), 1e-6);
    EXPECT_NEAR(drawn.height(), 2 * glyph.height(), 1.5);
    EXPECT_NEAR(drawn.minX(), 20 + 2 * glyph.minX(), 1.01);
    // The middle of an "I" is solid, so the colour there is pure blue with no blending at the
    // edges.
    EXPECT_EQ(pixelAt(*ctx, int(drawn.midX()), int(drawn.midY())), QColor(0, 0, 255));
}

TEST(TextDrawing, DrawingModes)
{
    // A bold "I" is a plain bar about 15 units wide: its middle is inside, its edge on the outline.
    const Line line = Line::make(styled(QStringLiteral("I"), "DejaVuSans-Bold", 100));
    const Rect glyph = line.imageBounds();
    const Point origin(60, 30);
    const int midX = int(origin.x + glyph.midX());
    const int midY = int(origin.y + glyph.midY());
    // Rounding lands at most half a unit from the outline. The stroke is 3 wide and reaches 1.5 to
    // either side, so this pixel lies wholly under it.
    const int edgeX = int(std::lround(origin.x + glyph.minX()));
    // Expected result for one drawing mode: whether the fill shows in the middle and the stroke on
    // the edge.
    struct Case {
        gfx::TextDrawingMode mode;
        bool middle;  // red fill in the middle of the stem
        bool edge;    // green stroke on its edge
    };
    using M = gfx::TextDrawingMode;
    const Case cases[] = {
        {M::Fill, true, false}, {M::Stroke, false, true}, {M::FillStroke, true, true}, {M::Invisible, false, false},
    };
    for (const Case& c : cases) {
        auto ctx = bitmap();
        ctx->setTextDrawingMode(c.mode);
        ctx->setLineWidth(3);
        ctx->setStrokeColor(gfx::Color::rgb(0, 1, 0));
        ctx->setTextPosition(origin.x, origin.y);
        // The fill is red from the run's own attribute, while the green stroke comes from the
        // context, so each part can be told by its colour.
        Line::make(styled(QStringLiteral("I"), "DejaVuSans-Bold", 100, gfx::Color::rgb(1, 0, 0))).draw(*ctx);
        const QColor middle = pixelAt(*ctx, midX, midY);
        const QColor edge = pixelAt(*ctx, edgeX, midY);
        EXPECT_EQ(middle == QColor(255, 0, 0), c.middle) << int(c.mode);
        // Where no fill is expected the middle must be fully transparent, not just some colour
        // other than red.
        EXPECT_EQ(middle.alpha() == 0, !c.middle) << int(c.mode);
        // Limits instead of an exact colour allow for blending at the outline; a red fill or an
        // empty pixel fails both ways.
        EXPECT_EQ(edge.green() > 200 && edge.red() < 60, c.edge) << int(c.mode);
        if (c.mode == M::Invisible) {
            EXPECT_TRUE(inkBounds(*ctx).isNull());
        }
    }
    // The clipping modes leave the glyph as the clip.
    for (M mode : {M::Clip, M::FillClip}) {
        auto ctx = bitmap();
        ctx->setTextDrawingMode(mode);
        ctx->setTextPosition(origin.x, origin.y);
        // Saved before drawing, since drawing in these modes sets the clip; restoring is what
        // removes it again.
        ctx->saveGState();
        line.draw(*ctx);
        ctx->setFillColor(gfx::Color::rgb(0, 0, 1));
        // Fills the whole bitmap, so what turns blue shows the clip. In the mode that also fills,
        // the blue covers the black glyph.
        ctx->fillRect(Rect(0, 0, kWidth, kHeight));
        ctx->restoreGState();
        EXPECT_EQ(pixelAt(*ctx, midX, midY), QColor(0, 0, 255)) << int(mode);
        EXPECT_EQ(pixelAt(*ctx, 5, 5).alpha(), 0) << int(mode);
        // Restoring the state lifts the clip.
        ctx->fillRect(Rect(0, 0, 10, 10));
        EXPECT_GT(pixelAt(*ctx, 5, 5).alpha(), 0) << int(mode);
    }
}

TEST(TextDrawing, RunStrokeAttributeOutlinesOnlyThatRun)
{
    AttributedString s = styled(QStringLiteral("II"), "DejaVuSans-Bold", 100, gfx::Color::rgb(1, 0, 0));
    Attributes outline;
    outline.strokeWidth = 3.0;  // percent of 100 points: 3 units, stroke only
    outline.strokeColor = gfx::Color::rgb(0, 1, 0);
    // Only the second letter gets the outline; the first keeps its plain red fill.
    s.addAttributes(outline, {1, 1});
    auto ctx = bitmap();
    ctx->setTextPosition(20, 30);
    const Line line = Line::make(s);
    line.draw(*ctx);
    // The first letter alone gives the bounds of both: the second is the same glyph, moved right
    // by one advance.
    const Rect first = Line::make(s.attributedSubstring({0, 1})).imageBounds();
    const double advance = Line::make(s.attributedSubstring({0, 1})).typographicBounds().width;
    const int y = int(30 + first.midY());
    EXPECT_EQ(pixelAt(*ctx, int(20 + first.midX()), y), QColor(255, 0, 0));           // first I filled
    // The middle is empty because a positive stroke width replaces the fill instead of adding to
    // it.
    EXPECT_EQ(pixelAt(*ctx, int(20 + advance + first.midX()), y).alpha(), 0);          // second hollow
    const QColor edge = pixelAt(*ctx, int(std::lround(20 + advance + first.minX())), y);
    EXPECT_GT(edge.green(), 200);
}

TEST(TextDrawing, ShadowsFromTheContextAndFromAttributes)
{
    const Line line = Line::make(styled(QStringLiteral("I"), "DejaVuSans-Bold", 100, gfx::Color::rgb(1, 0, 0)));
    const Rect glyph = line.imageBounds();
    const int y = int(30 + glyph.midY());
    // The shadow is moved 8 units to the right, so 4 units past the stem lies inside the shadow
    // and outside the letter.
    const int beyondRight = int(60 + glyph.maxX() + 4);  // 4 units right of the stem
    {
        auto ctx = bitmap();
        // With y up, an offset of 8, -8 points right and down. A blur of 0 keeps the shadow's
        // edges hard, so exact colours can be expected.
        ctx->setShadowWithColor({8, -8}, 0, gfx::Color::rgb(0, 0, 0));
        ctx->setTextPosition(60, 30);
        line.draw(*ctx);
        EXPECT_EQ(pixelAt(*ctx, beyondRight, y - 20), QColor(0, 0, 0));      // the shadow, down and right
        EXPECT_EQ(pixelAt(*ctx, int(60 + glyph.midX()), y), QColor(255, 0, 0));
        EXPECT_EQ(pixelAt(*ctx, int(60 + glyph.minX() - 4), y).alpha(), 0);  // nothing to the left
    }
    {
        AttributedString s = styled(QStringLiteral("I"), "DejaVuSans-Bold", 100, gfx::Color::rgb(1, 0, 0));
        Attributes shadowed;
        // Blue instead of black, so the pixel shows that the attribute's own colour was used. The
        // context has no shadow set here.
        shadowed.shadow = Shadow{{8, -8}, 0, gfx::Color::rgb(0, 0, 1)};
        s.addAttributes(shadowed);
        auto ctx = bitmap();
        ctx->setTextPosition(60, 30);
        Line::make(s).draw(*ctx);
        EXPECT_EQ(pixelAt(*ctx, beyondRight, y - 20), QColor(0, 0, 255));
    }
}

TEST(TextDrawing, AntialiasingSwitchesOffAtTheThreshold)
{
    // Counts the pixels that are neither empty nor fully covered. Such pixels come from smoothed
    // edges, so a count of 0 means antialiasing was off.
    const auto levels = [](const gfx::Context& ctx) {
        int partial = 0;
        for (int y = 0; y < ctx.height(); ++y)
            for (int x = 0; x < ctx.width(); ++x) {
                const int a = pixelAt(ctx, x, y).alpha();
                partial += a > 0 && a < 255;
            }
        return partial;
    };
    for (double size : {7.0, 8.0}) {
        auto ctx = bitmap();
        const bool off = Line::applyAntialiasingThreshold(*ctx, size, 7);
        // The threshold itself is included: with a limit of 7, size 7 turns smoothing off and size
        // 8 leaves it on.
        EXPECT_EQ(off, size <= 7);
        ctx->setTextPosition(10, 10);
        Line::make(styled(QStringLiteral("Small type, crisp"), "DejaVuSans", size)).draw(*ctx);
        // An empty bitmap has no partly covered pixels either, so there has to be some ink before
        // the count means anything.
        ASSERT_FALSE(inkBounds(*ctx).isNull());
        EXPECT_EQ(levels(*ctx) == 0, off) << size;
    }
}

TEST(TextDrawing, FontsScaledForAnOutputResolution)
{
    // 12 points at 300 DPI: the font is made at 50 units; kerning stays in units.
    const double scale = 300.0 / 72;
    Attributes base;
    base.font = Font::withName(QStringLiteral("DejaVuSans"), 12);
    base.kern = 3.0f;
    Attributes scaled = base;
    // Only the font is replaced; the kerning of 3 units is carried over unscaled.
    scaled.font = base.font->withSize(12 * scale);
    const QString s = QStringLiteral("Scale");
    // Takes off 3 units for each of the 5 characters, 15 in all, to leave the advances that should
    // scale.
    const double w72 = Line::make(AttributedString(s, base)).typographicBounds().width - 3 * s.size();
    const double w300 = Line::make(AttributedString(s, scaled)).typographicBounds().width - 3 * s.size();
    // Qt keeps advances in 1/64 units, at either size, so each glyph may be that far off.
    EXPECT_NEAR(w300, w72 * scale, (s.size() + 1) / 64.0 * (1 + scale));
    EXPECT_NEAR(Line::make(AttributedString(s, scaled)).typographicBounds().ascent, base.font->ascent() * scale,
                1.0 / 64 + 1e-9);
}

TEST(TextDrawing, FrameDrawsEachLineAtItsOrigin)
{
    const AttributedString s = styled(QStringLiteral("I\nI"), "DejaVuSans-Bold", 40);
    // Placed away from 0, 0, so a frame that forgot to add the box's corner would miss the probes.
    const Rect box(30, 20, 100, 120);
    const Frame frame = Framesetter(s).createFrame({0, 0}, box);
    ASSERT_EQ(frame.lines().size(), 2u);
    auto ctx = bitmap();
    ctx->setTextPosition(500, 500);  // frames ignore the text position
    frame.draw(*ctx);
    const Rect glyph = Line::make(s.attributedSubstring({0, 1})).imageBounds();
    for (size_t i = 0; i < 2; ++i) {
        const Point o = frame.lineOrigins()[i];
        // Line origins are relative to the box, so a pixel's place is box corner + line origin +
        // glyph middle.
        EXPECT_EQ(pixelAt(*ctx, int(box.minX() + o.x + glyph.midX()), int(box.minY() + o.y + glyph.midY())).alpha(), 255) << i;
    }
    const Rect drawn = inkBounds(*ctx);
    // The first line's ascent has to stay below the top of the box, with half a unit for rounding.
    EXPECT_LE(drawn.maxY(), box.maxY() + 0.5);
    EXPECT_GE(drawn.minX(), box.minX());
}

TEST(TextDrawing, LayoutAndDrawingOnWorkerThreads)
{
    // Final images are rendered on worker threads, each with its own text; the pixels must be
    // those of the main thread.
    const auto render = [] {
        Attributes a;
        a.font = Font::withName(QStringLiteral("DejaVuSerif-Italic"), 22);
        a.foregroundColor = gfx::Color::rgb(0.2, 0.3, 0.9);
        const AttributedString s(QStringLiteral("Worker threads lay out and draw text too"), a);
        auto ctx = gfx::Context::makeBitmap(kWidth, kHeight, 8, gfx::ColorSpace::sRGB());
        Framesetter(s).createFrame({0, 0}, Rect(5, 5, kWidth - 10, kHeight - 10)).draw(*ctx);
        // A deep copy, because the context that holds the bitmap goes away when the function
        // returns.
        return ctx->bitmap().copy();
    };
    // Rendered before the threads start, as the reference from the main thread.
    const QImage expected = render();
    QImage results[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Repeating the work makes the threads more likely to overlap. Each thread writes to
            // its own slot, picked by the index captured by value, and the last image stays there.
            for (int i = 0; i < 3; ++i)
                results[t] = render();
        });
    // The results may be read only after the threads have ended; joining also is required before
    // the thread objects are destroyed.
    for (auto& th : threads)
        th.join();
    for (const QImage& r : results)
        EXPECT_EQ(r, expected);
}
