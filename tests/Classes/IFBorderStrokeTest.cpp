#include "AttributeTableChecks.h"
#include "BorderTestSupport.h"
#include "MarkerMakingCanvas.h"
#include "IFBorder.h"
#include "IFBorderStroke.h"
#include "SelectionMarkerBorder.h"

#include "gfx/Context.h"

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;

namespace {

// A 40-pixel uniform band in (0, 0, 1000, 800): inner rectangle (40, 40, 920, 720).
struct StrokeFixture : ::testing::Test {
    FakeBorderEngine engine;
    IFBorder band{&engine};
    IFBorderStroke* stroke = nullptr;

    void SetUp() override
    {
        band.setBorderThickness(40);
        band.setFrameRect(Rect(0, 0, 1000, 800));
        stroke = band.strokeArray()[0].get();
    }
    void configure(double offset, double thickness, qulonglong align)
    {
        stroke->setStrokeOffset(offset);
        stroke->setStrokeThickness(thickness);
        stroke->setStrokeAlign(align);
    }
};

Rect grownBy(const Rect& r, double d) { return Rect(r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d); }

TEST_F(StrokeFixture, AlignmentShiftsTheLine)
{
    const Rect inner(40, 40, 920, 720);
    const Rect frame(0, 0, 1000, 800);
    struct Case {
        double offset, thickness;
        qulonglong align;
        bool innerHalf;
        double reference;  // how far the reference line lies out from the inner edge (inner half) or in from the frame
        double line;       // the same for the drawn line
    };
    const Case cases[] = {
        {10, 4, 1, true, 10, 10},   // centred
        {10, 4, 3, true, 10, 12},   // moved outwards by half the width
        {10, 4, 0, true, 10, 10},   // 10 is not below 2: nothing to keep from the edge
        {10, 4, 2, true, 10, 10},   // centred in the inner half
        {1, 3, 0, true, 1, 2},      // 1 < 1.5: moved outwards by floor(1.5)
        {20, 4, 1, true, 20, 20},   // exactly half the band still counts as inner
        {30, 4, 1, false, 10, 10},
        {30, 4, 2, false, 10, 12},  // moved inwards in the outer half
        {30, 4, 3, false, 10, 10},  // centred in the outer half
        {39, 4, 0, false, 1, 3},    // 1 from the outer edge, below 2: moved inwards
    };
    for (const Case& c : cases) {
        configure(c.offset, c.thickness, c.align);
        EXPECT_EQ(stroke->isInInnerHalf(), c.innerHalf) << c.offset << "/" << c.align;
        const Rect reference = c.innerHalf ? grownBy(inner, c.reference) : grownBy(frame, -c.reference);
        const Rect line = c.innerHalf ? grownBy(inner, c.line) : grownBy(frame, -c.line);
        EXPECT_EQ(stroke->strokeFrameRect(), reference) << c.offset << "/" << c.align;
        EXPECT_EQ(stroke->strokeLineRect(1), line) << c.offset << "/" << c.align;
    }
}

TEST_F(StrokeFixture, LetterboxStrokesSpanTheFullWidth)
{
    band.setBorderStyle(2);
    band.setBorderTopThickness(50);
    band.setBorderBottomThickness(30);
    configure(10, 4, 3);
    // Inner rectangle (0, 30, 1000, 720): only the top and bottom lines move.
    EXPECT_EQ(stroke->strokeFrameRect(), Rect(0, 20, 1000, 740));
    EXPECT_EQ(stroke->strokeLineRect(1), Rect(0, 18, 1000, 744));
}

TEST_F(StrokeFixture, ScaledLineIsIntegral)
{
    configure(10, 4, 1);
    // (30, 30, 940, 740) at a quarter: (7.5, 7.5, 235, 185) made integral.
    EXPECT_EQ(stroke->strokeLineRect(0.25), Rect(7, 7, 236, 186));
}

TEST_F(StrokeFixture, CurvedOnlyInTheInnerHalfOfARoundedOrBentBand)
{
    configure(10, 2, 1);
    EXPECT_FALSE(stroke->isCurved());
    band.setBorderRoundedRadius(20);
    EXPECT_TRUE(stroke->isCurved());
    stroke->setStrokeOffset(30);
    EXPECT_FALSE(stroke->isCurved());  // the outer half is always drawn straight
    band.setBorderRoundedRadius(0);
    band.setBorderBend(5);
    stroke->setStrokeOffset(5);
    EXPECT_TRUE(stroke->isCurved());
}

TEST_F(StrokeFixture, SettersRoundAndAskTheBandToRedraw)
{
    engine.resetCounts();
    stroke->setStrokeOffset(10.6);
    stroke->setStrokeThickness(2.4);
    stroke->setStrokeAlign(3);
    stroke->setDrawStroke(true);
    EXPECT_EQ(stroke->strokeOffset(), 11);
    EXPECT_EQ(stroke->strokeThickness(), 2);
    EXPECT_EQ(engine.displayRequests, 4);
    // No change: nothing happens.
    stroke->setStrokeThickness(2.2);
    stroke->setStrokeAlign(3);
    EXPECT_EQ(engine.displayRequests, 4);

    stroke->setStrokeNSColor(QColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(stroke->strokeColor().components(), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(stroke->strokeColor().colorSpace().model(), gfx::ColorSpace::Model::RGB);
}

TEST_F(StrokeFixture, HitTestingAroundTheLine)
{
    configure(10, 4, 1);  // reference rectangle (30, 30, 940, 740)
    struct Case {
        Point p;
        bool hit;
        double distance;
    };
    const Case cases[] = {
        {{21, 400}, true, 9},
        {{19, 400}, false, 11},
        {{39, 400}, true, 9},    // inside the rectangle, 9 from its edge
        {{41, 400}, false, 11},
        {{500, 400}, false, 370},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stroke->containsPoint(c.p), c.hit) << c.p.x;
        EXPECT_DOUBLE_EQ(stroke->distanceFromPoint(c.p), c.distance) << c.p.x;
    }
}

TEST_F(StrokeFixture, MarkerMeasuresFromTheInnerEdge)
{
    configure(10, 4, 1);
    markertest::MarkerMakingCanvas canvas;
    SelectionMarkerBorder* marker = stroke->selectionMarkerWithView(canvas);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(stroke->selectionMarkerWithView(canvas), marker);  // made once, kept
    EXPECT_FALSE(marker->drawSelectionFrame());
    EXPECT_FALSE(marker->drawBoundsFrame());
    EXPECT_TRUE(marker->uniformResize());
    EXPECT_EQ(marker->selectedRect(), Rect(30, 30, 940, 740));
    EXPECT_EQ(marker->outerBoundsRect(), Rect(0, 0, 1000, 800));
    EXPECT_EQ(marker->zeroRect(), Rect(40, 40, 920, 720));
    EXPECT_EQ(marker->leftBorder(), 10);

    marker->setSelectedRect(Rect(15, 15, 970, 770));
    stroke->selectionMarkerChanged(marker);
    EXPECT_EQ(stroke->strokeOffset(), 25);

    stroke->selectionWillStartLiveUpdate();
    EXPECT_TRUE(engine.liveUpdate);
    stroke->selectionDidEndLiveUpdate();
    EXPECT_FALSE(engine.liveUpdate);
}

TEST_F(StrokeFixture, Dictionary)
{
    // Absent keys read 0 or NO; reals are read as integers.
    stroke->setStrokeThickness(5);
    stroke->setStrokeOffset(7);
    stroke->setDrawStroke(true);
    engine.resetCounts();
    stroke->setAttributes({{kIFAttributeStrokeThickness, 2.6f}});
    EXPECT_EQ(stroke->strokeThickness(), 2);
    EXPECT_EQ(stroke->strokeOffset(), 0);
    EXPECT_EQ(stroke->strokeAlign(), 0u);
    EXPECT_FALSE(stroke->drawStroke());
    EXPECT_EQ(engine.displayRequests, 0);  // reading asks for no redraw
    EXPECT_EQ(stroke->strokeColor().components(), (std::vector<double>{0, 0, 0, 1}));  // colour kept

    configure(12, 3, 2);
    stroke->setDrawStroke(true);
    stroke->setStrokeColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.5, 0.25, 0, 1}));
    const QVariantMap written = stroke->attributes();
    EXPECT_EQ(written.value(kIFAttributeStrokeThickness).typeId(), QMetaType::Float);
    EXPECT_EQ(written.value(kIFAttributeStrokeAlign).typeId(), QMetaType::LongLong);
    EXPECT_EQ(written.value(kIFAttributeDrawStroke).typeId(), QMetaType::Bool);
    EXPECT_EQ(written.size(), 5);

    IFBorderStroke copy;
    copy.setParentBorder(&band);
    copy.setAttributes(written);
    EXPECT_EQ(copy.attributes(), written);
    EXPECT_EQ(copy.strokeAlign(), 2u);
    EXPECT_EQ(copy.strokeColor().components(), (std::vector<double>{0.5, 0.25, 0, 1}));
}

// Lines drawn by a stroke of a 20-pixel band in a 100 x 80 bitmap (inner rectangle (20, 20, 60, 40)).
struct StrokeDrawing : ::testing::Test {
    FakeBorderEngine engine;
    IFBorder band{&engine};
    IFBorderStroke* stroke = nullptr;
    std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(100, 80, 8, gfx::ColorSpace::sRGB());

    void SetUp() override
    {
        band.setBorderThickness(20);
        band.setFrameRect(Rect(0, 0, 100, 80));
        stroke = band.strokeArray()[0].get();
        stroke->setDrawStroke(true);
        stroke->setStrokeThickness(2);
        stroke->setStrokeOffset(5);
        stroke->setStrokeAlign(1);
        stroke->setStrokeColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 0, 1, 1}));
    }
    // Alpha of the pixel whose lower-left corner is (x, y) in y-up coordinates.
    int alphaAt(int x, int y) const { return qAlpha(context->bitmap().pixel(x, 79 - y)); }
    int blueAt(int x, int y) const { return qBlue(context->bitmap().pixel(x, 79 - y)); }
};

TEST_F(StrokeDrawing, StraightRectangleWithHardEdges)
{
    // Reference rectangle (15, 15, 70, 50); a 2-pixel line centred on it covers pixels 14 and 15.
    stroke->drawInContext(*context, 1);
    struct Case {
        int x, y, alpha;
    };
    const Case cases[] = {{14, 40, 255}, {15, 40, 255}, {13, 40, 0}, {16, 40, 0}, {50, 64, 255}, {50, 14, 255}, {50, 40, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(alphaAt(c.x, c.y), c.alpha) << c.x << "," << c.y;
    EXPECT_EQ(blueAt(14, 40), 255);
    EXPECT_TRUE(context->shouldAntialias());  // the state is as it was
}

TEST_F(StrokeDrawing, SwitchedOffDrawsNothing)
{
    stroke->setDrawStroke(false);
    stroke->drawInContext(*context, 1);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(alphaAt(x, 40), 0) << x;
}

TEST_F(StrokeDrawing, LetterboxDrawsTwoHorizontalLines)
{
    band.setBorderStyle(2);
    band.setBorderTopThickness(20);
    band.setBorderBottomThickness(20);
    // Inner rectangle (0, 20, 100, 40); lines at y 15 and 65 across the full width.
    stroke->drawInContext(*context, 1);
    EXPECT_EQ(alphaAt(50, 15), 255);
    EXPECT_EQ(alphaAt(50, 64), 255);
    EXPECT_EQ(alphaAt(2, 15), 255);
    EXPECT_EQ(alphaAt(2, 40), 0);  // no side lines
    EXPECT_EQ(alphaAt(97, 40), 0);
}

TEST_F(StrokeDrawing, RoundedBandRoundsTheCorners)
{
    band.setBorderRoundedRadius(10);
    ASSERT_TRUE(stroke->isCurved());
    stroke->drawInContext(*context, 1);
    EXPECT_GT(alphaAt(50, 64), 200);  // the middle of the top line
    EXPECT_EQ(alphaAt(15, 64), 0);    // the corner is cut by the radius of 15
}

TEST_F(StrokeDrawing, BentBandFollowsTheBarrel)
{
    band.setBorderBend(8);
    ASSERT_TRUE(stroke->isCurved());
    stroke->drawInContext(*context, 1);
    // The line rectangle (15, 15, 70, 50) shrinks by the bend inset 4 to (19, 19, 62, 42), whose
    // sides bulge outwards by half the bend at their middles: the left side passes x = 15 at
    // mid-height and returns to x = 19 at the corners.
    EXPECT_GT(std::max(alphaAt(14, 40), alphaAt(15, 40)), 100);
    EXPECT_EQ(alphaAt(19, 40), 0);
    EXPECT_EQ(alphaAt(14, 21), 0);
    EXPECT_GT(std::max(alphaAt(18, 21), alphaAt(19, 21)), 0);
    EXPECT_EQ(alphaAt(50, 40), 0);
}

}  // namespace

TEST_F(StrokeFixture, TheTableDrivesTheDictionary)
{
    attributetable::Subject<IFBorderStroke> subject;
    subject.make = [this] {
        auto made = std::make_unique<IFBorderStroke>();
        made->setParentBorder(&band);
        return made;
    };
    subject.change = [](IFBorderStroke& s) {
        s.setStrokeThickness(3);
        s.setStrokeOffset(5);
        s.setStrokeAlign(IFBorderStroke::AlignCenterOrInwards);
        s.setStrokeColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.25, 0.5, 0.75, 1}));
    };
    attributetable::expectTableDrivesAttributes(IFBorderStroke::attributeTable(), subject);
}
