// The focus ellipse on the canvas: the first circle, the knobs and the feather band, radius,
// feather and turning drags, the presses it keeps, keys, and the mask interfaces it answers.
#include <gtest/gtest.h>

#include "IFEllipseMarker.h"
#include "MarkerTestSupport.h"
#include "SelectionDefocus.h"
#include "IFMaskShape.h"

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

struct Ellipse {
    FakeTargetView view;
    std::unique_ptr<SelectionDefocus> ellipse = SelectionDefocus::cropMarkerForView(&view);
    Pointer pointer{view};
    Ellipse() { ellipse->setTransformationScale(1, Point(0, 0)); }
    // An ellipse placed by a model, centre (200, 150).
    void place(Size radii, double angle = 0, double feather = 100)
    {
        ellipse->setCenter(Point(200, 150));
        ellipse->setFocusRadii(radii);
        ellipse->setAngle(angle);
        ellipse->setFeather(feather);
    }
    bool keeps(Point p) { return ellipse->mouseDownInHandle(view.mouse(InputEvent::Type::LeftMouseDown, p)); }
};

}  // namespace

TEST(SelectionDefocus, TheFirstDragDrawsACircleFromThePress)
{
    Ellipse f;
    ASSERT_TRUE(f.ellipse->canSelect());
    EXPECT_TRUE(f.keeps(Point(5, 5)));
    // A click leaves the tool waiting.
    f.pointer.press(*f.ellipse, Point(100, 100));
    f.pointer.release(*f.ellipse);
    EXPECT_EQ(f.ellipse->focusRadii(), Size(0, 0));
    EXPECT_TRUE(f.ellipse->canSelect());
    EXPECT_EQ(f.ellipse->trackingMode(), SelectionMarker::trackingModeSelecting);
    EXPECT_FALSE(f.ellipse->pointInGrabHandle(Point(100, 100)));
    // The next drag draws it.
    f.pointer.press(*f.ellipse, Point(100, 100));
    f.pointer.dragInSteps(*f.ellipse, Point(130, 140), 3);
    f.pointer.release(*f.ellipse);
    EXPECT_EQ(f.ellipse->center(), Point(100, 100));
    EXPECT_EQ(f.ellipse->focusRadii(), Size(50, 50));
    EXPECT_FALSE(f.ellipse->canSelect());
    EXPECT_EQ(f.ellipse->trackingMode(), SelectionMarker::trackingModeNone);
    // From now on presses outside the ellipse grown by the feather and 8 points go to the canvas.
    EXPECT_TRUE(f.keeps(Point(100 + 157, 100)));
    EXPECT_FALSE(f.keeps(Point(100 + 159, 100)));
}

TEST(SelectionDefocus, PlacingTheCentreEndsWaitingForACircle)
{
    Ellipse f;
    f.ellipse->setOriginTranslation(Point(10, 20));
    f.place(Size(100, 60));
    EXPECT_FALSE(f.ellipse->canSelect());
    EXPECT_EQ(f.ellipse->center(), Point(200, 150));
    EXPECT_EQ(f.ellipse->grabHandlePoint(SelectionMarker::kGrabCenter), Point(210, 170));
    EXPECT_FALSE(f.keeps(Point(210 + 209, 170)));
    EXPECT_TRUE(f.keeps(Point(210 + 207, 170)));
}

TEST(SelectionDefocus, KnobsSitOnTheTurnedEllipse)
{
    using M = SelectionMarker;
    Ellipse f;
    f.place(Size(100, 60), 90, 30);
    // Turned clockwise by 90: the first radius points down.
    expectNear(f.ellipse->grabHandlePoint(M::kGrabRight), Point(200, 50));
    expectNear(f.ellipse->grabHandlePoint(M::kGrabTop), Point(260, 150));
    expectNear(f.ellipse->grabHandlePoint(M::kGrabAuxTop), Point(290, 150));
    expectNear(f.ellipse->grabHandlePoint(M::kGrabAuxLeft), Point(200, 280));
    // The rotate arm is 50 points while the first radius lies between 80 and 120 points, else 100.
    expectNear(f.ellipse->grabHandlePoint(M::kGrabRotate), Point(200, 100));
    f.ellipse->setFocusRadii(Size(150, 60));
    expectNear(f.ellipse->grabHandlePoint(M::kGrabRotate), Point(200, 50));
    f.ellipse->setTransformationScale(2, Point(0, 0));
    expectNear(f.ellipse->grabHandlePoint(M::kGrabRotate), Point(200, 100));  // 100 points are 50 units
}

TEST(SelectionDefocus, HitTesting)
{
    using M = SelectionMarker;
    struct Case {
        Size radii;
        Point point;
        int handle;
    };
    const double d = 300 / std::sqrt(2.0);  // along the diagonal, away from every knob
    const Case cases[] = {
        {Size(100, 60), Point(250, 150), M::kGrabRotate},
        {Size(200, 200), Point(250, 150), M::kGrabNone},  // a circle offers no rotate knob
        {Size(200, 200), Point(200, 350), M::kGrabTop},
        {Size(200, 200), Point(200, 456), M::kGrabAuxTop},
        // The feather outline of a circle: a band of 8 points either side.
        {Size(200, 200), Point(200 + (300 + 7) / std::sqrt(2.0), 150 + (300 + 7) / std::sqrt(2.0)), M::kGrabRing},
        {Size(200, 200), Point(200 + (300 - 7) / std::sqrt(2.0), 150 + (300 - 7) / std::sqrt(2.0)), M::kGrabRing},
        {Size(200, 200), Point(200 + (300 + 9) / std::sqrt(2.0), 150 + (300 + 9) / std::sqrt(2.0)), M::kGrabNone},
        {Size(200, 200), Point(200 + d, 150 + d), M::kGrabRing},
        // Of an ellipse: 16 points either side.
        {Size(200, 120), Point(200, 150 + 220 + 15), M::kGrabRing},
        {Size(200, 120), Point(200 - 300 - 17, 150), M::kGrabNone},
    };
    for (const Case& c : cases) {
        Ellipse f;
        f.place(c.radii);
        const bool hit = f.ellipse->pointInGrabHandle(c.point);
        EXPECT_EQ(hit, c.handle != M::kGrabNone) << c.radii.width << " " << c.point.x << "," << c.point.y;
        if (hit) {
            EXPECT_EQ(f.ellipse->resizeHandle(), c.handle) << c.radii.width << " " << c.point.x << "," << c.point.y;
        }
    }
    // A point on the outline is outside; no radius, no inside.
    EXPECT_FALSE(SelectionDefocus::pointInEllipse(Point(100, 0), Point(0, 0), Size(100, 50), 0));
    EXPECT_TRUE(SelectionDefocus::pointInEllipse(Point(99, 0), Point(0, 0), Size(100, 50), 0));
    EXPECT_TRUE(SelectionDefocus::pointInEllipse(Point(0, 99), Point(0, 0), Size(100, 50), 90));
    EXPECT_FALSE(SelectionDefocus::pointInEllipse(Point(1, 0), Point(0, 0), Size(0, 50), 0));
}

TEST(SelectionDefocus, RadiusFeatherAndTurningDrags)
{
    {
        // A feather knob follows the pointer's distance outside the ellipse; inside it gives none.
        Ellipse f;
        f.place(Size(100, 60));
        f.pointer.press(*f.ellipse, Point(200, 150 + 160));
        ASSERT_EQ(f.ellipse->resizeHandle(), SelectionMarker::kGrabAuxTop);
        f.pointer.drag(*f.ellipse, Point(200, 150 + 90));
        EXPECT_EQ(f.ellipse->blurDistance(), Size(30, 30));
        f.pointer.drag(*f.ellipse, Point(200, 150 + 20));
        EXPECT_EQ(f.ellipse->blurDistance(), Size(0, 0));
    }
    {
        // Option keeps the region circular while it is held.
        Ellipse f;
        f.place(Size(100, 60));
        f.pointer.press(*f.ellipse, Point(200, 210));
        ASSERT_EQ(f.ellipse->resizeHandle(), SelectionMarker::kGrabTop);
        f.ellipse->flagsChanged(InputEvent::flagsChanged(appkit::kOptionKeyMask));
        f.pointer.drag(*f.ellipse, Point(200, 220));
        EXPECT_EQ(f.ellipse->focusRadii(), Size(70, 70));
        f.ellipse->flagsChanged(InputEvent::flagsChanged(0));
        f.pointer.drag(*f.ellipse, Point(200, 230));
        EXPECT_EQ(f.ellipse->focusRadii(), Size(70, 80));
        // Dragged onto the centre, a radius stays one pixel.
        f.pointer.drag(*f.ellipse, Point(200, 150));
        EXPECT_EQ(f.ellipse->focusRadii(), Size(70, 1));
        f.pointer.release(*f.ellipse);
        EXPECT_EQ(f.ellipse->resizeHandle(), SelectionMarker::kGrabNone);
    }
    {
        // The rotate knob: straight up from the centre gives 270, to the right 0.
        Ellipse f;
        f.place(Size(100, 60));
        f.pointer.press(*f.ellipse, Point(250, 150));
        f.pointer.drag(*f.ellipse, Point(200, 300));
        EXPECT_DOUBLE_EQ(f.ellipse->angle(), 270);
        f.pointer.drag(*f.ellipse, Point(260, 150));
        EXPECT_DOUBLE_EQ(f.ellipse->angle(), 0);
    }
    {
        // A press inside moves the region; the release leaves no handle behind.
        Ellipse f;
        f.place(Size(100, 60));
        f.pointer.press(*f.ellipse, Point(240, 170));
        ASSERT_EQ(f.ellipse->trackingMode(), SelectionMarker::trackingModeMoving);
        f.pointer.drag(*f.ellipse, Point(250, 160));
        f.pointer.release(*f.ellipse);
        EXPECT_EQ(f.ellipse->center(), Point(210, 140));
        EXPECT_EQ(f.ellipse->resizeHandle(), SelectionMarker::kGrabNone);
        // Outside every knob and the ellipse a press starts nothing.
        f.pointer.press(*f.ellipse, Point(0, 0));
        EXPECT_EQ(f.ellipse->trackingMode(), SelectionMarker::trackingModeNone);
        EXPECT_EQ(f.ellipse->resizeHandle(), SelectionMarker::kGrabNone);
        EXPECT_FALSE(f.ellipse->showGuides());
    }
}

TEST(SelectionDefocus, KeysAndTheMaskInterfaces)
{
    Ellipse f;
    f.place(Size(100, 60));
    const auto key = [](const QString& characters) { return InputEvent::key(InputEvent::Type::KeyDown, characters); };
    EXPECT_TRUE(f.ellipse->keyDown(key(QStringLiteral("o"))));
    EXPECT_TRUE(f.ellipse->showOverlay());
    EXPECT_TRUE(f.ellipse->keyDown(key(QStringLiteral("c"))));
    EXPECT_TRUE(f.ellipse->keepCircular());
    EXPECT_TRUE(f.ellipse->keyDown(key(QString(QChar(appkit::FunctionKey::LeftArrow)))));
    EXPECT_EQ(f.ellipse->center(), Point(200, 150));
    f.ellipse->setFeather(40);
    EXPECT_EQ(f.ellipse->blurDistance(), Size(40, 40));

    // The shape mask finds the ellipse and pin interfaces on the marker it is given.
    SelectionMarker* marker = f.ellipse.get();
    auto* asEllipse = dynamic_cast<IFEllipseMarker*>(marker);
    auto* asPinned = dynamic_cast<IFPinnedMarker*>(marker);
    ASSERT_TRUE(asEllipse);
    ASSERT_TRUE(asPinned);
    EXPECT_EQ(asEllipse->focusRadii(), Size(100, 60));
    EXPECT_EQ(asEllipse->feather(), 40);
    IFMaskShape shape;
    asPinned->setSelectionObject(&shape);
    EXPECT_EQ(f.ellipse->selectionObject(), &shape);
    asEllipse->setCenter(Point(1, 2));
    EXPECT_EQ(f.ellipse->center(), Point(1, 2));
}
