// The threshold dial: the threshold as the dial's own value at any zoom, the knob on its track,
// the ring that moves out of the knob's way, the opacity by bearing with its stop at full, moving
// by the centre, presses that start nothing, keys and the value label.
#include <gtest/gtest.h>

#include "IFThresholdMarker.h"
#include "MarkerTestSupport.h"
#include "SelectionThreshold.h"
#include "gfx/Context.h"

#include <cmath>
#include <numbers>
#include <vector>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::FakeTargetView;
using markertest::Pointer;

namespace {

struct Dial {
    FakeTargetView view;
    std::unique_ptr<SelectionThreshold> dial = SelectionThreshold::cropMarkerForView(&view);
    Pointer pointer{view};
    Dial()
    {
        dial->setTransformationScale(1, Point(0, 0));
        dial->setCenter(Point(100, 100));
    }
    // Drags the threshold knob to a distance from the centre.
    void dragKnobTo(double distance)
    {
        pointer.press(*dial, dial->grabHandlePoint(SelectionMarker::kGrabRotate));
        ASSERT_EQ(dial->resizeHandle(), SelectionMarker::kGrabRotate);
        pointer.drag(*dial, Point(100 + distance, 100));
    }
};

}  // namespace

TEST(SelectionThreshold, TheThresholdIsTheDialsValueAtEveryZoom)
{
    Dial f;
    // A new dial reads 0 with its knob at the start of the track.
    EXPECT_EQ(f.dial->threshold(), 0);
    EXPECT_EQ(f.dial->grabHandlePoint(SelectionMarker::kGrabRotate), Point(110, 100));
    f.dial->setThreshold(0.5);
    EXPECT_DOUBLE_EQ(f.dial->thresholdDistance(), 105);
    f.dial->setTransformationScale(2, Point(0, 0));
    EXPECT_DOUBLE_EQ(f.dial->threshold(), 0.5);
    EXPECT_DOUBLE_EQ(f.dial->thresholdDistance(), 52.5);  // the same place on the track on screen
    f.dial->setTransformationScale(0.5, Point(0, 0));
    EXPECT_DOUBLE_EQ(f.dial->threshold(), 0.5);
    EXPECT_DOUBLE_EQ(f.dial->thresholdDistance(), 210);
    f.dial->setThreshold(3);
    EXPECT_EQ(f.dial->threshold(), 1);
}

TEST(SelectionThreshold, TheKnobStaysOnItsTrackAndTheRingMovesOutOfItsWay)
{
    struct Case {
        double zoom;
        double distance;  // image units from the centre
        double threshold;
        double ring;
    };
    const Case cases[] = {
        {1, 48, 0.2, 85},      // the inner quarter: the ring moves out
        {1, 67, 0.3, 45},
        {1, 500, 1, 45},       // beyond the track's end
        {1, 2, 0, 85},         // towards the centre it stops at the start
        {2, 24, 0.2, 85},      // 48 view points at zoom 2
        {0.5, 450, 1.0, 45},
    };
    for (const Case& c : cases) {
        Dial f;
        f.dial->setTransformationScale(c.zoom, Point(0, 0));
        f.pointer.zoom = c.zoom;
        f.dial->setThreshold(0.5);
        f.dragKnobTo(c.distance);
        EXPECT_NEAR(f.dial->threshold(), c.threshold, 1e-9) << c.zoom << " " << c.distance;
        EXPECT_EQ(f.dial->opacityRadius(), c.ring) << c.zoom << " " << c.distance;
        EXPECT_EQ(f.dial->metricsText(), QString::asprintf("Threshold: %0.0f%%", c.threshold * 100));
        f.pointer.release(*f.dial);
    }
    // Back out of the inner quarter the ring returns.
    Dial f;
    f.dragKnobTo(48);
    EXPECT_EQ(f.dial->opacityRadius(), 85);
    f.pointer.drag(*f.dial, Point(167, 100));
    EXPECT_EQ(f.dial->opacityRadius(), 45);
    // The knob keeps its place on screen as the zoom changes.
    f.pointer.release(*f.dial);
    const double before = f.dial->threshold();
    f.dial->setTransformationScale(3, Point(0, 0));
    EXPECT_DOUBLE_EQ(f.dial->threshold(), before);
}

TEST(SelectionThreshold, OpacityIsTheBearingOnTheRing)
{
    struct Case {
        double start;
        std::vector<Point> path;
        double opacity;
    };
    const Case cases[] = {
        {0.5, {Point(140, 100)}, 0.25},
        {0.5, {Point(100, 60)}, 0.5},
        {0.5, {Point(60, 100)}, 0.75},
        // Clockwise across the top from near full: it stays full instead of dropping near nothing.
        {0.99, {Point(95, 140), Point(105, 140)}, 1.0},
        // Against the clock it takes the pointer's bearing, however small.
        {0.05, {Point(110, 140), Point(105, 140)}, (std::numbers::pi / 2 - std::atan2(40, 5)) / (2 * std::numbers::pi)},
    };
    for (const Case& c : cases) {
        Dial f;
        f.dial->setOpacity(c.start);
        f.pointer.press(*f.dial, Point(100, 140));
        ASSERT_EQ(f.dial->resizeHandle(), SelectionMarker::kGrabOpacity);
        for (const Point& p : c.path)
            f.pointer.drag(*f.dial, p);
        EXPECT_NEAR(f.dial->opacity(), c.opacity, 1e-6) << c.path.back().x << "," << c.path.back().y;
        EXPECT_EQ(f.dial->metricsText(), QString::asprintf("Opacity: %0.0f%%", c.opacity * 100));
    }
}

TEST(SelectionThreshold, MovingPressesThatStartNothingAndKeys)
{
    Dial f;
    f.dial->setOriginTranslation(Point(10, 20));
    f.dial->setCenter(Point(100, 100));
    EXPECT_EQ(f.dial->grabHandlePoint(SelectionMarker::kGrabCenter), Point(110, 120));
    f.dial->setThreshold(0.5);  // the knob off the centre
    const InputEvent anywhere = f.view.mouse(InputEvent::Type::LeftMouseDown, Point(390, 290));
    EXPECT_TRUE(f.dial->mouseDownInHandle(anywhere));
    f.dial->mouseDown(anywhere);
    EXPECT_EQ(f.dial->trackingMode(), SelectionMarker::trackingModeNone);
    EXPECT_EQ(f.dial->resizeHandle(), SelectionMarker::kGrabNone);
    EXPECT_FALSE(f.dial->showGuides());

    f.pointer.press(*f.dial, Point(112, 118));
    ASSERT_EQ(f.dial->trackingMode(), SelectionMarker::trackingModeMoving);
    f.pointer.drag(*f.dial, Point(132, 98));
    EXPECT_EQ(f.dial->center(), Point(120, 80));
    f.pointer.release(*f.dial);
    EXPECT_EQ(f.dial->resizeHandle(), SelectionMarker::kGrabNone);
    IFThresholdMarker* model = f.dial.get();
    EXPECT_EQ(model->center(), Point(120, 80));
    EXPECT_DOUBLE_EQ(model->threshold(), 0.5);

    const auto key = [](const QString& characters) { return InputEvent::key(InputEvent::Type::KeyDown, characters); };
    EXPECT_TRUE(f.dial->keyDown(key(QStringLiteral("m"))));
    EXPECT_TRUE(f.dial->canMove());
    EXPECT_TRUE(f.dial->keyDown(key(QStringLiteral("O"))));
    EXPECT_TRUE(f.dial->showOverlay());
    EXPECT_TRUE(f.dial->keyDown(key(QString(QChar(appkit::FunctionKey::DownArrow)))));
    EXPECT_EQ(f.dial->center(), Point(120, 80));
}

TEST(SelectionThreshold, TheDialIsDrawnAroundItsCentre)
{
    Dial f;
    f.dial->setThreshold(1);
    f.dial->setOpacity(0.5);
    auto context = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
    f.dial->drawSelectionMarker(*context);
    const auto at = [&context](int x, int y) { return context->bitmap().pixelColor(x, 299 - y); };
    EXPECT_EQ(at(100, 100), QColor(255, 255, 255));           // the white dot in the middle
    EXPECT_GT(at(150, 101).alpha(), 200);                     // the track
    EXPECT_GT(at(100 + 39, 100).alpha(), 0);                  // the ring, right of the centre
    EXPECT_EQ(at(100, 200).alpha(), 0);
    // The ring's filled half (clockwise from the top to the bottom) is darker than the other.
    EXPECT_GT(at(100 + 28, 100 - 28).alpha(), at(100 - 28, 100 - 28).alpha());
}
