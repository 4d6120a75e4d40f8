// Fills and image draws that land on whole pixels are written straight into the bitmap; they must
// give exactly what the general QPainter path gives. The general path is reached by the same calls
// with a clip that is no rectangle but covers the whole bitmap.
#include "gfx/Context.h"
#include "GfxTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

using gfx::Color;
using gfx::ColorSpace;
using gfx::Context;
using foundation::Rect;

namespace {

// Two bitmaps with the same background; the second draws through a clip that only the general
// path understands.
struct Pair {
    // Both start with equal pixels and differ in their clip, so any difference after the same
    // drawing comes from the route it took.
    std::unique_ptr<Context> direct, general;
    Pair(int bits)
    {
        // Walks the addresses of the two members so that both get the same bitmap and background
        // from one piece of code. The background is partly transparent, which lets a wrong blend
        // or an overwritten alpha show up.
        for (auto* c : {&direct, &general}) {
            *c = Context::makeBitmap(23, 17, bits, ColorSpace::sRGB());
            (*c)->setFillColor(Color::rgb(0.2, 0.5, 0.7, 0.6));
            (*c)->fillEllipseInRect(Rect(2, 1, 19, 15));  // a background with soft edges
        }
        // A triangle whose slanted side is the line x + y = 100. The bitmap's far corner (23, 17)
        // adds up to just 40, so every pixel lies well inside and the clip removes nothing. It has
        // to stay that large if the bitmap grows, or the two results would differ for the wrong
        // reason.
        general->beginPath();
        general->moveToPoint(-100, -100);
        general->addLineToPoint(200, -100);
        general->addLineToPoint(-100, 200);
        general->closePath();
        general->clip();
    }
    // The callable runs once on each context, so it must set the state it needs itself and must
    // not carry anything over from the first run to the second.
    template <typename F>
    void both(const F& draw)
    {
        draw(*direct);
        draw(*general);
    }
    // Compares whole bitmaps for equality with no tolerance: one component off by one step fails
    // the case.
    bool same() const { return direct->bitmap() == general->bitmap(); }
};

}  // namespace

TEST(PixelBlit, FillsOnWholePixelsMatchThePainter)
{
    // Copy replaces what lies below, alpha included, so even a see-through colour gives pixels
    // that do not depend on the background. In normal mode the same colour has to be blended with
    // it. The rectangle past the edges spans x -5 to 35 and y -4 to 26, so it must be cut to the
    // 23 by 17 bitmap.
    const struct {
        const char* what;
        int bits;
        Rect rect;
        Color color;
        gfx::BlendMode mode;
    } cases[] = {
        {"opaque, 8 bits", 8, Rect(3, 2, 11, 9), Color::rgb(1, 1, 1), gfx::BlendMode::Normal},
        {"opaque, 16 bits", 16, Rect(3, 2, 11, 9), Color::rgb(0.123, 0.456, 0.789), gfx::BlendMode::Normal},
        {"past the edges", 8, Rect(-5, -4, 40, 30), Color::rgb(0, 0, 0), gfx::BlendMode::Normal},
        {"copy, see-through", 8, Rect(1, 1, 7, 5), Color::rgb(0.3, 0.6, 0.9, 0.4), gfx::BlendMode::Copy},
        {"copy, see-through, 16 bits", 16, Rect(1, 1, 7, 5), Color::rgb(0.3, 0.6, 0.9, 0.4), gfx::BlendMode::Copy},
        {"see-through, normal (painter only)", 8, Rect(1, 1, 7, 5), Color::rgb(0.3, 0.6, 0.9, 0.4), gfx::BlendMode::Normal},
        {"between pixels (painter only)", 8, Rect(1.5, 1.25, 7, 5), Color::rgb(0.9, 0.1, 0.1), gfx::BlendMode::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair(c.bits);
        pair.both([&](Context& ctx) {
            ctx.setBlendMode(c.mode);
            ctx.setFillColor(c.color);
            ctx.fillRect(c.rect);
        });
        EXPECT_TRUE(pair.same());
    }
}

TEST(PixelBlit, PathsOfWholePixelRectanglesMatchThePainter)
{
    // Under even-odd the area two rectangles share is left out: Rect(0, 0, 10, 10) and Rect(5, 5,
    // 10, 10) leave a hole from 5 to 10 both ways. Under winding that overlap is filled. The two
    // bands list frame and opening in opposite orders, as the result must not depend on which
    // comes first.
    const struct {
        const char* what;
        std::vector<Rect> rects;
        bool evenOdd, antialias;
    } cases[] = {
        {"a band: a frame minus its opening", {Rect(4, 3, 12, 11), Rect(1, 1, 20, 15)}, true, false},
        {"a band, antialiased", {Rect(1, 1, 20, 15), Rect(4, 3, 12, 11)}, true, true},
        {"overlapping rectangles, even-odd", {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}, true, false},
        {"past the edges", {Rect(-3, -3, 40, 30), Rect(2, 2, 5, 5)}, true, false},
        {"one rectangle, winding", {Rect(3, 2, 9, 8)}, false, true},
        {"two rectangles, winding (painter only)", {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)}, false, false},
        {"between pixels (painter only)", {Rect(1.5, 1, 20, 15), Rect(4, 3, 12, 11)}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair(8);
        pair.both([&](Context& ctx) {
            ctx.setFillColor(Color::rgb(0.1, 0.2, 0.3));
            // On whole-pixel edges this setting should make no difference to the result; it
            // matters for the rectangle that starts at x 1.5.
            ctx.setShouldAntialias(c.antialias);
            ctx.beginPath();
            for (const Rect& r : c.rects)
                ctx.addRect(r);
            if (c.evenOdd)
                ctx.eoFillPath();
            else
                ctx.fillPath();
        });
        EXPECT_TRUE(pair.same());
    }
}

TEST(PixelBlit, RectangleStrokesOnWholePixelsMatchThePainter)
{
    // A stroke reaches half its width to each side of the edge, so position and width together
    // decide whether it lands on whole pixels. Width 1 at 3.5 covers 3 to 4 and width 4 at 3
    // covers 1 to 5, but width 2 at 3.25 covers 2.25 to 4.25. Width 4 on a 4 by 3 rectangle leaves
    // no opening inside.
    const struct {
        const char* what;
        Rect rect;
        double width, scale;
        gfx::LineJoin join;
        bool antialias, dashed;
    } cases[] = {
        {"odd width on pixel centres", Rect(3.5, 2.5, 12, 9), 1, 1, gfx::LineJoin::Miter, false, false},
        {"three pixels, antialiased", Rect(4.5, 3.5, 10, 8), 3, 1, gfx::LineJoin::Miter, true, false},
        {"even width on pixel edges", Rect(3, 2, 14, 11), 4, 1, gfx::LineJoin::Miter, false, false},
        {"scaled twice", Rect(2, 1.5, 6, 5), 1, 2, gfx::LineJoin::Miter, true, false},
        {"past the edges", Rect(-2, -1, 20, 12), 2, 1, gfx::LineJoin::Miter, false, false},
        {"round corners (painter only)", Rect(3, 2, 14, 11), 4, 1, gfx::LineJoin::Round, true, false},
        {"dashed (painter only)", Rect(3, 2, 14, 11), 2, 1, gfx::LineJoin::Miter, false, true},
        {"between pixels (painter only)", Rect(3.25, 2, 14, 11), 2, 1, gfx::LineJoin::Miter, true, false},
        {"thicker than the rectangle (painter only)", Rect(6, 5, 4, 3), 4, 1, gfx::LineJoin::Miter, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair(8);
        pair.both([&](Context& ctx) {
            // The scale applies to both rectangle and width: at scale 2 the left edge goes from 2
            // to 4 and width 1 becomes 2, covering 3 to 5.
            ctx.scaleCTM(c.scale, c.scale);
            ctx.setStrokeColor(Color::rgb(0, 0, 0));
            ctx.setLineWidth(c.width);
            ctx.setLineJoin(c.join);
            ctx.setShouldAntialias(c.antialias);
            if (c.dashed)
                ctx.setLineDash(0, {3, 2});
            ctx.strokeRect(c.rect);
        });
        EXPECT_TRUE(pair.same());
    }
}

TEST(PixelBlit, ImagesOnWholePixelsMatchThePainter)
{
    const QImage pixels = gfxtest::pictureOfEveryAlpha(9, 7);
    const gfx::Image picture(pixels, ColorSpace::sRGB());
    // Here the reference is drawn by QPainter itself in bitmap pixels, y down, rather than by a
    // second context.
    const struct {
        const char* what;
        int x, y;  // the picture's top-left corner in bitmap pixels (y down)
        bool mirrorAcross, mirrorDown;
        QRect clip;  // bitmap pixels; null: none
    } cases[] = {
        {"odd offset", 5, 3, false, false, QRect()},
        {"past the edges", -4, 13, false, false, QRect()},
        {"clipped to a rectangle", 6, 4, false, false, QRect(8, 5, 4, 3)},
        {"mirrored (painter only)", 7, 2, true, false, QRect()},
        {"mirrored both ways, clipped (painter only)", 18, -3, true, true, QRect(8, 5, 4, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ctx = Context::makeBitmap(23, 17, 8, ColorSpace::sRGB());
        ctx->setFillColor(Color::rgb(0.2, 0.5, 0.7, 0.6));
        ctx->fillEllipseInRect(Rect(2, 1, 19, 15));  // a background with soft edges
        // What QPainter makes of the same draw: the picture mapped onto the bitmap's pixels.
        QImage expected = ctx->bitmap().copy();
        {
            // The painter works on a deep copy, so the context keeps its own background. The inner
            // block ends the painter before the images are compared.
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Set before the translation and scale, so the rectangle is read in bitmap pixels.
            if (!c.clip.isNull())
                p.setClipRect(c.clip);
            // Scaling by -1 flips the picture to the far side of the origin, so the origin is
            // first moved by the picture's size. At x 7 with width 9 the mirrored picture starts
            // at 16 and runs back to 7.
            p.translate(c.x + (c.mirrorAcross ? pixels.width() : 0), c.y + (c.mirrorDown ? pixels.height() : 0));
            p.scale(c.mirrorAcross ? -1 : 1, c.mirrorDown ? -1 : 1);
            p.drawImage(0, 0, pixels);
        }
        // The same through the context, whose user space is y up.
        if (!c.clip.isNull())
            ctx->clipToRect(Rect(c.clip.x(), 17 - c.clip.y() - c.clip.height(), c.clip.width(), c.clip.height()));
        // Turns the top-left corner, y down, into a lower-left corner, y up: for y 3 and height 7
        // in a bitmap 17 high, 17 - 3 - 7 = 7.
        const Rect r(c.x, 17 - c.y - pixels.height(), pixels.width(), pixels.height());
        // With the origin at the picture's centre, a mirroring scale flips it in place, so no
        // offset is needed as with the painter. Any clip is already set by now, in the
        // untransformed space.
        ctx->translateCTM(r.midX(), r.midY());
        ctx->scaleCTM(c.mirrorAcross ? -1 : 1, c.mirrorDown ? -1 : 1);
        ctx->drawImage(Rect(-r.size.width / 2, -r.size.height / 2, r.size.width, r.size.height), picture);
        EXPECT_TRUE(ctx->bitmap() == expected);
    }
}
