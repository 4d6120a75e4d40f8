#include "MarkerTestSupport.h"
#include "SelectionMarkerBorder.h"
#include "gfx/Context.h"

#include <QImage>
#include <gtest/gtest.h>

using foundation::Rect;

namespace {

TEST(SelectionMarkerBorder, WidthsBetweenOuterBoundsAndSelection)
{
    std::unique_ptr<SelectionMarkerBorder> marker = SelectionMarkerBorder::cropMarkerForView(nullptr);
    ASSERT_TRUE(marker);
    EXPECT_FALSE(marker->uniformResize());
    EXPECT_FALSE(marker->drawBoundsFrame());
    EXPECT_TRUE(marker->zeroRect().isEmpty());

    // Rectangles are kept integral.
    marker->setOuterBoundsRect(Rect(0, 0, 1000.4, 800));
    marker->setSelectedRect(Rect(20.5, 30, 950, 720.2));
    EXPECT_EQ(marker->outerBoundsRect(), Rect(0, 0, 1001, 800));
    EXPECT_EQ(marker->selectedRect(), Rect(20, 30, 951, 721));

    struct Case {
        Rect zero;
        double left, right, top, bottom;
    };
    const Case cases[] = {
        {Rect(), 20, 30, 49, 30},                     // measured inwards from the outer bounds
        {Rect(40, 40, 920, 720), 20, 11, -9, 10},     // measured outwards from the zero rectangle
    };
    for (const Case& c : cases) {
        marker->setZeroRect(c.zero);
        EXPECT_EQ(marker->leftBorder(), c.left);
        EXPECT_EQ(marker->rightBorder(), c.right);
        EXPECT_EQ(marker->topBorder(), c.top);
        EXPECT_EQ(marker->bottomBorder(), c.bottom);
    }
}

TEST(SelectionMarkerBorder, FramesTheInnerEdgeWhileIdleAndTheOuterEdge)
{
    markertest::FakeTargetView view;
    auto marker = SelectionMarkerBorder::cropMarkerForView(&view);
    EXPECT_FALSE(marker->canMove());
    EXPECT_FALSE(marker->canSelect());
    marker->setOuterBoundsRect(Rect(0, 0, 200, 100));
    marker->setSelectedRect(Rect(20, 20, 160, 60));
    marker->setDrawBoundsFrame(true);
    marker->setTransformationScale(1, foundation::Point(100, 100));
    auto draw = [&] {
        auto context = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
        marker->drawSelectionMarker(*context);
        return context->makeImage().qimage();
    };
    // Rows counted from the top of a 300-row bitmap; view y grows upwards.
    auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x, 299 - y); };

    QImage drawn = draw();
    EXPECT_EQ(at(drawn, 101, 150).blue(), 229);   // the outer edge, 3 points wide
    EXPECT_EQ(at(drawn, 122, 120).alpha(), 255);  // the inner edge: a dash 6 on, 4 off
    EXPECT_EQ(at(drawn, 127, 120).alpha(), 0);     // ... in a gap of the dashes
    EXPECT_EQ(at(drawn, 150, 150).alpha(), 0);     // the opening stays clear

    // A drag in progress hides both frames (the square edge handles stay); the dark overlay dims
    // the view around the opening.
    marker->setTrackingMode(SelectionMarkerRect::trackingModeResizing);
    marker->setDarkOverlay(true);
    drawn = draw();
    EXPECT_EQ(at(drawn, 140, 120).alpha(), 0);
    EXPECT_GT(at(drawn, 122, 122).alpha(), 200);   // the lower-left handle's square
    EXPECT_EQ(at(drawn, 101, 150).red(), 255);     // white overlay over the band
    EXPECT_EQ(at(drawn, 2, 2).alpha(), 0);         // 5 points in from the view's edge
    EXPECT_EQ(at(drawn, 150, 150).alpha(), 0);

    marker->setSelectedRect(Rect());
    EXPECT_EQ(at(draw(), 101, 150).alpha(), 0);    // an empty selection draws nothing
}

}  // namespace
