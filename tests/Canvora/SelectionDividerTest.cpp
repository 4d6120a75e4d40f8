// The collage divider's marker: the unit position a drag gives (Shift in hundredths, clamped), the
// band that grabs it at every zoom, the guides it shows and snaps to, its label, and its drawing.
#include <gtest/gtest.h>

#include "IFGuide.h"
#include "MarkerTestSupport.h"
#include "SelectionDivider.h"

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using markertest::DrawnMarker;
using markertest::FakeTargetView;

namespace {

// A vertical divider over the whole height of the usable area `bounds`, its line at pixel midLine.
std::unique_ptr<SelectionDivider> verticalDivider(FakeTargetView& view, const Rect& bounds, double u, double midLine)
{
    auto marker = SelectionDivider::cropMarkerForView(&view);
    marker->setOuterBoundsRect(bounds);
    marker->setDirection(0);
    marker->setStartPoint(Point(u, 0));
    marker->setEndPoint(Point(u, 1));
    marker->setMidLine(midLine);
    return marker;
}

TEST(SelectionDivider, ADragGivesTheUnitPositionInTheUsableArea)
{
    struct Case {
        double x;
        bool shift;
        double u;
    };
    // Usable area 2000 pixels wide at x 20 (a border of 20).
    const Case cases[] = {
        {520, false, 0.25}, {529, false, 0.2545}, {529, true, 0.25}, {530, false, 0.255},
        {530, true, 0.26},  {10, false, 0.0},     {3000, false, 1.0}, {3000, true, 1.0},
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        auto marker = verticalDivider(view, Rect(20, 20, 2000, 1000), 0.25, 520);
        if (c.shift)
            marker->flagsChanged(InputEvent::flagsChanged(appkit::kShiftKeyMask));
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(521, 200)));
        ASSERT_EQ(marker->trackingMode(), SelectionMarker::trackingModeMoving);
        marker->mouseDragged(view.drag(Point(c.x, 200)));
        EXPECT_DOUBLE_EQ(marker->unitOffset(), c.u) << c.x << (c.shift ? " with Shift" : "");
        EXPECT_DOUBLE_EQ(marker->startPoint().x, marker->endPoint().x);
        // The band stays where the divider last put the line.
        EXPECT_EQ(marker->midLine(), 520);
    }

    FakeTargetView view;
    auto horizontal = SelectionDivider::cropMarkerForView(&view);
    horizontal->setOuterBoundsRect(Rect(0, 0, 400, 200));
    horizontal->setDirection(1);
    horizontal->setStartPoint(Point(0, 0.5));
    horizontal->setEndPoint(Point(1, 0.5));
    horizontal->setMidLine(100);
    horizontal->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(200, 103)));
    horizontal->mouseDragged(view.drag(Point(200, 50)));
    EXPECT_DOUBLE_EQ(horizontal->unitOffset(), 0.25);
    EXPECT_EQ(horizontal->positionText(), "Y: 75.00%");  // measured from the top edge
}

TEST(SelectionDivider, TheBandReachesSevenViewPointsEitherSideAtEveryZoom)
{
    struct Case {
        double zoom;
        double offset;
        bool grabbed;
    };
    const Case cases[] = {
        {1, 6, true}, {1, 10, false}, {0.5, 13, true}, {0.5, 15, false},
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        auto marker = verticalDivider(view, Rect(0, 0, 1000, 500), 0.3, 300);
        marker->setTransformationScale(c.zoom, Point(0, 0));
        const Point press((300 + c.offset) * c.zoom, 100 * c.zoom);
        // The marker never keeps a press itself: the editor picks the divider anew each time.
        EXPECT_FALSE(marker->mouseDownInHandle(view.mouse(InputEvent::Type::LeftMouseDown, press)));
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, press));
        EXPECT_EQ(marker->trackingMode() == SelectionMarker::trackingModeMoving, c.grabbed) << c.zoom << " " << c.offset;
        marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, press));
    }
    FakeTargetView view;
    auto marker = verticalDivider(view, Rect(0, 0, 1000, 500), 0.3, 300);
    marker->setStartPoint(Point(0.3, 0.25));
    marker->setEndPoint(Point(0.3, 0.75));
    EXPECT_EQ(marker->grabHandleRect(0, Rect(), 2.0f), Rect(286, 125, 28, 250));  // only the divider's extent
    marker->setTransformationScale(0.5, Point(10, 0));
    marker->resetCursorRectsForView(view);
    ASSERT_EQ(view.cursorRects.size(), 1u);
    EXPECT_EQ(view.cursorRects[0].first, Rect(153, 62.5, 14, 125));
    EXPECT_EQ(view.cursorRects[0].second, appkit::Cursor::Shape::ResizeLeftRight);
}

TEST(SelectionDivider, ShowsTheMirrorGuideWhileDraggingAndSnapsOnlyToTheNearOneAtRelease)
{
    struct Case {
        std::vector<double> guides;  // vertical guides at these x
        double releasedAt;
    };
    const Case cases[] = {
        {{700}, 0.3},       // only the mirror: shown, never snapped to
        {{700, 312}, 0.312}, // a guide within 20 pixels: the line lands on it
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        auto marker = verticalDivider(view, Rect(0, 0, 1000, 500), 0.5, 500);
        auto guides = std::make_shared<IFSelectionGuides>();
        guides->setSnapTolerance(20);
        for (double x : c.guides)
            guides->addGuide(IFGuide::verticalGuide(x, 0, 500));
        marker->setSelectionGuides(guides);
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(500, 100)));
        marker->mouseDragged(view.drag(Point(300, 100)));
        ASSERT_FALSE(marker->guideArray().empty());
        bool mirrorShown = false;
        for (const auto& guide : marker->guideArray())
            mirrorShown |= guide->positionX() == 700;
        EXPECT_TRUE(mirrorShown);
        marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(300, 100)));
        EXPECT_DOUBLE_EQ(marker->unitOffset(), c.releasedAt);
    }
}

TEST(SelectionDivider, KeptOnlyWhileOptionIsAsAtSelection)
{
    auto marker = SelectionDivider::cropMarkerForView(nullptr);
    const struct {
        quint64 atSelection, now;
        bool kept;
    } cases[] = {
        {0, appkit::kOptionKeyMask, false},
        {0, appkit::kShiftKeyMask, true},
        {0, appkit::kCommandKeyMask, true},
        {appkit::kOptionKeyMask, appkit::kOptionKeyMask | appkit::kShiftKeyMask, true},
        {appkit::kOptionKeyMask, 0, false},
    };
    for (const auto& c : cases) {
        marker->setSelectionModifierFlags(c.atSelection);
        EXPECT_EQ(marker->selectionMatchesModifierFlags(c.now), c.kept) << c.atSelection << " " << c.now;
    }
}

TEST(SelectionDivider, DrawsItsLineAndLabelOnlyWithTheFocus)
{
    FakeTargetView view;
    auto marker = verticalDivider(view, Rect(0, 0, 400, 300), 0.25, 100);
    EXPECT_EQ(marker->positionText(), "X: 25.00%");
    DrawnMarker drawn(*marker, view);
    EXPECT_TRUE(markertest::isMarkerBlue(drawn.at(100, 150)));  // 2 points wide about x = 100
    EXPECT_TRUE(markertest::isMarkerBlue(drawn.at(99, 150)));
    EXPECT_EQ(drawn.at(102, 150).alpha(), 0);

    // While moving, the label sits beside the pointer: the bubble at (+10, −30).
    view.pointer = Point(205, 210);  // view point (200, 200)
    const Rect label(212, 172, 40, 12);
    EXPECT_EQ(drawn.opaqueIn(label), 0);
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(100, 150)));
    EXPECT_GT(DrawnMarker(*marker, view).opaqueIn(label), 100);

    marker->setSelectionHasFocus(false);
    drawn = DrawnMarker(*marker, view);
    EXPECT_EQ(drawn.at(100, 150).alpha(), 0);
    EXPECT_EQ(drawn.opaqueIn(label), 0);
}

}  // namespace
