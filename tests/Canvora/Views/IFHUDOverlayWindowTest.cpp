/*
 * Checks the HUD window's placement, its fades on attaching and detaching, and the shape and
 * colours its view paints. The placement and fade tests build a window through one helper that
 * sizes a view and hands it to makeWithView with a point, then compare the resulting frame or
 * parent link with worked numbers. The drawing tests need no window: they query the edge path
 * directly or grab the view into an image and read single pixels. A static animation switch is
 * shared by all of them, so the fixture sets it before each test and puts it back afterwards.
 */
#include "IFHUDOverlayView.h"
#include "IFHUDOverlayWindow.h"

#include "ViewsTestSupport.h"

#include "appkit/widgets/ScreenCoordinates.h"
#include "appkit/widgets/ViewAnimation.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using foundation::Point;
using foundation::Rect;

class HUDTest : public ::testing::Test {
protected:
    // With the switch on, a fade has finished by the time the call that started it returns, so
    // tests can check the end state on the next line.
    void SetUp() override { appkit::ViewAnimation::setInstantAnimations(true); }
    void TearDown() override { appkit::ViewAnimation::setInstantAnimations(false); }

    std::unique_ptr<IFHUDOverlayWindow> makeWindow(int w, int h, Point point)
    {
        auto* view = new IFHUDOverlayView;
        view->resize(w, h);
        return IFHUDOverlayWindow::makeWithView(view, point);
    }
};

TEST_F(HUDTest, NoViewNoWindow)
{
    EXPECT_EQ(IFHUDOverlayWindow::makeWithView(nullptr, Point(500, 200)), nullptr);
}

TEST_F(HUDTest, WindowIsCentredAboveThePointWithMargins)
{
    auto window = makeWindow(300, 120, Point(500, 200));
    ASSERT_TRUE(window);
    // The x is 500 less half the width, 350. The height is 120 plus two margins of 20, and the
    // bottom edge stands at 200 + 160 + 20 = 380.
    EXPECT_EQ(window->frame(), Rect(350, 380, 300, 160));
    // The view sits 20 points above the bottom edge (and so 20 below the top).
    EXPECT_EQ(window->panelView()->geometry(), QRect(0, 20, 300, 120));
    window->setOriginWithMidPoint(Point(500, 200));
    // Moving the window by its mid point adds the window's height but not the extra 20, so y is
    // 200 + 160 = 360.
    EXPECT_EQ(window->frame(), Rect(350, 360, 300, 160));
}

TEST_F(HUDTest, HalfWidthsRoundAwayFromZero)
{
    struct Case {
        int width;
        double x;
        double expected;
    };
    // It is the half width that is rounded, not the origin: 301 gives 150.5, then 151, and 500 -
    // 151 = 349, where rounding 349.5 itself would give 350. A negative x follows the same rule,
    // -500 - 151 = -651.
    for (const Case& c : {Case{301, 500, 349}, Case{299, 500, 350}, Case{301, -500, -651}}) {
        auto window = makeWindow(c.width, 120, Point(c.x, 200));
        EXPECT_EQ(window->frame().origin.x, c.expected) << c.width << " at " << c.x;
        window->setOriginWithMidPoint(Point(c.x, 0));
        EXPECT_EQ(window->frame().origin.x, c.expected) << c.width << " at " << c.x;
    }
}

TEST_F(HUDTest, AttachFadesInAboveTheParentAndDetachFadesOut)
{
    QWidget canvasWindow;
    canvasWindow.resize(400, 300);
    canvasWindow.show();
    auto window = makeWindow(300, 120, Point(500, 200));
    window->attachToParentWindow(&canvasWindow);
    EXPECT_EQ(window->parentWindow(), &canvasWindow);
    EXPECT_TRUE(window->isVisible());
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(appkit::ViewAnimation::lastStartedDuration(), IFHUDOverlayWindow::kFadeInSeconds);

    window->closeAndDetachWindow();
    EXPECT_EQ(window->parentWindow(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_DOUBLE_EQ(appkit::ViewAnimation::lastStartedDuration(), IFHUDOverlayWindow::kFadeOutSeconds);
    // The same window shows again.
    window->attachToParentWindow(&canvasWindow);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frame(), Rect(350, 380, 300, 160));
}

TEST_F(HUDTest, FadeOutReturnsAtOnceAndDetachesAtItsEnd)
{
    // Overrides the fixture's setting, so the fade really takes time and its middle state can be
    // seen.
    appkit::ViewAnimation::setInstantAnimations(false);
    QWidget canvasWindow;
    canvasWindow.show();
    auto window = makeWindow(100, 60, Point(300, 300));
    window->attachToParentWindow(&canvasWindow);
    EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
    window->closeAndDetachWindow();
    EXPECT_TRUE(window->isFading());
    EXPECT_EQ(window->parentWindow(), &canvasWindow);
    // The wait runs the event loop, which the fade needs to progress; three seconds is only the
    // upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->parentWindow() == nullptr; }, 3000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isFading());
}

TEST_F(HUDTest, EdgePathRunsAroundTheRectangleWithRoundCorners)
{
    const Rect r(10, 20, 100, 50);
    const QPainterPath path = IFHUDOverlayView::edgePathInRect(r, 6);
    // The path starts on the top edge just past the corner arc, at 10 + 6 = 16.
    EXPECT_EQ(path.elementAt(0).x, 16);
    EXPECT_EQ(path.elementAt(0).y, 20);
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.left(), 10, 1e-9);
    EXPECT_NEAR(box.top(), 20, 1e-9);
    EXPECT_NEAR(box.width(), 100, 1e-9);
    EXPECT_NEAR(box.height(), 50, 1e-9);
    // Corners are cut: the sharp corner points lie outside, points just inside the arcs inside.
    for (QPointF corner : {QPointF(10.5, 20.5), QPointF(10.5, 69.5), QPointF(109.5, 69.5), QPointF(109.5, 20.5)})
        EXPECT_FALSE(path.contains(corner)) << corner.x() << "," << corner.y();
    // With an arc centre at (16, 26) and radius 6, (13, 23) is about 4.2 away and inside, while
    // (10.5, 20.5) is about 7.8 away and outside.
    for (QPointF inside : {QPointF(13, 23), QPointF(13, 67), QPointF(107, 67), QPointF(107, 23)})
        EXPECT_TRUE(path.contains(inside)) << inside.x() << "," << inside.y();
}

TEST_F(HUDTest, PanelIsDarkInsideItsInsetAndClearOutside)
{
    IFHUDOverlayView view;
    view.resize(120, 60);
    const QImage grabbed = view.grab().toImage();
    // Inside: charcoal 0.15 at alpha 0.95.
    const QColor inside = viewstest::pixelAt(grabbed, 60, 30);
    // 0.15 of 255 is about 38 and 0.95 of 255 about 242; the tolerance of 3 absorbs rounding in
    // the grabbed image.
    EXPECT_NEAR(inside.red(), 38, 3);
    EXPECT_NEAR(inside.alpha(), 242, 3);
    // Outside the 5.5-point inset: nothing drawn.
    EXPECT_EQ(viewstest::pixelAt(grabbed, 2, 30).alpha(), 0);
    // The edge line is darker than the body.
    const QColor edge = viewstest::pixelAt(grabbed, 5, 30);
    EXPECT_LT(edge.red(), inside.red());
}

}  // namespace
