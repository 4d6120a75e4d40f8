/*
 * Builds paths in small bitmap contexts, then fills, strokes or clips with them and reads single
 * pixels back as alpha. Nearly all the checks compare coverage rather than colour: a pixel well
 * inside a shape reads 1, one outside reads 0. Coordinates are y up for both drawing and reading,
 * since the reading helper flips the row. Tests that walk a table build a new context for each
 * row, so a leftover path, clip or dash cannot reach the next one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GfxTestSupport.h"
#include "gfx/Context.h"

using foundation::Point;
using foundation::Rect;
using gfx::ColorSpace;
using gfx::Context;
using gfxtest::alphaAt;

namespace {

// Fill and stroke are both set to opaque black, so full coverage reads back as alpha 1 and the
// tests can treat alpha as coverage. Pixels that nothing has drawn on are expected to read 0.
std::unique_ptr<Context> makeContext(int w = 20, int h = 20)
{
    auto c = Context::makeBitmap(w, h, 8, ColorSpace::deviceRGB());
    c->setGrayFillColor(0, 1);
    c->setGrayStrokeColor(0, 1);
    return c;
}

TEST(ContextPath, EvenOddAndNonZeroDifferOnlyForSameDirectionHoles)
{
    // Two squares drawn the same way round give the centre a winding number of 2: non-zero fills
    // it, even-odd does not. Reversing the inner one gives 1 - 1 = 0, which is empty under both
    // rules.
    struct Case {
        const char* name;
        bool innerReversed;
        bool evenOdd;
        bool holeFilled;
    } cases[] = {
        {"same direction, non-zero", false, false, true},
        {"same direction, even-odd", false, true, false},
        {"reversed inner, non-zero", true, false, false},
        {"reversed inner, even-odd", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = makeContext();
        ctx->addRect(Rect(0, 0, 20, 20));
        if (c.innerReversed) {
            // The same square as Rect(5, 5, 10, 10), but walked up the left side first, which is
            // clockwise with y up. The expected hole depends on addRect going the other way round.
            ctx->moveToPoint(5, 5);
            ctx->addLineToPoint(5, 15);
            ctx->addLineToPoint(15, 15);
            ctx->addLineToPoint(15, 5);
            ctx->closePath();
        } else {
            ctx->addRect(Rect(5, 5, 10, 10));
        }
        if (c.evenOdd)
            ctx->eoFillPath();
        else
            ctx->fillPath();
        // Exact comparison works because all edges lie on whole pixels, so no pixel is partly
        // covered.
        EXPECT_EQ(alphaAt(*ctx, 10, 10), c.holeFilled ? 1.0 : 0.0);
        EXPECT_EQ(alphaAt(*ctx, 2, 2), 1.0);
        EXPECT_TRUE(ctx->isPathEmpty());  // filling consumes the path
    }
}

TEST(ContextPath, TangentArcsMeetTheHandComputedPoints)
{
    // The tangent points lie radius * tan(turn / 2) from the corner. A right angle with radius 3
    // gives 3 * tan(45°) = 3, so the arc runs from (7, 0) to (10, 3). With radius 20 the first
    // tangent point is 20 before the corner, at (-10, 0), behind the start.
    struct Case {
        const char* name;
        Point start, corner, towards;
        double radius;
        Point end;    // the second tangent point, where the path continues
        Rect bounds;  // of the whole path
    } cases[] = {
        {"right angle", {0, 0}, {10, 0}, {10, 10}, 3, {10, 3}, Rect(0, 0, 10, 3)},
        {"obtuse corner", {0, 0}, {10, 0}, {20, 10}, 5, {10 + 5 * std::tan(M_PI / 8) / std::sqrt(2.0), 5 * std::tan(M_PI / 8) / std::sqrt(2.0)},
         Rect(0, 0, 10 + 5 * std::tan(M_PI / 8) / std::sqrt(2.0), 5 * std::tan(M_PI / 8) / std::sqrt(2.0))},
        // A radius larger than the sides: the tangent points overshoot along the infinite lines.
        {"radius beyond the sides", {0, 0}, {10, 0}, {10, 10}, 20, {10, 20}, Rect(-10, 0, 20, 20)},
        {"collinear points give a line", {0, 0}, {10, 0}, {20, 0}, 4, {10, 0}, Rect(0, 0, 10, 0)},
        {"zero radius gives a line", {0, 0}, {10, 0}, {10, 10}, 0, {10, 0}, Rect(0, 0, 10, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = makeContext(40, 40);
        ctx->moveToPoint(c.start.x, c.start.y);
        ctx->addArcToPoint(c.corner.x, c.corner.y, c.towards.x, c.towards.y, c.radius);
        const Point p = ctx->pathCurrentPoint();
        EXPECT_NEAR(p.x, c.end.x, 1e-9);
        EXPECT_NEAR(p.y, c.end.y, 1e-9);
        // The current point shows just where the arc ends. The box also shows where it began: for
        // radius 20 its left edge of -10 comes from the line back to the first tangent point.
        const Rect b = ctx->pathBoundingBox();
        EXPECT_NEAR(b.minX(), c.bounds.minX(), 1e-6);
        EXPECT_NEAR(b.minY(), c.bounds.minY(), 1e-6);
        EXPECT_NEAR(b.maxX(), c.bounds.maxX(), 1e-6);
        EXPECT_NEAR(b.maxY(), c.bounds.maxY(), 1e-6);
    }
}

TEST(ContextPath, RoundedCornerFromTangentArcsCutsTheCorner)
{
    // A square with its bottom-right corner rounded by radius 3 about (7, 3).
    auto ctx = makeContext();
    ctx->moveToPoint(0, 0);
    ctx->addArcToPoint(10, 0, 10, 10, 3);
    ctx->addLineToPoint(10, 10);
    ctx->addLineToPoint(0, 10);
    ctx->closePath();
    ctx->fillPath();
    // The pixel's inner corner (9, 1) is 2.83 from the centre (7, 3), just within the radius of 3,
    // so a sliver is covered and the test cannot ask for exactly 0.
    EXPECT_LT(alphaAt(*ctx, 9, 0), 0.1);  // the corner pixel lies (almost all) outside the arc
    EXPECT_EQ(alphaAt(*ctx, 8, 1), 1.0);  // 2.1 from the centre: inside
    EXPECT_EQ(alphaAt(*ctx, 6, 0), 1.0);
    EXPECT_EQ(alphaAt(*ctx, 9, 4), 1.0);
}

TEST(ContextPath, ArcsRunTheWayTheirDirectionSays)
{
    struct Case {
        bool clockwise;
        int x, y;        // filled (y up)
        int ex, ey;      // empty
    } cases[] = {
        // From 0 to pi/2 anticlockwise: the quarter disc in the upper right.
        {false, 14, 14, 6, 6},
        // Clockwise from 0 to pi/2: three quarters, the lower left included, upper right not.
        {true, 6, 6, 14, 14},
    };
    for (const auto& c : cases) {
        auto ctx = makeContext();
        // Starting at the centre makes a pie slice: the arc is joined to it by a line, and closing
        // the path returns there.
        ctx->moveToPoint(10, 10);
        ctx->addArc(10, 10, 8, 0, M_PI / 2, c.clockwise);
        ctx->closePath();
        ctx->fillPath();
        EXPECT_EQ(alphaAt(*ctx, c.x, c.y), 1.0) << c.clockwise;
        EXPECT_EQ(alphaAt(*ctx, c.ex, c.ey), 0.0) << c.clockwise;
    }
}

TEST(ContextPath, DashesAreInUserUnitsWithPhase)
{
    // One user unit is one pixel here. Phase 2 starts two units into the pattern, so {4, 4} shows
    // 2 on, 4 off, 4 on, 4 off, 2 on. The single length {2} serves as both dash and gap, and an
    // empty list gives a solid line.
    struct Case {
        double width;
        double phase;
        std::vector<double> lengths;
        const char* expected;  // per pixel along the line: # on, . off
    } cases[] = {
        {1, 0, {4, 4}, "####....####...."},
        {1, 2, {4, 4}, "##....####....##"},
        {3, 0, {4, 4}, "####....####...."},  // the line width does not scale the pattern
        {1, 0, {2}, "##..##..##..##.."},     // an odd list repeats
        {1, 0, {}, "################"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto ctx = makeContext(16, 8);
        ctx->setLineWidth(c.width);
        ctx->setLineDash(c.phase, c.lengths);
        // At y 4.5 a line of width 1 covers exactly row 4, the row read below; width 3 covers rows
        // 3 to 5.
        ctx->moveToPoint(0, 4.5);
        ctx->addLineToPoint(16, 4.5);
        ctx->strokePath();
        std::string got;
        for (int x = 0; x < 16; ++x)
            got += alphaAt(*ctx, x, 4) > 0.5 ? '#' : '.';
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ContextPath, StrokesUseTheTransformAtStrokeTime)
{
    auto ctx = makeContext();
    ctx->moveToPoint(2, 10);
    ctx->addLineToPoint(18, 10);
    ctx->setLineWidth(1);
    // The width of 1 becomes 4 vertically, so the stroke covers y 8 to 12 around the unmoved line
    // at 10. Had the path been scaled too, it would lie at y 40, off the bitmap.
    ctx->scaleCTM(1, 4);  // the line was placed before the scale; its width is scaled now
    ctx->strokePath();
    EXPECT_EQ(alphaAt(*ctx, 10, 11), 1.0);
    EXPECT_EQ(alphaAt(*ctx, 10, 8), 1.0);
    EXPECT_EQ(alphaAt(*ctx, 10, 13), 0.0);
}

TEST(ContextPath, ClipsIntersectAndRestoreWithTheState)
{
    auto ctx = makeContext();
    ctx->saveGState();
    ctx->clipToRect(Rect(0, 0, 10, 20));
    ctx->addEllipseInRect(Rect(5, 5, 10, 10));
    ctx->clip();
    ctx->fillRect(Rect(0, 0, 20, 20));
    ctx->restoreGState();
    EXPECT_EQ(alphaAt(*ctx, 8, 10), 1.0);   // inside both
    EXPECT_EQ(alphaAt(*ctx, 12, 10), 0.0);  // inside the ellipse only
    EXPECT_EQ(alphaAt(*ctx, 2, 10), 0.0);   // inside the rectangle only
    ctx->fillRect(Rect(0, 0, 20, 20));      // the clip went with the state
    EXPECT_EQ(alphaAt(*ctx, 12, 10), 1.0);
}

TEST(ContextPath, EvenOddClipMakesAFrame)
{
    auto ctx = makeContext();
    ctx->addRect(Rect(0, 0, 20, 20));
    ctx->addRect(Rect(5, 5, 10, 10));
    ctx->eoClip();
    // The box is the outer rectangle: the hole in the middle does not show in it, so the pixels
    // must be checked as well.
    const Rect box = ctx->clipBoundingBox();
    EXPECT_EQ(box, Rect(0, 0, 20, 20));
    ctx->fillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(alphaAt(*ctx, 10, 10), 0.0);
    EXPECT_EQ(alphaAt(*ctx, 2, 10), 1.0);
}

TEST(ContextPath, AntialiasingOffGivesHardEdges)
{
    for (bool aa : {true, false}) {
        auto ctx = makeContext();
        ctx->setShouldAntialias(aa);
        ctx->fillRect(Rect(2.5, 2.5, 5, 5));
        // Column 2 is half covered, as the rectangle starts at x 2.5, while row 4 lies wholly
        // within it. Eight bits cannot hold 0.5 exactly, hence the tolerance. Without antialiasing
        // either full or empty is accepted, but nothing between.
        const double edge = alphaAt(*ctx, 2, 4);
        if (aa)
            EXPECT_NEAR(edge, 0.5, 0.01);
        else
            EXPECT_TRUE(edge == 0.0 || edge == 1.0);
    }
}

}  // namespace
