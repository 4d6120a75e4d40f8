// What every rectangle marker shares, shown on the image marker: the canvas's zoom and scroll,
// events through the target view, the move drag with its cursors, Escape, and a view that goes.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarkerImage.h"

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using markertest::FakeTargetView;

namespace {

TEST(SelectionMarkerRect, ZoomAndScrollMapViewAndImageCoordinates)
{
    auto marker = SelectionMarkerImage::cropMarkerForView(nullptr);
    marker->setTransformationScale(2, Point(10.7, 20.2));  // the translation is floored
    EXPECT_EQ(marker->convertPoint(Point(30, 40)), Point(10, 10));
    EXPECT_EQ(marker->adjustRectToView(Rect(0, 0, 5, 5)), Rect(10, 20, 10, 10));
    // Without a view an event's window location stands for the view point.
    EXPECT_EQ(marker->locationOfEvent(InputEvent::mouse(InputEvent::Type::LeftMouseDown, Point(30, 40))), Point(10, 10));

    marker->setSelectedRect(Rect(10.4, 20.6, 5.2, 5.2));
    EXPECT_EQ(marker->selectedRect(), Rect(10, 20, 6, 6));
    marker->setSelectedRect(Rect(7, 8, 0, 5));
    EXPECT_EQ(marker->selectedRect(), Rect());
    marker->setOuterBoundsRect(Rect());
    EXPECT_FALSE(marker->hasOuterBounds());

    EXPECT_EQ(marker->contentScale(), 1.0);
    marker->setContentScale(0.25);
    EXPECT_EQ(marker->contentScale(), 0.25);
    EXPECT_EQ(marker->transformationScale(), 2.0);  // the zoom is apart from the content step
}

TEST(SelectionMarkerRect, ADragMovesTheSelectionWithTheClosedHand)
{
    FakeTargetView view;
    auto marker = SelectionMarkerImage::cropMarkerForView(&view);
    EXPECT_EQ(marker->target(), &view);
    marker->setTransformationScale(2, Point(0, 0));
    marker->setSelectedRect(Rect(0, 0, 100, 100));

    // A press outside the picture does nothing.
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(300, 10)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarkerRect::trackingModeNone);
    EXPECT_TRUE(view.cursorStack.empty());

    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(20, 20)));  // image (10, 10)
    EXPECT_EQ(marker->trackingMode(), SelectionMarkerRect::trackingModeMoving);
    EXPECT_EQ(view.cursorStack, std::vector<appkit::Cursor>{appkit::Cursor::Shape::ClosedHand});
    EXPECT_EQ(view.cursorInvalidations, 1);
    marker->mouseDragged(view.mouse(InputEvent::Type::LeftMouseDragged, Point(41, 29)));  // image (20.5, 14.5)
    EXPECT_EQ(marker->selectedRect(), Rect(11, 5, 100, 100));  // whole pixels
    // With Shift the raw deltas move it, unscaled and with y down.
    InputEvent fine = view.mouse(InputEvent::Type::LeftMouseDragged, Point(400, 400), appkit::kShiftKeyMask);
    fine.deltaX = 3;
    fine.deltaY = 2;
    marker->mouseDragged(fine);
    EXPECT_EQ(marker->selectedRect(), Rect(14, 3, 100, 100));
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(0, 0)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarkerRect::trackingModeNone);
    EXPECT_TRUE(view.cursorStack.empty());
    EXPECT_EQ(view.cursorInvalidations, 2);

    // Escape puts back the selection the last press found.
    EXPECT_TRUE(marker->keyDown(InputEvent::key(InputEvent::Type::KeyDown, QString(QChar(27)))));
    EXPECT_EQ(marker->selectedRect(), Rect(0, 0, 100, 100));
}

TEST(SelectionMarkerRect, AMarkerOutlivingItsViewSeesNone)
{
    std::unique_ptr<SelectionMarkerImage> marker;
    {
        FakeTargetView view;
        marker = SelectionMarkerImage::cropMarkerForView(&view);
        EXPECT_NE(marker->target(), nullptr);
    }
    EXPECT_EQ(marker->target(), nullptr);
    marker->setSelectedRect(Rect(0, 0, 50, 50));
    marker->mouseDown(InputEvent::mouse(InputEvent::Type::LeftMouseDown, Point(10, 10)));
    marker->mouseUp(InputEvent::mouse(InputEvent::Type::LeftMouseUp, Point(10, 10)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarkerRect::trackingModeNone);
}

}  // namespace
