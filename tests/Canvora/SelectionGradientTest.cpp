// The gradient line on the canvas: drawing the line, the model's points through the origin
// translation, end drags free and about a locked centre, turning by the mid-line ends, the knob
// and the trackpad, the text, keys and the state a move or an idle press leaves.
#include <gtest/gtest.h>

#include "IFGradientMarker.h"
#include "MarkerTestSupport.h"
#include "SelectionGradient.h"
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

// Fixture for one gradient marker on a fake view. The view is declared first because the marker
// and the pointer are both built from it: members are initialised in declaration order and
// destroyed in reverse, so the view outlives them.
struct Line {
    FakeTargetView view;
    std::unique_ptr<SelectionGradient> line = SelectionGradient::cropMarkerForView(&view);
    Pointer pointer{view};
    // Scale 1 with no offset makes view points and image points the same numbers, so the tests can
    // press directly at the line's coordinates. The 400 × 200 bounds are also what the percentages
    // in the text are taken of.
    Line()
    {
        line->setContentSize(Size(400, 200));
        line->setOuterBoundsRect(Rect(0, 0, 400, 200));
        line->setTransformationScale(1, Point(0, 0));
    }
    // The line (100, 100) → (300, 100), as the model sets it.
    void setUp()
    {
        // Setting both ends leaves the marker in editing mode, with centre (200, 100), 100 from
        // the centre to each end and angle 270.
        line->setStartPoint(Point(100, 100));
        line->setEndPoint(Point(300, 100));
    }
};

// Select mode, where presses place the ends, and editing, where knobs are dragged, are told apart
// by three flags. All three are checked so that a half-finished switch fails.
bool isEditing(const SelectionGradient& line) { return !line.canSelect() && line.canMove() && line.canResize(); }

}  // namespace

TEST(SelectionGradient, PressDragAndReleaseDrawTheLine)
{
    Line f;
    EXPECT_TRUE(f.line->canSelect());
    EXPECT_FALSE(f.line->canMove());
    f.pointer.press(*f.line, Point(100, 100));
    EXPECT_EQ(f.line->trackingMode(), SelectionMarker::trackingModeSelecting);
    f.pointer.dragInSteps(*f.line, Point(300, 100), 4);
    f.pointer.release(*f.line);
    EXPECT_EQ(f.line->startPoint(), Point(100, 100));
    EXPECT_EQ(f.line->endPoint(), Point(300, 100));
    EXPECT_EQ(f.line->center(), Point(200, 100));
    // The angle is the clockwise bearing from the centre to the start, with 0 pointing up. The
    // start lies to the left, hence 270; swapping the ends puts it on the right, hence 90.
    EXPECT_DOUBLE_EQ(f.line->angle(), 270);
    EXPECT_DOUBLE_EQ(f.line->startDistance(), 100);
    EXPECT_DOUBLE_EQ(f.line->endDistance(), 100);
    EXPECT_TRUE(isEditing(*f.line));

    f.line->swapEndPoints();
    EXPECT_EQ(f.line->startPoint(), Point(300, 100));
    EXPECT_EQ(f.line->endPoint(), Point(100, 100));
    EXPECT_DOUBLE_EQ(f.line->angle(), 90);
    EXPECT_EQ(f.line->center(), Point(200, 100));
    EXPECT_DOUBLE_EQ(f.line->startDistance(), 100);
}

TEST(SelectionGradient, AClickWithoutADragSetsOnlyTheStart)
{
    Line f;
    f.pointer.press(*f.line, Point(100, 100));
    f.pointer.release(*f.line);
    EXPECT_TRUE(f.line->hasStartPoint());
    EXPECT_FALSE(f.line->hasEndPoint());
    // Nothing is measured against an end that does not exist: the line has no length yet.
    EXPECT_EQ(f.line->center(), Point(100, 100));
    EXPECT_DOUBLE_EQ(f.line->startDistance(), 0);
    EXPECT_EQ(f.line->endPoint(), Point(100, 100));
    EXPECT_TRUE(f.line->canSelect());
    // Only the start knob is drawn.
    auto context = gfx::Context::makeBitmap(400, 200, 8, gfx::ColorSpace::deviceRGB());
    f.line->drawSelectionMarker(*context);
    // Bitmap rows count down from the top while the marker's y counts up, so y = 100 in a bitmap
    // 200 high is row 199 - 100 = 99.
    EXPECT_GT(context->bitmap().pixelColor(100, 199 - 100).alpha(), 0);
    // The centre knob would sit here if the line already ran to (300, 100).
    EXPECT_EQ(context->bitmap().pixelColor(200, 199 - 100).alpha(), 0);

    // The next press sets the end, and its release switches to editing.
    f.pointer.press(*f.line, Point(300, 100));
    f.pointer.release(*f.line);
    EXPECT_EQ(f.line->endPoint(), Point(300, 100));
    EXPECT_EQ(f.line->center(), Point(200, 100));
    EXPECT_TRUE(isEditing(*f.line));
}

TEST(SelectionGradient, TheModelsPointsAreLayerRelative)
{
    Line f;
    f.line->setOriginTranslation(Point(10, 20));
    f.line->setStartPoint(Point(100, 100));
    EXPECT_FALSE(isEditing(*f.line));
    f.line->setEndPoint(Point(300, 100));
    EXPECT_TRUE(isEditing(*f.line));
    // kGrabTop is the start's knob. Handle points are in image coordinates, (100, 100) + (10, 20),
    // while startPoint() takes the translation off again.
    EXPECT_EQ(f.line->grabHandlePoint(SelectionMarker::kGrabTop), Point(110, 120));
    EXPECT_EQ(f.line->center(), Point(200, 100));
    EXPECT_EQ(f.line->startPoint(), Point(100, 100));
    // Moving by the centre knob: the text gives the centre against the bounds' size.
    f.pointer.press(*f.line, Point(211, 121));
    ASSERT_EQ(f.line->trackingMode(), SelectionMarker::trackingModeMoving);
    // 200 / 400 and 100 / 200, from the layer-relative centre. The translated centre (210, 120)
    // would read 52.5% and 60.0%.
    EXPECT_EQ(f.line->metricsText(), QStringLiteral("X: 50.0%, Y: 50.0%"));
    f.pointer.drag(*f.line, Point(251, 101));
    expectNear(f.line->startPoint(), Point(140, 80));
    expectNear(f.line->endPoint(), Point(340, 80));
    f.pointer.release(*f.line);
    EXPECT_EQ(f.line->resizeHandle(), SelectionMarker::kGrabNone);
    EXPECT_FALSE(f.line->showGuides());
    // The model's interface reaches the same tool.
    IFGradientMarker* model = f.line.get();
    model->swapEndPoints();
    expectNear(model->startPoint(), Point(340, 80));
}

TEST(SelectionGradient, EndKnobDragsFreeAndAboutTheLockedCentre)
{
    // With Option the centre stays and the opposite end mirrors the drag: the end moves to 310,
    // the start to 90. Without it the opposite end stays and the centre follows, (100 + 310) / 2 =
    // 205.
    struct Case {
        int knob;
        quint64 flags;
        Point start, end, centre;
        double angle;
    };
    const Case cases[] = {
        {SelectionMarker::kGrabBottom, appkit::kOptionKeyMask, Point(90, 100), Point(310, 100), Point(200, 100), 270},
        {SelectionMarker::kGrabBottom, 0, Point(100, 100), Point(310, 100), Point(205, 100), 270},
        {SelectionMarker::kGrabTop, appkit::kOptionKeyMask, Point(90, 100), Point(310, 100), Point(200, 100), 270},
        {SelectionMarker::kGrabTop, 0, Point(90, 100), Point(300, 100), Point(195, 100), 270},
    };
    for (const Case& c : cases) {
        Line f;
        f.setUp();
        const Point knob = f.line->grabHandlePoint(c.knob);
        f.pointer.press(*f.line, knob);
        ASSERT_EQ(f.line->resizeHandle(), c.knob);
        // Both signs point away from the centre, so each case lengthens the line along its own
        // direction and the angle stays 270.
        const double dx = c.knob == SelectionMarker::kGrabTop ? -10 : 10;
        f.pointer.drag(*f.line, Point(knob.x + dx, knob.y), c.flags);
        expectNear(f.line->startPoint(), c.start);
        expectNear(f.line->endPoint(), c.end);
        expectNear(f.line->center(), c.centre);
        EXPECT_NEAR(f.line->angle(), c.angle, 1e-9);
        // The distance shown is half the length: 110 px with the centre locked, 105 px with it
        // free.
        EXPECT_EQ(f.line->metricsText(), QString::asprintf("Distance: %0.0f px, Angle: 270.0\u00b0", f.line->startDistance()));
    }
}

TEST(SelectionGradient, TurningByTheMidLineEndsTheKnobAndTheTrackpad)
{
    {
        // With the centre free, a mid-line end swings the line about the opposite end.
        Line f;
        f.setUp();
        const Point left = f.line->grabHandlePoint(SelectionMarker::kGrabLeft);
        const Point pivot = f.line->grabHandlePoint(SelectionMarker::kGrabRight);
        expectNear(left, Point(200.5, 0.5));
        expectNear(pivot, Point(200.5, 200.5));
        f.pointer.press(*f.line, left);
        ASSERT_EQ(f.line->resizeHandle(), SelectionMarker::kGrabLeft);
        // The radius is taken before the drag, about (200.5, 100.5). The centre must stay on this
        // circle around the opposite end while the line swings.
        const double r = std::hypot(pivot.x - 200, pivot.y - 100);
        f.pointer.drag(*f.line, Point(300, 0));
        const Point c = f.line->center();
        EXPECT_NEAR(std::hypot(c.x - pivot.x, c.y - pivot.y), r, 1e-4);
        // The factor turns radians into degrees. The dragged end lies at bearing angle - 90, so
        // the angle is b + 90, written as b - 270 + 360; here b is about 153.6 and the angle about
        // 243.6.
        const double b = SelectionMarkerRotate::angleBetweenPoint1(Point(300, 0), pivot) * 57.29577951308232;
        EXPECT_NEAR(f.line->angle(), b - 270 + 360, 1e-9);
        EXPECT_EQ(f.line->metricsText(), QString::asprintf("Angle: %0.1f\u00b0", f.line->angle()));
        EXPECT_NEAR(f.line->startDistance(), 100, 1e-9);
    }
    {
        // With Option it turns about the centre.
        Line f;
        f.setUp();
        f.pointer.press(*f.line, f.line->grabHandlePoint(SelectionMarker::kGrabLeft));
        f.pointer.drag(*f.line, Point(300, 0), appkit::kOptionKeyMask);
        EXPECT_EQ(f.line->center(), Point(200, 100));
        // From the centre, (300, 0) is at bearing 135, and 135 + 90 = 225. The start then lies
        // down and to the left.
        EXPECT_NEAR(f.line->angle(), 225, 1e-9);
        expectNear(f.line->startPoint(), Point(200 - 100 * std::sqrt(0.5), 100 - 100 * std::sqrt(0.5)));
    }
    {
        // The knob turns about the centre, keeping the length, and never snaps.
        Line f;
        f.setUp();
        const Point knob = f.line->grabHandlePoint(SelectionMarker::kGrabRotate);
        expectNear(knob, Point(200, 200));  // 100 view points out, at bearing angle + 90
        f.pointer.press(*f.line, knob);
        f.pointer.drag(*f.line, Point(250, 150), appkit::kShiftKeyMask);
        // The pointer is at bearing 45 from the centre and the knob sits at angle + 90, so the
        // angle is 45 - 90 = -45, wrapped to 315.
        EXPECT_NEAR(f.line->angle(), 315, 1e-9);
        expectNear(f.line->startPoint(), Point(200 - 100 * std::sqrt(0.5), 100 + 100 * std::sqrt(0.5)));
    }
    {
        // A trackpad rotation turns the points the model reads, not only the knobs.
        Line f;
        f.setUp();
        InputEvent turn = InputEvent::mouse(InputEvent::Type::Rotate, Point());
        turn.rotation = 10;
        f.line->rotateWithEvent(turn);
        // An event rotation of 10 turns the line by 30 degrees, and a positive rotation lowers the
        // angle: 270 - 30 = 240.
        EXPECT_NEAR(f.line->angle(), 240, 1e-9);
        expectNear(f.line->startPoint(), Point(200 - 100 * std::sin(std::numbers::pi / 3), 100 - 50));
        expectNear(f.line->endPoint(), Point(200 + 100 * std::sin(std::numbers::pi / 3), 100 + 50));
    }
}

TEST(SelectionGradient, TheLockHintKeysAndIdlePresses)
{
    Line f;
    f.setUp();
    f.line->flagsChanged(InputEvent::flagsChanged(appkit::kCommandKeyMask));
    EXPECT_EQ(f.line->metricsText(), QStringLiteral("Lock the center, adjust feather and angle."));
    // During a drag only Option decides.
    f.pointer.press(*f.line, Point(300, 100));
    f.pointer.drag(*f.line, Point(310, 100), appkit::kCommandKeyMask);
    // With Command held the start has not moved, so the centre was not locked; Option would have
    // put the start at 90.
    EXPECT_EQ(f.line->startPoint(), Point(100, 100));
    f.pointer.release(*f.line);
    f.line->flagsChanged(InputEvent::flagsChanged(0));
    EXPECT_TRUE(f.line->metricsText().isEmpty());

    const auto key = [](const char* characters) { return InputEvent::key(InputEvent::Type::KeyDown, QString::fromLatin1(characters)); };
    EXPECT_TRUE(f.line->keyDown(key("S")));
    // The key swaps the ends, so the start is now the end that was just dragged to 310. Upper and
    // lower case letters are both accepted in these key checks.
    EXPECT_EQ(f.line->startPoint(), Point(310, 100));
    EXPECT_TRUE(f.line->keyDown(key("o")));
    EXPECT_TRUE(f.line->showOverlay());
    EXPECT_TRUE(f.line->keyDown(key("M")));
    auto context = gfx::Context::makeBitmap(400, 200, 8, gfx::ColorSpace::deviceRGB());
    f.line->drawSelectionMarker(*context);
    // The line now spans x 100 to 310, which puts its centre knob at 205. With the markers hidden
    // that pixel stays blank, so the same context can be reused for the second drawing.
    EXPECT_EQ(context->bitmap().pixelColor(205, 199 - 100).alpha(), 0);
    EXPECT_EQ(context->bitmap().pixelColor(20, 100).alpha(), 0);
    EXPECT_TRUE(f.line->keyDown(key("m")));
    f.line->drawSelectionMarker(*context);
    EXPECT_GT(context->bitmap().pixelColor(205, 199 - 100).alpha(), 0);

    // A press on nothing starts nothing and leaves nothing highlighted.
    f.pointer.press(*f.line, Point(380, 180));
    EXPECT_EQ(f.line->trackingMode(), SelectionMarker::trackingModeNone);
    EXPECT_EQ(f.line->resizeHandle(), SelectionMarker::kGrabNone);
    EXPECT_FALSE(f.line->showGuides());
}
