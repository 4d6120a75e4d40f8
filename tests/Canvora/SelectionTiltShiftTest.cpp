// The tilt-shift band on the canvas: its knobs and centre-line ends, the lines hit along their
// length on either side, the drags that keep the band symmetric, turning, the claim around the
// band on pictures of any width, the measurement text, keys and drawing.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionTiltShift.h"
#include "gfx/Context.h"

#include <cmath>
#include <numbers>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::expectNear;
using markertest::FakeTargetView;
using markertest::Pointer;

namespace {

// A band through (300, 200) of a 600 × 400 picture at zoom 1, angle 0 (horizontal).
struct Band {
    FakeTargetView view;
    std::unique_ptr<SelectionTiltShift> band = SelectionTiltShift::cropMarkerForView(&view);
    Pointer pointer{view};
    Band()
    {
        band->setContentSize(Size(600, 400));
        band->setCenter(Point(300, 200));
        band->setAngle(0);
        band->setTransformationScale(1, Point(0, 0));
    }
    void expectDistances(double focus, double transition, double width) const
    {
        // Distances from the centre line through its end handles, within their rounding.
        EXPECT_NEAR(band->upperFocusStart(), focus, 0.01);
        EXPECT_NEAR(band->lowerFocusStart(), focus, 0.01);
        EXPECT_NEAR(band->farFocusDistance(), transition, 0.01);
        EXPECT_NEAR(band->nearFocusDistance(), transition, 0.01);
        EXPECT_NEAR(band->transitionWidth(), width, 0.01);
    }
};

}  // namespace

TEST(SelectionTiltShift, NewBandFlagsAndKnobs)
{
    Band f;
    EXPECT_TRUE(f.band->canMove());
    EXPECT_FALSE(f.band->canSelect());
    EXPECT_TRUE(f.band->canResize());
    EXPECT_TRUE(f.band->hideHUDOnMouseUp());
    EXPECT_EQ(f.band->toolBounds(), Rect(0, 0, 600, 400));
    using M = SelectionMarker;
    expectNear(f.band->grabHandlePoint(M::kGrabTop), Point(300, 450));
    expectNear(f.band->grabHandlePoint(M::kGrabBottom), Point(300, -50));
    expectNear(f.band->grabHandlePoint(M::kGrabAuxTop), Point(300, 350));
    expectNear(f.band->grabHandlePoint(M::kGrabAuxBottom), Point(300, 50));
    expectNear(f.band->grabHandlePoint(M::kGrabRotate), Point(450, 200));
    // The centre line's ends where it leaves the picture, half a unit out.
    expectNear(f.band->grabHandlePoint(M::kGrabLeft), Point(-0.5, 200.5));
    expectNear(f.band->grabHandlePoint(M::kGrabRight), Point(600.5, 200.5));
    // Outer bounds replace the picture.
    f.band->setOuterBoundsRect(Rect(100, 0, 300, 400));
    expectNear(f.band->grabHandlePoint(M::kGrabRight), Point(400.5, 200.5));
}

TEST(SelectionTiltShift, LinesAreHitAlongTheirLengthOnTheSideThePointLies)
{
    using M = SelectionMarker;
    struct Case {
        double angle;
        double width;
        Point point;
        int handle;
    };
    // Focus lines at 150 from the centre line, transition lines at 150 + width.
    // 152 units across the centre line of a band turned to `bearing` (on the side it points to, or
    // the other), 100 units along it.
    auto at = [](double bearing, double across) {
        const double r = bearing * std::numbers::pi / 180, q = r + std::numbers::pi / 2;
        return Point(300 + across * std::sin(r) + 100 * std::sin(q), 200 + across * std::cos(r) + 100 * std::cos(q));
    };
    const Case cases[] = {
        {0, 100, Point(100, 353), M::kGrabFocusLineUpper},
        {0, 100, Point(100, 47), M::kGrabFocusLineLower},
        {0, 100, Point(500, 453), M::kGrabTransitionLineUpper},
        {0, 100, Point(500, -52), M::kGrabTransitionLineLower},
        // 3 points from a transition line and 8 from a focus line: the transition line.
        {0, 11, Point(100, 358), M::kGrabTransitionLineUpper},
        // Beyond the picture, on the line's extension.
        {0, 100, Point(-400, 352), M::kGrabFocusLineUpper},
        // Angles set outside one turn are brought into it before the side is decided.
        {-400, 100, at(320, 152), M::kGrabFocusLineUpper},
        {-400, 100, at(320, -152), M::kGrabFocusLineLower},
        {770, 100, at(50, -152), M::kGrabFocusLineLower},
        {-710, 100, at(10, 152), M::kGrabFocusLineUpper},
        {0, 100, Point(100, 300), M::kGrabNone},
    };
    for (const Case& c : cases) {
        Band f;
        f.band->setAngle(c.angle);
        f.band->setTransitionWidth(c.width);
        const bool hit = f.band->pointInGrabHandle(c.point);
        EXPECT_EQ(hit, c.handle != M::kGrabNone) << c.angle << " " << c.point.x << "," << c.point.y;
        if (hit) {
            EXPECT_EQ(f.band->resizeHandle(), c.handle) << c.angle << " " << c.point.x << "," << c.point.y;
        }
    }
}

TEST(SelectionTiltShift, DragsKeepTheBandSymmetric)
{
    {
        // The upper transition knob dragged inward past the focus line stops at it.
        Band f;
        f.pointer.press(*f.band, Point(300, 450));
        EXPECT_EQ(f.band->resizeHandle(), SelectionMarker::kGrabTop);
        f.pointer.dragInSteps(*f.band, Point(300, 280), 4);
        f.expectDistances(150, 150, 0);
        f.pointer.release(*f.band);
    }
    {
        // The lower transition knob dragged outward widens the transition on both sides.
        Band f;
        f.pointer.press(*f.band, Point(300, -50));
        f.pointer.dragInSteps(*f.band, Point(300, -100), 5);
        f.expectDistances(150, 300, 150);
    }
    {
        // With no transition, a focus line cannot be dragged outward; inward it moves both lines.
        Band f;
        f.band->setTransitionWidth(0);
        f.pointer.press(*f.band, Point(100, 351));
        EXPECT_EQ(f.band->resizeHandle(), SelectionMarker::kGrabFocusLineUpper);
        f.pointer.drag(*f.band, Point(100, 380));
        f.expectDistances(150, 150, 0);
        f.pointer.drag(*f.band, Point(100, 300.5));  // the centre line runs at 200.5
        f.expectDistances(100, 100, 0);
    }
    {
        // A focus line dragged out pushes the transition lines by the transition width.
        Band f;
        f.pointer.press(*f.band, Point(100, 48));
        EXPECT_EQ(f.band->resizeHandle(), SelectionMarker::kGrabFocusLineLower);
        f.pointer.drag(*f.band, Point(100, 20.5));
        f.expectDistances(180, 280, 100);
    }
}

TEST(SelectionTiltShift, TurningByTheEndsAndTheKnob)
{
    struct Case {
        Point press;
        Point to;
        quint64 flags;
        double angle;
    };
    const Case cases[] = {
        {Point(600.5, 200.5), Point(300, 100), 0, 90},              // the right end straight below
        {Point(-0.5, 200.5), Point(300, 350), 0, 90},               // the left end straight above
        {Point(450, 200), Point(400, 300), 0, 315},                 // the knob to bearing 45
        {Point(450, 200), Point(400, 300), appkit::kShiftKeyMask, 315},  // never snaps
        {Point(450, 200), Point(300 + 100 * std::sin(0.82), 200 + 100 * std::cos(0.82)), appkit::kShiftKeyMask,
         0.82 * 57.29577951308232 - 90 + 360},
    };
    for (const Case& c : cases) {
        Band f;
        f.pointer.press(*f.band, c.press);
        ASSERT_EQ(f.band->trackingMode(), SelectionMarker::trackingModeResizing) << c.press.x;
        f.pointer.drag(*f.band, c.to, c.flags);
        EXPECT_NEAR(f.band->angle(), c.angle, 1e-9) << c.press.x << " to " << c.to.x << "," << c.to.y;
        // Distances do not change with the turn.
        f.expectDistances(150, 250, 100);
    }
}

TEST(SelectionTiltShift, TheBandIsClaimedOnPicturesOfAnyWidth)
{
    for (double width : {600.0, 12000.0, 14400.0}) {
        Band f;
        f.band->setContentSize(Size(width, 400));
        f.band->setCenter(Point(width / 2, 200));
        // The ends reach the picture's edges however wide it is.
        expectNear(f.band->grabHandlePoint(SelectionMarker::kGrabLeft), Point(-0.5, 200.5));
        expectNear(f.band->grabHandlePoint(SelectionMarker::kGrabRight), Point(width + 0.5, 200.5));
        const auto press = [&f](Point p) { return f.view.mouse(InputEvent::Type::LeftMouseDown, p); };
        // Inside the transition lines and up to 7 view points beyond them.
        EXPECT_TRUE(f.band->mouseDownInHandle(press(Point(width / 2 + 10, 300)))) << width;
        EXPECT_TRUE(f.band->mouseDownInHandle(press(Point(20, 200 + 256)))) << width;
        EXPECT_FALSE(f.band->mouseDownInHandle(press(Point(20, 200 + 258)))) << width;
        // A press on a line well away from the centre grabs it.
        f.pointer.press(*f.band, Point(width - 20, 352));
        EXPECT_EQ(f.band->resizeHandle(), SelectionMarker::kGrabFocusLineUpper) << width;
    }
}

TEST(SelectionTiltShift, MovingAndPressesThatStartNothingLeaveNoHandleBehind)
{
    Band f;
    f.pointer.press(*f.band, Point(302, 198));
    EXPECT_EQ(f.band->trackingMode(), SelectionMarker::trackingModeMoving);
    EXPECT_EQ(f.band->metricsText(), QStringLiteral("300, 200 px"));
    f.pointer.drag(*f.band, Point(352, 148));
    EXPECT_EQ(f.band->center(), Point(350, 150));
    EXPECT_EQ(f.band->metricsText(), QStringLiteral("350, 150 px"));
    f.expectDistances(150, 250, 100);
    f.pointer.release(*f.band);
    EXPECT_EQ(f.band->resizeHandle(), SelectionMarker::kGrabNone);
    EXPECT_FALSE(f.band->showGuides());
    EXPECT_TRUE(f.band->metricsText().isEmpty());

    // Claimed (inside the transition lines) but on no knob or line.
    const InputEvent between = f.view.mouse(InputEvent::Type::LeftMouseDown, Point(100, 150 + 200));
    ASSERT_TRUE(f.band->mouseDownInHandle(between));
    f.band->mouseDown(between);
    EXPECT_EQ(f.band->trackingMode(), SelectionMarker::trackingModeNone);
    EXPECT_EQ(f.band->resizeHandle(), SelectionMarker::kGrabNone);
    EXPECT_FALSE(f.band->showGuides());
}

TEST(SelectionTiltShift, TheTextFollowsTheHandleDragged)
{
    struct Case {
        Point press;
        QString text;
    };
    const Case cases[] = {
        {Point(500, 450), QStringLiteral("Feather: 100")},       // a transition line
        {Point(300, 450), QStringLiteral("Feather: 100")},       // its knob
        {Point(600.5, 200.5), QStringLiteral("Angle: 0.0\u00b0")},
        {Point(500, 350), QStringLiteral("300, 200 px  0.0\u00b0")},  // a focus line
    };
    for (const Case& c : cases) {
        Band f;
        f.pointer.press(*f.band, c.press);
        EXPECT_EQ(f.band->metricsText(), c.text) << c.press.x << "," << c.press.y;
    }
}

TEST(SelectionTiltShift, KeysAndDrawing)
{
    // Focus lines at y 260 and 140, transition lines at 300 and 100.
    Band f;
    f.band->setUpperFocusStart(60);
    f.band->setTransitionWidth(40);
    auto draw = [&f] {
        auto context = gfx::Context::makeBitmap(600, 400, 8, gfx::ColorSpace::deviceRGB());
        f.band->drawSelectionMarker(*context);
        int painted = 0;
        const QImage& bitmap = context->bitmap();
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                painted += bitmap.pixelColor(x, y).alpha() > 0;
        return std::make_pair(painted, bitmap.pixelColor(20, 399 - 260));
    };
    const auto shown = draw();
    EXPECT_GT(shown.first, 0);
    EXPECT_GT(shown.second.alpha(), 0);  // the upper focus line crosses the picture

    const auto key = [](const QString& characters, quint64 flags = 0) {
        return InputEvent::key(InputEvent::Type::KeyDown, characters, 0, flags);
    };
    EXPECT_TRUE(f.band->keyDown(key(QStringLiteral("o"))));
    EXPECT_TRUE(f.band->showOverlay());
    // The overlay reds the blurred side and leaves the sharp strip clear.
    auto context = gfx::Context::makeBitmap(600, 400, 8, gfx::ColorSpace::deviceRGB());
    f.band->drawSelectionMarker(*context);
    const QColor blurred = context->bitmap().pixelColor(20, 399 - 390);
    const QColor sharp = context->bitmap().pixelColor(20, 399 - 200);
    EXPECT_GT(blurred.alpha(), 150);
    EXPECT_GT(blurred.red(), 200);
    EXPECT_EQ(sharp.alpha(), 0);

    EXPECT_TRUE(f.band->keyDown(key(QStringLiteral("M"))));
    EXPECT_EQ(draw().first, 0);
    // Hidden, the band still moves.
    f.pointer.press(*f.band, Point(300, 200));
    f.pointer.drag(*f.band, Point(310, 200));
    EXPECT_EQ(f.band->center(), Point(310, 200));
    f.pointer.release(*f.band);

    // Arrows are used and change nothing the band shows.
    const QString up(QChar(appkit::FunctionKey::UpArrow));
    EXPECT_TRUE(f.band->keyDown(key(up, appkit::kShiftKeyMask)));
    EXPECT_EQ(f.band->center(), Point(310, 200));
    f.expectDistances(60, 100, 40);
    EXPECT_FALSE(f.band->keyDown(InputEvent::key(InputEvent::Type::KeyDown, QString())));
}
