// The floating collage cell's marker: the percentages and angle it labels, the centre kept by a
// resize unless Option is held, and which of its outline and handles show in each state.
#include <gtest/gtest.h>

#include "Canvora/MarkerTestSupport.h"
#include "SelectionLayoutCell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::FakeTargetView;

namespace {

// Records the handles it paints.
struct RecordingCell : SelectionLayoutCell {
    explicit RecordingCell(SelectionMarkerTarget* view) : SelectionLayoutCell(view) {}
    std::vector<int> painted;
    void drawHandle(gfx::Context& context, int handle, const Point& point, unsigned options) override
    {
        painted.push_back(handle);
        SelectionLayoutCell::drawHandle(context, handle, point, options);
    }
    std::vector<int> paint(const SelectionMarkerTarget& view)
    {
        painted.clear();
        markertest::DrawnMarker drawn(*this, view);
        std::vector<int> handles = painted;
        std::sort(handles.begin(), handles.end());
        return handles;
    }
};

// A 640 x 360 frame centred at (1280, 540) on a 2560 x 1440 canvas, shown at zoom 0.1.
std::unique_ptr<RecordingCell> floatingFrame(FakeTargetView& view)
{
    auto marker = std::make_unique<RecordingCell>(&view);
    marker->setMaximumSize(Size(2560, 1440));
    marker->setSelectedRect(Rect(960, 360, 640, 360));
    marker->setTransformationScale(0.1, Point(0, 0));
    return marker;
}

Point inView(const Point& image) { return Point(image.x * 0.1, image.y * 0.1); }

TEST(SelectionLayoutCell, LabelsSizeAndPositionInPercentOfTheCanvas)
{
    FakeTargetView view;
    auto marker = floatingFrame(view);
    EXPECT_EQ(marker->metricsText(), "");
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, inView(Point(1600, 540))));  // the right edge
    ASSERT_EQ(marker->resizeHandle(), SelectionMarker::kGrabRight);
    EXPECT_EQ(marker->metricsText(), "Size: 25.0 x 25.0 %");
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, inView(Point(1600, 540))));

    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, inView(Point(1280, 540))));
    ASSERT_EQ(marker->trackingMode(), SelectionMarker::trackingModeMoving);
    marker->mouseDragged(view.drag(inView(Point(1280, 360))));
    EXPECT_EQ(marker->center(), Point(1280, 360));
    EXPECT_EQ(marker->metricsText(), "Origin: 50.0, 25.0 %");
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, inView(Point(1280, 360))));

    marker->setMaximumSize(Size(0, 0));
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, inView(Point(1280, 360))));
    EXPECT_EQ(marker->metricsText(), "");  // nothing to measure against
}

TEST(SelectionLayoutCell, TurningShowsTheAngleAndOnlyTheKnobAndCentre)
{
    FakeTargetView view;
    auto marker = floatingFrame(view);
    EXPECT_EQ(marker->paint(view), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 14, 19}));
    const Point knob = marker->grabHandlePoint(SelectionMarker::kGrabRotate);
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, inView(knob)));
    ASSERT_EQ(marker->resizeHandle(), SelectionMarker::kGrabRotate);
    // The knob on the bearing 120 degrees from the centre turns the frame by 30.
    const double b = 120 * std::numbers::pi / 180;
    marker->mouseDragged(view.drag(inView(Point(1280 + 200 * std::sin(b), 540 + 200 * std::cos(b)))));
    EXPECT_NEAR(marker->angle(), 30, 1e-6);
    EXPECT_EQ(marker->metricsText(), "Angle: 30.0\u00b0");
    EXPECT_EQ(marker->paint(view), (std::vector<int>{14, 19}));
}

TEST(SelectionLayoutCell, AResizeKeepsTheCentreUnlessOptionIsHeld)
{
    struct Case {
        quint64 flags;
        Rect expected;
    };
    const Case cases[] = {
        {0, Rect(920, 360, 720, 360)},                        // both sides move
        {appkit::kOptionKeyMask, Rect(960, 360, 680, 360)},  // the left edge stays
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        auto marker = floatingFrame(view);
        marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, inView(Point(1600, 540))));
        marker->mouseDragged(view.drag(inView(Point(1640, 540)), 4, 0, c.flags));
        EXPECT_EQ(marker->selectedRect(), c.expected) << c.flags;
    }
}

TEST(SelectionLayoutCell, WhichHandlesAndOutlineShow)
{
    struct Case {
        Rect frame;
        std::vector<int> handles;
    };
    const Case cases[] = {
        {Rect(100, 100, 60, 15), {1, 2, 3, 6, 7, 8, 14, 19}},  // 15 points high: no side handles
        {Rect(100, 100, 10, 40), {}},                          // 10 points wide: none, not even the centre
        {Rect(100, 100, 60, 40), {1, 2, 3, 4, 5, 6, 7, 8, 14, 19}},
    };
    for (const Case& c : cases) {
        FakeTargetView view;
        RecordingCell marker(&view);
        marker.setSelectedRect(c.frame);
        EXPECT_EQ(marker.paint(view), c.handles) << c.frame.size.width << " x " << c.frame.size.height;
    }

    // Moving: no handle at all, the outline stays. Dragging a corner: that corner and the centre,
    // no outline.
    FakeTargetView view;
    RecordingCell marker(&view);
    marker.setSelectedRect(Rect(100, 100, 150, 80));
    // The outline is a path through the corners: its top edge straddles rows 179 and 180.
    EXPECT_TRUE(markertest::isBluish(markertest::DrawnMarker(marker, view).at(140, 180)));
    marker.mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(130, 140)));
    ASSERT_EQ(marker.trackingMode(), SelectionMarker::trackingModeMoving);
    EXPECT_EQ(marker.paint(view), std::vector<int>{});
    EXPECT_TRUE(markertest::isBluish(markertest::DrawnMarker(marker, view).at(140, 180)));
    marker.mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(130, 140)));

    marker.mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, Point(100, 100)));
    ASSERT_EQ(marker.resizeHandle(), SelectionMarker::kGrabBottomLeft);
    EXPECT_EQ(marker.paint(view), (std::vector<int>{1, 14}));
    EXPECT_EQ(markertest::DrawnMarker(marker, view).at(140, 180).alpha(), 0);
}

}  // namespace
