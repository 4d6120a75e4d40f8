// The callout marker of a text annotation: where the arrow leaves the box and where its bend sits,
// the press that starts a new annotation, the tip and bend handles and their drawing.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarkerAnnotate.h"

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using markertest::DrawnMarker;
using markertest::FakeTargetView;

namespace {

TEST(SelectionMarkerAnnotate, TheArrowLeavesTheSideFacingTheTip)
{
    struct Case {
        Point tip;
        Point start, bend;
    };
    const Case cases[] = {
        {Point(20, 120), Point(100, 125), Point(60, 125)},     // left of the box
        {Point(400, 90), Point(301, 125), Point(350.5, 125)},  // right
        {Point(150, 300), Point(200, 151), Point(200, 225.5)}, // above
        {Point(180, 20), Point(200, 100), Point(200, 60)},     // below
        {Point(150, 120), Point(200, 100), Point(200, 130)},   // inside: the bottom edge
    };
    for (const Case& c : cases) {
        auto marker = SelectionMarkerAnnotate::cropMarkerForView(nullptr);
        marker->setSelectedRect(Rect(100, 100, 200, 50));
        marker->setEndPt(c.tip);
        EXPECT_EQ(marker->calculateStartPt(), c.start) << c.tip.x << ", " << c.tip.y;
        EXPECT_EQ(marker->startPt(), c.start);
        EXPECT_EQ(marker->controlPt(), c.bend) << c.tip.x << ", " << c.tip.y;
        EXPECT_EQ(marker->grabHandlePoint(SelectionMarker::kGrabArrowStart), c.start);
    }
}

TEST(SelectionMarkerAnnotate, AUserBendSurvivesOnlyWhileTheArrowLeavesWhereItDid)
{
    FakeTargetView view;
    auto marker = SelectionMarkerAnnotate::cropMarkerForView(&view);
    marker->setSelectedRect(Rect(100, 100, 200, 50));
    marker->setEndPt(Point(20, 120));
    marker->calculateStartPt();

    // Drag the bend from its default (60, 125) by (−10, 20).
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(60, 125)));
    ASSERT_EQ(marker->resizeHandle(), SelectionMarker::kGrabArrowControl);
    marker->mouseDragged(view.drag(Point(50, 145), -10, 20));
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(50, 145)));
    EXPECT_TRUE(marker->controlPtDefined());
    EXPECT_EQ(marker->controlPt(), Point(50, 145));

    marker->setEndPt(Point(0, 80));  // still left of the box
    marker->calculateStartPt();
    EXPECT_EQ(marker->controlPt(), Point(50, 145));
    marker->setEndPt(Point(400, 80));  // now right of it: the default again
    marker->calculateStartPt();
    EXPECT_EQ(marker->controlPt(), Point(350.5, 125));
}

TEST(SelectionMarkerAnnotate, APressOnAnEmptyMarkerPlacesTheTipAndTheDragMovesIt)
{
    FakeTargetView view;
    auto marker = SelectionMarkerAnnotate::cropMarkerForView(&view);
    marker->setTrackingMode(SelectionMarker::trackingModeSelecting);
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(10, 10)));
    EXPECT_EQ(marker->endPt(), Point(10, 10));
    EXPECT_EQ(marker->selectedRect(), Rect(110, 60, 0, 0));
    EXPECT_EQ(marker->trackingMode(), SelectionMarker::trackingModeResizing);
    EXPECT_EQ(marker->resizeHandle(), SelectionMarker::kGrabArrowEnd);
    marker->mouseDragged(view.drag(Point(15, 7), 5, -3));
    EXPECT_EQ(marker->endPt(), Point(15, 7));
    EXPECT_EQ(marker->selectedRect(), Rect(110, 60, 0, 0));
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(15, 7)));
    EXPECT_EQ(marker->trackingMode(), SelectionMarker::trackingModeNone);
}

TEST(SelectionMarkerAnnotate, BoxHandlesWinOverTheArrowsAndAHiddenBendIsStillGrabbed)
{
    FakeTargetView view;
    auto marker = SelectionMarkerAnnotate::cropMarkerForView(&view);
    marker->setSelectedRect(Rect(100, 100, 200, 50));
    marker->setEndPt(Point(102, 98));  // on the lower-left corner
    marker->setControlPt(Point(40, 40));
    struct Case {
        Point press;
        int handle;
    };
    for (const Case& c : {Case{Point(101, 99), SelectionMarker::kGrabBottomLeft}, Case{Point(42, 38), SelectionMarker::kGrabArrowControl},
                          Case{Point(20, 20), SelectionMarker::kGrabNone}}) {
        marker->setTrackingMode(SelectionMarker::trackingModeNone);
        const bool hit = marker->pointInGrabHandle(c.press);
        EXPECT_EQ(hit, c.handle != SelectionMarker::kGrabNone);
        if (hit) {
            EXPECT_EQ(marker->resizeHandle(), c.handle);
        }
    }
    EXPECT_FALSE(marker->hasControlPt());

    // The tip and bend squares are 14 view points at any zoom.
    marker->setTransformationScale(2, Point(0, 0));
    EXPECT_EQ(marker->rectForGrabHandle(SelectionMarker::kGrabArrowControl, 0.5), Rect(36.5, 36.5, 7, 7));
    marker->resetCursorRectsForView(view);
    ASSERT_GE(view.cursorRects.size(), 2u);
    EXPECT_EQ(view.cursorRects[0].first, Rect(197, 189, 14, 14));  // the tip
    EXPECT_EQ(view.cursorRects[1].first, Rect(73, 73, 14, 14));    // the bend
    // An empty marker waiting for its first press shows the crosshair over the whole view.
    auto fresh = SelectionMarkerAnnotate::cropMarkerForView(&view);
    view.cursorRects.clear();
    fresh->setTrackingMode(SelectionMarker::trackingModeSelecting);
    fresh->resetCursorRectsForView(view);
    ASSERT_FALSE(view.cursorRects.empty());
    EXPECT_EQ(view.cursorRects[0].first, view.viewBounds);
    EXPECT_EQ(view.cursorRects[0].second, appkit::Cursor::Shape::Crosshair);
}

TEST(SelectionMarkerAnnotate, DrawsTheTipTheShownBendAndTheGuideLine)
{
    FakeTargetView view;
    auto marker = SelectionMarkerAnnotate::cropMarkerForView(&view);
    marker->setSelectedRect(Rect(150, 150, 200, 50));
    marker->setEndPt(Point(40, 60));
    marker->setControlPt(Point(100, 100));
    marker->setControlPtDefined(true);
    marker->setStartPt(Point(150, 175));
    DrawnMarker drawn(*marker, view);
    // Each handle is stroked, then filled over its inner half of the outline.
    EXPECT_TRUE(markertest::isBluish(drawn.at(36, 60)));  // the tip's square outline
    EXPECT_EQ(drawn.at(96, 100).alpha(), 0);               // no bend handle...
    EXPECT_EQ(drawn.at(70, 80).alpha(), 0);                // ...and no guide line

    marker->setHasControlPt(true);
    marker->setShowControlPtGuides(true);
    drawn = DrawnMarker(*marker, view);
    EXPECT_TRUE(markertest::isBluish(drawn.at(96, 100)));
    // The guide runs from the start point through the bend to the tip, on pixel centres: from
    // (100.5, 100.5) to (40.5, 60.5) it crosses the pixel (70, 80).
    EXPECT_GT(drawn.at(70, 80).alpha(), 100);
    EXPECT_EQ(marker->controlPt(), Point(100, 100));  // the user's bend survived the redraw

    marker->setSelectedRect(Rect());
    EXPECT_EQ(DrawnMarker(*marker, view).at(36, 60).alpha(), 0);
}

}  // namespace
