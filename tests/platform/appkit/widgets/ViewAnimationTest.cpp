/*
 * Runs ViewAnimation on real widgets to its end, stopped midway and in instant mode, and checks
 * frames, visibility and the end callback. A separate test converts rectangles and points between
 * y-up screen coordinates and Qt's y-down ones.
 */
#include "appkit/widgets/ScreenCoordinates.h"
#include "appkit/widgets/ViewAnimation.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using appkit::ViewAnimation;

TEST(ViewAnimationTest, NonBlockingMovesFramesAndFadesThenCallsDidEndOnce)
{
    QWidget parent;
    parent.resize(300, 100);
    auto* pane = new QWidget(&parent);
    pane->setGeometry(0, 0, 100, 100);
    parent.show();
    QWidget window;
    window.resize(50, 50);
    window.show();

    // The missing start frame means that the pane begins where it is, which is checked right after
    // the start. The window has no frames at all and only fades.
    ViewAnimation animation({{pane, std::nullopt, QRect(200, 0, 100, 100), ViewAnimation::Effect::None},
                             {&window, std::nullopt, std::nullopt, ViewAnimation::Effect::FadeOut}});
    animation.setDuration(0.1);
    animation.setBlocking(false);
    int ended = 0;
    animation.setDidEnd([&] { ++ended; });
    animation.startAnimation();
    EXPECT_TRUE(animation.isAnimating());
    EXPECT_EQ(pane->geometry(), QRect(0, 0, 100, 100));
    // The animation needs the event loop to advance, so the test waits in it, for at most two
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.isAnimating(); }, 2000));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(pane->geometry(), QRect(200, 0, 100, 100));
    EXPECT_FALSE(window.isVisible());
}

TEST(ViewAnimationTest, StoppedAnimationStaysWhereItIsWithoutDidEnd)
{
    QWidget parent;
    auto* pane = new QWidget(&parent);
    pane->setGeometry(0, 0, 10, 10);
    ViewAnimation animation({{pane, std::nullopt, QRect(1000, 0, 10, 10), ViewAnimation::Effect::None}});
    // Stopping after about 50 ms of 5 s leaves the pane far short of x 1000.
    animation.setDuration(5);
    animation.setBlocking(false);
    bool ended = false;
    animation.setDidEnd([&] { ended = true; });
    animation.startAnimation();
    QTest::qWait(50);
    animation.stopAnimation();
    const QRect stoppedAt = pane->geometry();
    // Waits again so that any movement continuing after the stop would show up in the comparison
    // with stoppedAt.
    QTest::qWait(50);
    EXPECT_FALSE(animation.isAnimating());
    EXPECT_FALSE(ended);
    EXPECT_EQ(pane->geometry(), stoppedAt);
    EXPECT_LT(stoppedAt.x(), 1000);
}

TEST(ViewAnimationTest, InstantModeAppliesTheEndAtOnce)
{
    ViewAnimation::setInstantAnimations(true);
    QWidget window;
    ViewAnimation animation({{&window, std::nullopt, QRect(5, 6, 70, 80), ViewAnimation::Effect::FadeIn}});
    // Ten seconds could not pass unnoticed, so the end state right after the start proves the
    // instant path. The requested duration is still recorded.
    animation.setDuration(10);
    bool ended = false;
    animation.setDidEnd([&] { ended = true; });
    animation.startAnimation();
    // The switch is static, so it is turned off again for the tests that follow.
    ViewAnimation::setInstantAnimations(false);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(window.isVisible());
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_EQ(window.geometry(), QRect(5, 6, 70, 80));
    EXPECT_DOUBLE_EQ(ViewAnimation::lastStartedDuration(), 10);
}

TEST(ScreenCoordinatesTest, YUpRectanglesRoundTripThroughQt)
{
    const double bottom = appkit::ScreenCoordinates::primaryScreenBottom();
    const foundation::Rect r(350, 380, 300, 160);
    const QRect qt = appkit::ScreenCoordinates::qtRect(r);
    // The rectangle's upper edge lies at 380 + 160 = 540 in y-up terms, and Qt measures down from
    // the top. With a bottom of 1080, for example, Qt's y is 1080 - 540 = 540.
    EXPECT_EQ(qt, QRect(350, int(bottom) - 540, 300, 160));
    EXPECT_EQ(appkit::ScreenCoordinates::rectFromQt(qt), r);
    EXPECT_EQ(appkit::ScreenCoordinates::pointFromQt(appkit::ScreenCoordinates::qtPoint({3, 4})), (foundation::Point{3, 4}));
}

}  // namespace
