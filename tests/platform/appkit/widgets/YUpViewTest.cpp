/*
 * Checks that a view with its origin at the bottom left maps properly onto Qt's top-left widget
 * coordinates for events, drawing and cursors, and that a burst of resizes counts as one live
 * resize. A probe subclass paints a known corner and records or counts its callbacks; the tests
 * send synthetic input or resizes and compare the outcome. The live-resize test replaces the
 * shared timer service with a manual clock, so time passes there only when the test advances it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "appkit/widgets/YUpView.h"
#include "foundation/ManualClock.h"

using namespace appkit;
using foundation::Point;
using foundation::Rect;

namespace {

class ProbeView : public YUpView {
public:
    std::vector<InputEvent> events;
    std::vector<Point> locations;
    int cursorRebuilds = 0;
    int resizeStarts = 0;
    int resizeEnds = 0;

protected:
    void drawRect(const Rect&, YUpPainter& painter) override
    {
        painter.fillRect(bounds(), Qt::white);
        painter.fillRect(Rect(0, 0, 10, 10), Qt::red);   // bottom-left corner
    }
    // The two areas overlap between 40 and 50 on both axes, which gives the cursor test a point
    // where the order of adding decides.
    void resetCursorRects() override
    {
        ++cursorRebuilds;
        addCursorRect(Rect(0, 0, 50, 50), Cursor::openHand());
        addCursorRect(Rect(40, 40, 20, 20), Cursor::crosshair());
    }
    void viewWillStartLiveResize() override { ++resizeStarts; }
    void viewDidEndLiveResize() override { ++resizeEnds; }
    void mouseDown(const InputEvent& e) override { record(e); }
    void mouseDragged(const InputEvent& e) override { record(e); }
    void mouseUp(const InputEvent& e) override { record(e); }
    void keyDown(const InputEvent& e) override { record(e); }

private:
    // Converts the location while the event is being handled and appends to both lists together,
    // so locations[i] belongs to events[i].
    void record(const InputEvent& e)
    {
        events.push_back(e);
        locations.push_back(locationOfEvent(e));
    }
};

TEST(YUpView, EventsArriveAsInputEventsInTheViewsYUpSpace)
{
    QWidget window;
    window.resize(300, 200);
    auto* view = new ProbeView;
    view->setParent(&window);
    view->setGeometry(20, 30, 100, 80);
    window.show();

    // The view sits at (20, 30) in the window, so x becomes 20 + 10 = 30 and the distance from the
    // window's top 30 + 5 = 35. Inside the 80-high view, y up is 80 - 5 = 75.
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
    QTest::mouseMove(view, QPoint(14, 9));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(14, 9));
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    ASSERT_GE(view->events.size(), 4u);
    EXPECT_EQ(view->events[0].type, InputEvent::Type::LeftMouseDown);
    EXPECT_EQ(view->events[0].modifierFlags, kShiftKeyMask);
    EXPECT_EQ(view->events[0].locationInWindow, Point(30, 200 - 35));   // window coordinates, y up
    EXPECT_EQ(view->locations[0], Point(10, 75));                        // the view's own, y up
    EXPECT_EQ(view->events[1].type, InputEvent::Type::LeftMouseDragged);
    EXPECT_EQ(view->locations[1], Point(14, 71));
    EXPECT_EQ(view->events.back().type, InputEvent::Type::KeyDown);
    EXPECT_EQ(view->events.back().firstCharacter(), FunctionKey::LeftArrow);
    EXPECT_EQ(view->events.back().modifierFlags, kCommandKeyMask);
}

TEST(YUpView, DrawingIsFlippedOnceAtTheWidgetsEdge)
{
    ProbeView view;
    view.resize(60, 40);
    const QImage grabbed = view.grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(2, 38), QColor(Qt::red));
    EXPECT_EQ(grabbed.pixelColor(2, 2), QColor(Qt::white));
    // The rectangle's upper edge is at 10, so its Qt y is 40 - 10 = 30.
    EXPECT_EQ(view.convertRectToQt(Rect(0, 0, 10, 10)), QRectF(0, 30, 10, 10));
}

TEST(YUpView, CursorRectanglesAreRebuiltOnInvalidationAndResolvedOnMoves)
{
    ProbeView view;
    view.resize(100, 100);
    view.show();
    QTest::mouseMove(&view, QPoint(20, 80));    // y up: (20, 20), the open hand
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(&view, QPoint(45, 55));    // (45, 45): the handle added later wins
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(&view, QPoint(90, 10));    // outside every rectangle
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    const int rebuilds = view.cursorRebuilds;
    EXPECT_GE(rebuilds, 1);
    QTest::mouseMove(&view, QPoint(20, 80));
    EXPECT_EQ(view.cursorRebuilds, rebuilds);   // not rebuilt for every move
    view.invalidateCursorRects();
    EXPECT_EQ(view.cursorForPoint({20, 20}).shape(), Cursor::Shape::OpenHand);
    EXPECT_EQ(view.cursorRebuilds, rebuilds + 1);
}

TEST(YUpView, ARunOfResizesIsOneLiveResize)
{
    foundation::ManualClock clock;
    foundation::TimerService::setShared(&clock);
    {
        ProbeView view;
        view.setLiveResizeQuietPeriod(0.3);
        view.resize(100, 100);
        view.show();
        view.resize(110, 100);
        view.resize(120, 100);
        EXPECT_TRUE(view.inLiveResize());
        clock.advance(0.2);
        view.resize(130, 100);
        // Now 0.4 has passed since the run began but only 0.2 since the last resize; each resize
        // has to restart the 0.3 wait.
        clock.advance(0.2);
        EXPECT_TRUE(view.inLiveResize());
        EXPECT_EQ(view.resizeEnds, 0);
        clock.advance(0.2);
        EXPECT_FALSE(view.inLiveResize());
        EXPECT_EQ(view.resizeStarts, 1);
        EXPECT_EQ(view.resizeEnds, 1);
        view.resize(140, 100);   // left pending when the view goes
    }
    clock.advance(1);            // no call into a view that is gone
    // The clock is a local, so the shared pointer must be cleared before it dies. The checks above
    // need to stay EXPECTs: a failing ASSERT would return early and skip this line.
    foundation::TimerService::setShared(nullptr);
}

}  // namespace
