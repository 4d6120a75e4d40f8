// The crop marker of a layer stack and the shape marker of a rectangular mask: the crop kept inside
// its bounds, the golden-ratio lines, the brackets and grab strips, and the shape's rubber band and
// layer coordinates.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionCrop.h"
#include "SelectionShape.h"

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::DrawnMarker;
using markertest::FakeTargetView;

namespace {

// Builds a crop marker on the view with its selection and the bounds that limit it; the selection
// may be larger than the bounds.
std::unique_ptr<SelectionCrop> crop(FakeTargetView& view, const Rect& selected, const Rect& bounds)
{
    auto marker = SelectionCrop::cropMarkerForView(&view);
    marker->setSelectedRect(selected);
    marker->setOuterBoundsRect(bounds);
    return marker;
}

TEST(SelectionCrop, AMovedCropStaysInsideItsBounds)
{
    struct Case {
        Rect selected;
        Point press;
        std::vector<Point> drags;
        Rect result;
    };
    // All cases use bounds of 200 x 100. In the last, a move by (1, 1) puts the right edge at 311
    // and the top at 161; pulling them back to 200 and 100 gives x = 200 - 300 = -100 and y = 100
    // - 150 = -50, so the overhang is on the left and bottom.
    const Case cases[] = {
        {Rect(10, 10, 50, 50), Point(35, 35), {Point(20, 35)}, Rect(0, 10, 50, 50)},                // x −5 → 0
        {Rect(10, 10, 50, 50), Point(35, 35), {Point(20, 35), Point(20, 105)}, Rect(0, 50, 50, 50)}, // top 130 → 100
        {Rect(10, 10, 300, 150), Point(35, 35), {Point(36, 36)}, Rect(-100, -50, 300, 150)},        // larger: right and top meet
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        auto marker = crop(view, c.selected, Rect(0, 0, 200, 100));
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, c.press));
        ASSERT_EQ(marker->trackingMode(), SelectionMarker::trackingModeMoving);
        // Drags are sent one by one within a single press, so the second case goes on from a crop
        // already stopped at x = 0.
        for (const Point& p : c.drags)
            marker->mouseDragged(view.drag(p));
        EXPECT_EQ(marker->selectedRect(), c.result) << c.result.origin.x << ", " << c.result.origin.y;
        marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, c.drags.back()));
    }
}

TEST(SelectionCrop, GoldenRatioLinesDivideTheCropFromEitherSide)
{
    const Rect s(0, 0, 1000, 500);
    // The smaller golden section is about 0.382 of a side: 381.97 and 190.98, rounded to whole
    // points.
    EXPECT_EQ(SelectionCrop::phiOffsets(s), Size(382, 191));
    const std::vector<Point> lines = SelectionCrop::guideLineSegments(s, 382, 191);
    // Points come in pairs, horizontal lines first, with their ends 1 point inside the crop.
    // Horizontals lie half a point below the offset, at 191 - 0.5 and 500 - 191 - 0.5; verticals
    // half a point to its right, at 382 + 0.5 and 1000 - 382 + 0.5.
    const std::vector<Point> expected{
        Point(1, 190.5), Point(999, 190.5), Point(1, 308.5), Point(999, 308.5),
        Point(382.5, 1), Point(382.5, 499), Point(618.5, 1), Point(618.5, 499),
    };
    EXPECT_EQ(lines, expected);
}

TEST(SelectionCrop, DrawsTheDarkenedSurroundBracketsAndGuidesWhileDragging)
{
    FakeTargetView view;
    auto marker = crop(view, Rect(50, 50, 200, 100), Rect(0, 0, 300, 200));
    // Phi offsets of a 200 x 100 crop: 76 and 38, so a vertical line at x = 126.5.
    const Point onGuide(126, 70);
    DrawnMarker idle(*marker, view);
    EXPECT_NEAR(idle.at(20, 20).alpha(), 0.65 * 255, 3);  // cropped away, inside the bounds
    EXPECT_EQ(idle.at(350, 250).alpha(), 0);              // outside the bounds
    EXPECT_EQ(idle.at(150, 100).alpha(), 0);              // the crop itself
    EXPECT_TRUE(markertest::isMarkerBlue(idle.at(55, 47)));    // bracket 2 points below the lower-left corner
    EXPECT_TRUE(markertest::isMarkerBlue(idle.at(245, 152)));  // and above the upper-right one
    EXPECT_FALSE(markertest::isMarkerBlue(idle.at(150, 47)));  // no handle mid-edge
    EXPECT_EQ(idle.at(onGuide.x, onGuide.y).alpha(), 0);

    // The press is at the middle of the crop and is never dragged, so tracking alone must bring up
    // the guides and the release must remove them.
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(150, 100)));
    const QColor guide = DrawnMarker(*marker, view).at(onGuide.x, onGuide.y);
    EXPECT_GT(guide.alpha(), 180);
    EXPECT_GT(guide.red(), 200);
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(150, 100)));
    EXPECT_EQ(DrawnMarker(*marker, view).at(onGuide.x, onGuide.y).alpha(), 0);

    // With an empty crop the surround goes as well, although (20, 20) is still inside the bounds.
    marker->setSelectedRect(Rect());
    EXPECT_EQ(DrawnMarker(*marker, view).at(20, 20).alpha(), 0);
}

TEST(SelectionCrop, EdgesAreGrabbedAnywhereBetweenTheBrackets)
{
    struct Case {
        int handle;
        Rect expected;
    };
    // A corner's grab area is an 18-point square centred on it: for the corner (10, 20) it starts
    // at (10 - 9, 20 - 9) = (1, 11). The edge strips fill the gaps between the squares, so the
    // bottom one runs from x = 19 to 101, 82 wide.
    const Rect r(10, 20, 100, 50);
    const Case cases[] = {
        {SelectionMarker::kGrabBottomLeft, Rect(1, 11, 18, 18)},
        {SelectionMarker::kGrabTopRight, Rect(101, 61, 18, 18)},
        {SelectionMarker::kGrabBottom, Rect(19, 11, 82, 18)},
        {SelectionMarker::kGrabTop, Rect(19, 61, 82, 18)},
        {SelectionMarker::kGrabLeft, Rect(1, 29, 18, 32)},
        {SelectionMarker::kGrabRight, Rect(101, 29, 18, 32)},
        {SelectionMarker::kGrabCenter, Rect()},
    };
    // The grab rectangles are worked out from the arguments, so a marker without a view will do.
    auto marker = SelectionCrop::cropMarkerForView(nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(marker->grabHandleRect(c.handle, r, 1.0f), c.expected) << c.handle;
    // A factor of 2 doubles the square to 36 about the same corner: 10 - 18 = -8 and 20 - 18 = 2.
    EXPECT_EQ(marker->grabHandleRect(SelectionMarker::kGrabBottomLeft, r, 2.0f), Rect(-8, 2, 36, 36));

    FakeTargetView view;
    marker = crop(view, Rect(50, 50, 200, 100), Rect(0, 0, 300, 200));
    // 2 points above the bottom edge and 50 from the corner: inside the bottom strip but clear of
    // both corner squares.
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(100, 52)));
    ASSERT_EQ(marker->resizeHandle(), SelectionMarker::kGrabBottom);
    marker->mouseDragged(view.drag(Point(100, 42), 0, -10));
    // The top edge stays at 150 while the bottom goes from 50 to 40, so the height grows to 110.
    EXPECT_EQ(marker->selectedRect(), Rect(50, 40, 200, 110));
    EXPECT_EQ(marker->metricsText(), "200.0 x 110.0 px");
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(100, 42)));
    // The size label lasts only as long as the drag.
    EXPECT_EQ(marker->metricsText(), "");
}

TEST(SelectionCrop, KeepsEveryPressWhileTheRubberBandIsOnAndPinsItsTopLeftCorner)
{
    FakeTargetView view;
    auto marker = crop(view, Rect(50, 50, 200, 100), Rect(0, 0, 300, 200));
    // The pin is 1 point below the top edge, at 150 - 1.
    EXPECT_EQ(marker->selectionPinPoint(), Point(50, 149));
    const InputEvent far = view.mouse(InputEvent::Type::LeftMouseDown, Point(350, 250));
    const InputEvent corner = view.mouse(InputEvent::Type::LeftMouseDown, Point(52, 52));
    EXPECT_TRUE(marker->mouseDownInHandle(far));
    // Once the rubber band is off, a press far outside is no longer kept, while one on a corner
    // handle still is.
    marker->setCanSelect(false);
    EXPECT_FALSE(marker->mouseDownInHandle(far));
    EXPECT_TRUE(marker->mouseDownInHandle(corner));
}

TEST(SelectionShape, KeepsItsRectangleInLayerCoordinates)
{
    auto marker = SelectionShape::cropMarkerForView(nullptr);
    // The translation is added only for positions on the canvas: the pin is at (0 + 100, 10 - 1 +
    // 50), while selectedRect answers what was set.
    marker->setOriginTranslation(Point(100, 50));
    marker->setSelectedRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(marker->selectedRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(marker->selectionPinPoint(), Point(100, 59));  // the pin stands on the canvas
    marker->setSelectedRect(Rect(0.5, 0, 10, 10));           // stored as given
    EXPECT_EQ(marker->grabHandlePoint(SelectionMarker::kGrabBottomLeft), Point(100.5, 50));
}

TEST(SelectionShape, ARubberBandOnceThenMovesAndResizes)
{
    FakeTargetView view;
    auto marker = SelectionShape::cropMarkerForView(&view);
    EXPECT_TRUE(marker->canSelect());
    EXPECT_FALSE(marker->canMove());
    // Nothing has been selected yet, so a press anywhere is kept as the possible start of a band.
    EXPECT_TRUE(marker->mouseDownInHandle(view.mouse(InputEvent::Type::LeftMouseDown, Point(390, 290))));

    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(30, 40)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarker::trackingModeSelecting);
    EXPECT_EQ(marker->startPoint(), Point(30, 40));
    // The band pushes one cursor, which the release has to pop again.
    EXPECT_EQ(view.cursorStack.size(), 1u);
    marker->mouseDragged(view.drag(Point(80, 90)));
    EXPECT_EQ(marker->selectedRect(), Rect(30, 40, 50, 50));
    marker->mouseDragged(view.drag(Point(10, 20)));  // back past the press point
    // The press point (30, 40) is now the upper right corner; the rectangle is put in order and
    // never gets a negative size.
    EXPECT_EQ(marker->selectedRect(), Rect(10, 20, 20, 20));
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(90, 100)));
    // The release point counts as well: the band ends at (90, 100), not at the last drag.
    EXPECT_EQ(marker->selectedRect(), Rect(30, 40, 60, 60));
    EXPECT_TRUE(view.cursorStack.empty());
    // Finishing a band trades selecting for moving, so the next press inside can't start a new
    // rectangle.
    EXPECT_FALSE(marker->canSelect());
    EXPECT_TRUE(marker->canMove());

    // Now a press inside moves it.
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(60, 70)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarker::trackingModeMoving);
    marker->mouseDragged(view.drag(Point(65, 75)));
    EXPECT_EQ(marker->selectedRect(), Rect(35, 45, 60, 60));
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(65, 75)));
}

TEST(SelectionShape, DrawnOnlyWithTheFocusAndWithoutOverlay)
{
    FakeTargetView view;
    auto marker = SelectionShape::cropMarkerForView(&view);
    marker->setSelectedRect(Rect(50, 50, 100, 100));
    DrawnMarker drawn(*marker, view);
    // (100, 50) is the middle of the bottom edge. The point (20, 20) outside the shape stays
    // clear, where a crop would darken it.
    EXPECT_TRUE(markertest::isMarkerBlue(drawn.at(100, 50)));  // the frame
    EXPECT_EQ(drawn.at(20, 20).alpha(), 0);
    marker->setSelectionHasFocus(false);
    // The marker is drawn afresh, and without the focus even the frame is gone.
    EXPECT_EQ(DrawnMarker(*marker, view).at(100, 50).alpha(), 0);
}

}  // namespace
