// What every rectangle marker shares, shown on the image marker: the canvas's zoom and scroll,
// events through the target view, the move drag with its cursors, Escape, and a view that goes;
// then the turned rectangle itself: handle places, the knob's arm, resizing in the turned frame,
// rotation with its 22.5-degree steps, moving by the centre and its drawing.
#include <gtest/gtest.h>

#include "MarkerTestSupport.h"
#include "SelectionMarkerImage.h"
#include "SelectionMarkerRect.h"
#include "gfx/Context.h"

#include <cmath>

using appkit::InputEvent;
using foundation::Point;
using foundation::Rect;
using foundation::Size;
using markertest::expectNear;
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

// A rectangle marker on the stand-in view, driven at image points (zoom 1, origin at 0).
struct RectFixture {
    FakeTargetView view;
    std::unique_ptr<SelectionMarkerRect> marker = SelectionMarkerRect::cropMarkerForView(&view);

    explicit RectFixture(Rect selected = Rect(0, 0, 100, 50), double angle = 0)
    {
        view.viewBounds = Rect(0, 0, 400, 300);
        marker->setSelectedRect(selected);
        marker->setAngle(angle);
    }
    void press(Point p) { marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, p)); }
    void drag(Point p, double dx = 0, double dy = 0)
    {
        InputEvent e = view.mouse(InputEvent::Type::LeftMouseDragged, p);
        e.deltaX = dx;
        e.deltaY = dy;
        marker->mouseDragged(e);
    }
    void release(Point p) { marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, p)); }
    bool key(char16_t c) { return marker->keyDown(InputEvent::key(InputEvent::Type::KeyDown, QString(QChar(c)))); }
    Point handle(int h) const { return marker->grabHandlePoint(h); }
};

TEST(SelectionMarkerRect, HandlesSitOnTheTurnedRectangle)
{
    RectFixture f(Rect(0, 0, 100, 50), 90);
    expectNear(f.handle(SelectionMarker::kGrabTopRight), Point(75, -25), 1e-9);
    expectNear(f.handle(SelectionMarker::kGrabBottomLeft), Point(25, 75), 1e-9);
    EXPECT_EQ(f.marker->selectedPath().boundingRect(), QRectF(25, -25, 50, 100));
    EXPECT_TRUE(f.marker->selectionContainsPoint(Point(50, -20)));
    EXPECT_FALSE(f.marker->selectionContainsPoint(Point(90, 25)));
    // Unturned, the far edges lie on x + w and y + h.
    RectFixture flat;
    EXPECT_EQ(f.marker->selectedRect(), flat.marker->selectedRect());
    EXPECT_EQ(flat.handle(SelectionMarker::kGrabTopRight), Point(100, 50));
    EXPECT_EQ(flat.handle(SelectionMarker::kGrabCenter), Point(50, 25));
}

TEST(SelectionMarkerRect, TheKnobArmGrowsWithTheRectangle)
{
    struct Case {
        double zoom;
        double width;
        double arm;  // image pixels
    };
    const Case cases[] = {
        {1, 100, 85},       // w/2 + 35, not between 40 and 60
        {1, 400, 100},      // w/4
        {1, 1000, 200},     // at most 200
        {4, 200, 163.125},  // 108.75 lies between 80 and 120: half as long again
    };
    for (const Case& c : cases) {
        RectFixture f(Rect(0, 0, c.width, 50));
        f.marker->setTransformationScale(c.zoom, Point(0, 0));
        expectNear(f.handle(SelectionMarker::kGrabRotate), Point(c.width / 2 + c.arm, 25), 1e-9);
        EXPECT_NEAR(f.marker->currentRotateHandleLength(), c.arm * c.zoom, 1e-9) << c.width;
    }
}

TEST(SelectionMarkerRect, AnEdgeHandleResizesAlongItsOwnAxis)
{
    RectFixture f;
    f.press(Point(100, 25));
    ASSERT_EQ(f.marker->resizeHandle(), SelectionMarker::kGrabRight);
    EXPECT_EQ(f.marker->oppositeHandle(), SelectionMarker::kGrabLeft);
    f.drag(Point(150, 80));
    // The width is the distance from the left edge's middle (about 159.8), the height stays.
    EXPECT_EQ(f.marker->selectedRect(), Rect(0, 0, 160, 50));
    EXPECT_EQ(f.marker->metricsText(), QStringLiteral("Size: 160 x 50 px"));
    f.release(Point(150, 80));
    EXPECT_EQ(f.marker->resizeHandle(), SelectionMarker::kGrabNone);
}

TEST(SelectionMarkerRect, ACornerDragKeepsTheRatioByTheLongerPull)
{
    struct Case {
        Point pointer;
        bool widthFromPointer;
    };
    // From the top-right corner (100, 50): farther up than sideways, the width comes from the
    // pointer; farther sideways, the height.
    const Case cases[] = {{Point(140, 100), true}, {Point(200, 60), false}};
    for (const Case& c : cases) {
        RectFixture f;
        f.marker->setKeepAspectRatio(true);
        f.marker->setAspectRatio(2);
        f.press(Point(100, 50));
        ASSERT_EQ(f.marker->resizeHandle(), SelectionMarker::kGrabTopRight);
        f.drag(c.pointer);
        const Size size = f.marker->selectedRect().size;
        EXPECT_NEAR(size.width, 2 * size.height, 1) << c.pointer.x;
        if (c.widthFromPointer)
            EXPECT_NEAR(size.width, c.pointer.x, 1);
        else
            EXPECT_NEAR(size.height, c.pointer.y, 1);
    }
}

TEST(SelectionMarkerRect, TheKnobTurnsInStepsWhileShiftIsHeld)
{
    RectFixture f;
    f.press(Point(135, 25));  // the knob: 85 to the right of the centre
    ASSERT_EQ(f.marker->resizeHandle(), SelectionMarker::kGrabRotate);
    auto pointerAt = [](double degrees) {
        const double b = (degrees + 90) * M_PI / 180;  // the knob's bearing for that angle
        return Point(50 + 100 * std::sin(b), 25 + 100 * std::cos(b));
    };
    f.drag(pointerAt(100));
    EXPECT_NEAR(f.marker->angle(), 100, 1e-9);
    EXPECT_EQ(f.marker->metricsText(), QString::fromUtf8("Angle: 100.0\u00b0"));
    f.marker->flagsChanged(InputEvent::flagsChanged(appkit::kShiftKeyMask));
    EXPECT_DOUBLE_EQ(f.marker->angle(), 90);
    f.drag(pointerAt(130), 0, 0);
    EXPECT_DOUBLE_EQ(f.marker->angle(), 135);
    // Letting Shift go shows the free angle at once, without a pointer move.
    f.marker->flagsChanged(InputEvent::flagsChanged(0));
    EXPECT_NEAR(f.marker->angle(), 130, 1e-9);
    // The rectangle turns about its centre; its size stays.
    EXPECT_EQ(f.marker->selectedRect(), Rect(0, 0, 100, 50));
    f.release(pointerAt(130));
}

TEST(SelectionMarkerRect, MovingByTheCentreKeepsWholePixelOrigins)
{
    RectFixture f(Rect(0, 0, 101, 51));
    f.press(Point(50, 25));
    f.drag(Point(60, 30));
    EXPECT_EQ(f.marker->selectedRect(), Rect(10, 5, 101, 51));
    EXPECT_EQ(f.marker->center(), Point(60.5, 30.5));
    f.release(Point(60, 30));
}

TEST(SelectionMarkerRect, NudgesEscapeAndTheRubberBandMoveTheCentreToo)
{
    // A nudged box moved afterwards keeps the nudge.
    RectFixture f;
    EXPECT_TRUE(f.key(0xF703));  // right arrow
    EXPECT_EQ(f.marker->center(), Point(51, 25));
    f.press(Point(50, 25));
    f.drag(Point(60, 25));
    EXPECT_EQ(f.marker->selectedRect(), Rect(11, 0, 100, 50));
    // Escape puts the box back where the press found it, centre included.
    EXPECT_TRUE(f.key(27));
    EXPECT_EQ(f.marker->selectedRect(), Rect(1, 0, 100, 50));
    EXPECT_EQ(f.marker->center(), Point(51, 25));

    // A rectangle drawn out anew turns about its own middle.
    RectFixture band;
    band.marker->setTrackingMode(SelectionMarker::trackingModeSelecting);
    band.press(Point(200, 200));
    band.drag(Point(300, 260));
    band.release(Point(300, 260));
    EXPECT_EQ(band.marker->selectedRect(), Rect(200, 200, 100, 60));
    EXPECT_EQ(band.marker->center(), Point(250, 230));
    expectNear(band.handle(SelectionMarker::kGrabRotate), Point(250 + 85, 230), 1e-9);
}

TEST(SelectionMarkerRect, ACappedResizeOfATurnedRectangleKeepsTheOppositeHandle)
{
    // Unturned: the right handle dragged far with a maximum width of 120 leaves the left edge.
    RectFixture flat;
    flat.marker->setMaximumSize(Size(120, 1000));
    flat.press(Point(100, 25));
    flat.drag(Point(300, 25));
    EXPECT_EQ(flat.marker->selectedRect(), Rect(0, 0, 120, 50));

    // Turned a quarter: the left handle (now at (50, 75)) stays put as well.
    RectFixture turned(Rect(0, 0, 100, 50), 90);
    turned.marker->setMaximumSize(Size(120, 1000));
    const Point left = turned.handle(SelectionMarker::kGrabLeft);
    expectNear(left, Point(50, 75), 1e-9);
    turned.press(turned.handle(SelectionMarker::kGrabRight));
    ASSERT_EQ(turned.marker->resizeHandle(), SelectionMarker::kGrabRight);
    turned.drag(Point(50, -225));
    EXPECT_EQ(turned.marker->selectedRect().size, Size(120, 50));
    expectNear(turned.handle(SelectionMarker::kGrabLeft), left, 0.5);
}

TEST(SelectionMarkerRect, DrawsTheTurnedFrameAndOnlyTheDraggedHandle)
{
    FakeTargetView view;
    view.viewBounds = Rect(0, 0, 400, 300);
    auto marker = SelectionMarkerRect::cropMarkerForView(&view);
    marker->setSelectedRect(Rect(100, 100, 100, 50));
    marker->setAngle(90);
    auto canvas = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
    marker->drawSelectionMarker(*canvas);
    auto at = [&canvas](int x, int y) { return canvas->bitmap().pixelColor(x, 299 - y); };
    // The frame's left side now runs up x = 125; the unturned left side shows nothing.
    EXPECT_GT(at(124, 100).alpha() + at(125, 100).alpha(), 150);
    EXPECT_GT(at(125, 100).blue(), at(125, 100).red());
    EXPECT_EQ(at(100, 125).alpha(), 0);
    // Round handles in the stroke colour on the turned corners, e.g. (175, 175).
    EXPECT_GT(at(175, 175).blue(), 150);

    // While the right handle is dragged only it shows: the turned top-left corner (125, 175)
    // keeps only its frame.
    FakeTargetView dragView;
    dragView.viewBounds = Rect(0, 0, 400, 300);
    dragView.windowOffset = Point(0, 0);
    auto dragged = SelectionMarkerRect::cropMarkerForView(&dragView);
    dragged->setSelectedRect(Rect(100, 100, 100, 50));
    dragged->setDrawSelectionFrame(false);
    dragged->mouseDown(dragView.mouse(InputEvent::Type::LeftMouseDown, Point(200, 125)));
    ASSERT_EQ(dragged->resizeHandle(), SelectionMarker::kGrabRight);
    auto during = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
    dragged->drawSelectionMarker(*during);
    auto at2 = [&during](int x, int y) { return during->bitmap().pixelColor(x, 299 - y); };
    EXPECT_GT(at2(200, 125).alpha(), 150);
    EXPECT_EQ(at2(100, 100).alpha(), 0);
    EXPECT_EQ(at2(100, 150).alpha(), 0);

    // With turning off the handles are squares: the corner of the square round the lower-left
    // handle (100, 100) is drawn, where a disc leaves it empty.
    for (bool round : {true, false}) {
        auto marker2 = SelectionMarkerRect::cropMarkerForView(&view);
        marker2->setSelectedRect(Rect(100, 100, 100, 50));
        marker2->setCanRotate(round);
        auto bitmap = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
        marker2->drawSelectionMarker(*bitmap);
        const int alpha = bitmap->bitmap().pixelColor(104, 299 - 104).alpha();
        if (round)
            EXPECT_EQ(alpha, 0);
        else
            EXPECT_GT(alpha, 200);
    }
}

}  // namespace
