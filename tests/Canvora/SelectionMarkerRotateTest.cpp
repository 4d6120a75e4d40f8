// The pin and rotate layers of the marker family: the pin's hit circle and knob, bearings and
// turned points, the centre with its origin translation, the knob on its arm, trackpad rotation
// and the centre and knob drawn into bitmaps (y up: row 0 of the image is the top).
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarkerRect.h"
#include "SelectionMarkerRotate.h"
#include "gfx/Context.h"

#include <cmath>
#include <numbers>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::expectNear;
using markertest::FakeTargetView;

namespace {

constexpr double kPi = std::numbers::pi;

// The rotate layer on its own: a centre, an angle, the centre handle and the knob.
class Knob : public SelectionMarkerRotate {
public:
    explicit Knob(SelectionMarkerTarget* view) : SelectionMarkerRotate(view) {}
};

struct Canvas {
    std::unique_ptr<gfx::Context> context;
    Canvas() : context(gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB())) {}
    QColor at(int x, int y) const { return context->bitmap().pixelColor(x, context->height() - 1 - y); }
};

bool isWhite(const QColor& c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230 && c.alpha() > 230; }

}  // namespace

TEST(SelectionMarkerPin, HitCircleOfFifteenViewPoints)
{
    auto marker = SelectionMarkerRect::cropMarkerForView(nullptr);
    marker->setSelectedRect(Rect(90, 90, 20, 20));  // the pin stands at the centre (100, 100)
    EXPECT_EQ(marker->selectionPinPoint(), Point(100, 100));
    struct Case {
        double zoom;
        Point point;
        bool hit;
    };
    const Case cases[] = {
        {0.5, Point(129, 100), true}, {0.5, Point(131, 100), false}, {0.5, Point(100, 71), true},
        {2, Point(107, 100), true},   {2, Point(108, 100), false},   {1, Point(110, 110), true},
    };
    for (const Case& c : cases) {
        marker->setTransformationScale(c.zoom, Point(0, 0));
        EXPECT_EQ(marker->pointInSelectionPin(c.point), c.hit) << c.zoom << " " << c.point.x << "," << c.point.y;
    }
    // The object it belongs to is kept, not owned; none at first.
    EXPECT_EQ(marker->selectionObject(), nullptr);
}

TEST(SelectionMarkerPin, TheKnobKeepsItsSizeAtEveryZoom)
{
    for (double zoom : {0.5, 2.0}) {
        auto marker = SelectionMarkerRect::cropMarkerForView(nullptr);
        marker->setSelectedRect(Rect(90, 90, 20, 20));
        marker->setTransformationScale(zoom, Point(10, 20));
        Canvas canvas;
        marker->drawSelectionPin(*canvas.context);
        const int cx = int(100 * zoom) + 10, cy = int(100 * zoom) + 20;
        // The white dot, the grey inside (darker at the bottom), the white rim, then only shadow.
        EXPECT_EQ(canvas.at(cx, cy), QColor(255, 255, 255)) << zoom;
        const QColor inside = canvas.at(cx + 4, cy);
        EXPECT_GT(inside.red(), 55);
        EXPECT_LT(inside.red(), 115);
        EXPECT_LT(canvas.at(cx, cy - 6).red(), canvas.at(cx, cy + 5).red());
        EXPECT_TRUE(isWhite(canvas.at(cx + 8, cy))) << zoom;
        EXPECT_LT(canvas.at(cx + 11, cy).alpha(), 80);
        EXPECT_EQ(canvas.at(cx + 20, cy).alpha(), 0);
    }
}

TEST(SelectionMarkerRotate, BearingsAndTurnedPoints)
{
    struct Case {
        Point point;
        double bearing;
    };
    const Case cases[] = {
        {Point(0, 10), 0},
        {Point(10, 0), kPi / 2},
        {Point(0, -10), kPi},
        {Point(-10, 0), 3 * kPi / 2},
        {Point(-10, -10), 5 * kPi / 4},
        {Point(10, 10), kPi / 4},
        {Point(0, 0), kPi / 2},  // on the centre
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SelectionMarkerRotate::angleBetweenPoint1(c.point, Point(0, 0)), c.bearing, 1e-12) << c.point.x << "," << c.point.y;
    expectNear(SelectionMarkerRotate::rotatePoint(Point(10, 0), Point(0, 0), 90), Point(0, 10), 1e-12);
    expectNear(SelectionMarkerRotate::rotatePoint(Point(12, 5), Point(2, 5), -90), Point(2, -5), 1e-12);
    EXPECT_DOUBLE_EQ(SelectionMarkerRotate::distanceBetweenPoint1(Point(1, 1), Point(4, 5)), 5);
}

TEST(SelectionMarkerRotate, CentreThroughTheOriginTranslation)
{
    Knob knob(nullptr);
    knob.setOriginTranslation(Point(100, 0));
    knob.setCenter(Point(5, 5));
    EXPECT_EQ(knob.grabHandlePoint(SelectionMarker::kGrabCenter), Point(105, 5));
    EXPECT_EQ(knob.center(), Point(5, 5));
}

TEST(SelectionMarkerRotate, TheKnobStaysOneHundredFiftyPointsOut)
{
    struct Case {
        double zoom;
        double angle;
        Point knob;
    };
    const Case cases[] = {
        {1, 0, Point(250, 100)},
        {1, 90, Point(100, -50)},
        {2, 0, Point(175, 100)},
        {1, 270, Point(100, 250)},
    };
    for (const Case& c : cases) {
        Knob knob(nullptr);
        knob.setCenter(Point(100, 100));
        knob.setTransformationScale(c.zoom, Point(0, 0));
        knob.setAngle(c.angle);
        expectNear(knob.grabHandlePoint(SelectionMarker::kGrabRotate), c.knob, 1e-9);
        EXPECT_EQ(knob.currentRotateHandleLength(), 150);
    }
}

TEST(SelectionMarkerRotate, TheKnobIsHitOnlyWhileTurningIsOffered)
{
    Knob knob(nullptr);
    knob.setCenter(Point(100, 100));
    EXPECT_TRUE(knob.pointInGrabHandle(Point(256, 106)));  // a 14-point square
    EXPECT_EQ(knob.resizeHandle(), SelectionMarker::kGrabRotate);
    EXPECT_FALSE(knob.pointInGrabHandle(Point(258, 100)));
    knob.setCanRotate(false);
    EXPECT_FALSE(knob.pointInGrabHandle(Point(250, 100)));
}

TEST(SelectionMarkerRotate, TrackpadRotationTurnsThreeTimesTheOtherWay)
{
    Knob knob(nullptr);
    InputEvent gesture = InputEvent::flagsChanged(0);
    gesture.rotation = 10;
    knob.rotateWithEvent(gesture);
    EXPECT_DOUBLE_EQ(knob.angle(), -30);
    knob.setRotation(12);
    EXPECT_DOUBLE_EQ(knob.angle(), 12);
}

TEST(SelectionMarkerRotate, CentreHandleAndKnobDrawnWhileTurningIsOffered)
{
    FakeTargetView view;
    Knob knob(&view);
    knob.setCenter(Point(100, 100));
    Canvas canvas;
    knob.drawSelectionMarker(*canvas.context);
    // The centre handle: a white ring about (100.5, 100.5) with the grey cross in its middle.
    EXPECT_TRUE(isWhite(canvas.at(104, 104)));
    EXPECT_NEAR(canvas.at(100, 100).red(), 77, 3);
    EXPECT_EQ(canvas.at(100, 103).alpha(), 0);
    // The knob at (250, 100): white disc round a blue middle; the arm between them.
    const QColor middle = canvas.at(250, 100);
    EXPECT_GT(middle.blue(), middle.red() + 60);
    EXPECT_TRUE(isWhite(canvas.at(254, 100)));
    EXPECT_GT(canvas.at(180, 100).alpha() + canvas.at(180, 99).alpha(), 150);
    EXPECT_EQ(canvas.at(180, 110).alpha(), 0);

    // Without turning: neither the centre handle nor the knob.
    knob.setCanRotate(false);
    Canvas plain;
    knob.drawSelectionMarker(*plain.context);
    EXPECT_EQ(plain.at(104, 104).alpha(), 0);
    EXPECT_EQ(plain.at(250, 100).alpha(), 0);
}
