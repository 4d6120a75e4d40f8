// The picture-panning marker's positions: where the picture sits within the outer bounds.
#include <gtest/gtest.h>

#include "SelectionMarkerImage.h"

using foundation::Rect;

TEST(SelectionMarkerImage, PositionsOfThePictureWithinTheBounds)
{
    const struct {
        Rect selected, outer;
        float horizontal, vertical;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, 0.0f, 0.5f},       // left edge on the bounds' left edge
        {{-100, 0, 200, 100}, {0, 0, 100, 100}, 1.0f, 0.5f},    // right edges meet
        {{-50, -25, 200, 150}, {0, 0, 100, 100}, 0.5f, 0.5f},   // centred both ways
        {{-150, 0, 200, 100}, {0, 0, 100, 100}, 1.0f, 0.5f},    // beyond the right edge: held at 1
        {{10, 0, 200, 100}, {0, 0, 100, 100}, -0.1f, 0.5f},     // not covering the left edge
    };
    for (const auto& c : cases) {
        auto marker = SelectionMarkerImage::cropMarkerForView(nullptr);
        marker->setSelectedRect(c.selected);
        marker->setOuterBoundsRect(c.outer);
        EXPECT_FLOAT_EQ(marker->horizontalOffset(), c.horizontal) << c.selected.origin.x;
        EXPECT_FLOAT_EQ(marker->verticalOffset(), c.vertical) << c.selected.origin.y;
    }
}
