#include "SelectionMarkerBorder.h"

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

}  // namespace
