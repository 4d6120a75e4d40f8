/*
 * Tests four small container views, by geometry for the tab view and mainly by grabbed pixels for
 * the bar and the rounded view. The tab tests share three pages that get a parent when first
 * selected and afterwards stay children, parked beside the visible area. They run with instant
 * animations, so a slide's end position can be read at once; one test turns real animation on for
 * its first slide. Pixel tests sample points with y counted upwards through `pixelAt`.
 */
#include "IFFlippedView.h"
#include "IFGradientBar.h"
#include "IFRoundedView.h"
#include "IFTabView.h"

#include "appkit/EventModifiers.h"
#include "appkit/widgets/ViewAnimation.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using appkit::ViewAnimation;

QColor pixelAt(const QImage& grabbed, int x, int yUp)
{
    return grabbed.pixelColor(x, grabbed.height() - 1 - yUp);
}

class TabViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewAnimation::setInstantAnimations(true);
        tabs = std::make_unique<IFTabView>();
        tabs->resize(200, 100);
        for (int i = 0; i < 3; ++i) {
            // Pages start without a parent; adding them to the tabs does not give them one,
            // selecting them does.
            pages[i] = new QWidget;
            tabs->addTabView(pages[i]);
        }
    }
    // The switch is static, so it is turned off again for later tests.
    void TearDown() override { ViewAnimation::setInstantAnimations(false); }

    std::unique_ptr<IFTabView> tabs;
    QWidget* pages[3] = {};
};

TEST_F(TabViewTest, StartsWithNothingSelected)
{
    EXPECT_EQ(tabs->selectedIndex(), IFTabView::kNotFound);
    EXPECT_EQ(tabs->selectedView(), nullptr);
    EXPECT_EQ(tabs->tabViews().size(), 3u);
    EXPECT_EQ(pages[0]->parentWidget(), nullptr);
}

// Records where each page starts and ends by running the slide for real, stopping on every frame.
TEST_F(TabViewTest, SlidesInFromTheLeftGoingBackAndFromTheRightGoingForward)
{
    ViewAnimation::setInstantAnimations(false);
    tabs->show();
    QPoint firstStart;
    // The first selection comes from the left.
    QTimer::singleShot(0, [&] { firstStart = pages[0]->pos(); });
    tabs->selectTabViewItemAtIndex(0);
    EXPECT_LT(firstStart.x(), 0);
    EXPECT_EQ(pages[0]->geometry(), QRect(0, 0, 200, 100));

    // From here only the end positions matter, so the slides need not take real time.
    ViewAnimation::setInstantAnimations(true);
    tabs->selectTabViewItemAtIndex(2);
    EXPECT_EQ(pages[2]->geometry(), QRect(0, 0, 200, 100));
    // A page leaves by one full width, 200 points: to -200 going forward from 0 to 2, and to +200
    // going back.
    EXPECT_EQ(pages[0]->geometry(), QRect(-200, 0, 200, 100));   // out to the left
    EXPECT_EQ(pages[0]->parentWidget(), tabs.get());              // kept, out of sight
    tabs->selectTabViewItemAtIndex(0);
    EXPECT_EQ(pages[0]->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(pages[2]->geometry(), QRect(200, 0, 200, 100));    // out to the right
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(tabs->selectedView(), pages[0]);
}

TEST_F(TabViewTest, ReselectingOrOutOfRangeDoesNothing)
{
    tabs->selectTabViewItemAtIndex(1);
    const double before = 0.125;
    // An empty animation with a known duration serves as a marker. Any slide started afterwards
    // would replace it as the last started duration.
    ViewAnimation marker({});
    marker.setDuration(before);
    marker.startAnimation();
    tabs->selectTabViewItemAtIndex(1);
    // Three pages make 2 the last valid index, so 3 is the first one out of range.
    tabs->selectTabViewItemAtIndex(3);
    EXPECT_DOUBLE_EQ(ViewAnimation::lastStartedDuration(), before);   // no animation started
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(TabViewTest, ShiftSlowsTheSlideAndCallersAnimationsRunAlong)
{
    auto* extra = new QWidget(tabs.get());
    extra->setGeometry(0, 0, 10, 10);
    // The caller's entry runs together with the slide and ends in its own frame. The shift mask
    // selects the slow duration; passing 0 below brings the normal one back.
    tabs->selectTabViewItemAtIndex(1, {{extra, std::nullopt, QRect(5, 5, 20, 20), ViewAnimation::Effect::None}},
                                   appkit::kShiftKeyMask);
    EXPECT_DOUBLE_EQ(ViewAnimation::lastStartedDuration(), IFTabView::kSlowSlideSeconds);
    EXPECT_EQ(extra->geometry(), QRect(5, 5, 20, 20));
    tabs->selectTabViewItemAtIndex(2, {}, 0);
    EXPECT_DOUBLE_EQ(ViewAnimation::lastStartedDuration(), IFTabView::kSlideSeconds);
}

TEST_F(TabViewTest, ShownPageFillsTheViewOnResizeAndTheBackgroundIsPainted)
{
    tabs->selectTabViewItemAtIndex(0);
    tabs->setBackgroundColor(Qt::red);
    tabs->show();
    // The resize comes after the selection, so the page has to follow the view and not just be
    // sized once when it is selected.
    tabs->resize(300, 150);
    EXPECT_EQ(pages[0]->geometry(), QRect(0, 0, 300, 150));
    auto* empty = std::make_unique<IFTabView>().release();
    std::unique_ptr<IFTabView> owner(empty);
    // No page is selected here, so nothing covers the background at the sampled centre.
    empty->resize(20, 20);
    empty->setBackgroundColor(Qt::red);
    EXPECT_EQ(empty->grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

// Grabbed pixels of every bar style: the gradient runs light at the top to mid grey at the bottom,
// and the 1-point line (grey 106) lies where the style says.
TEST(GradientBarTest, EachStyleDrawsItsLines)
{
    IFGradientBar bar;
    bar.resize(60, 30);
    const int line = 106;
    auto grabStyle = [&](quint64 style) {
        bar.setBarStyle(style);
        return bar.grab().toImage();
    };
    struct Case {
        quint64 style;
        bool bottom, top, left;
    };
    for (const Case& c : {Case{1, true, false, false}, Case{2, false, true, false}, Case{3, false, false, true},
                          Case{4, true, true, false}}) {
        const QImage image = grabStyle(c.style);
        // Comparing the match with the expected flag checks both ways: the line must be there when
        // the style has it and absent when it does not. Samples sit mid-edge, away from lines on
        // the neighbouring edges.
        EXPECT_EQ(pixelAt(image, 30, 0).red() == line, c.bottom) << c.style;
        EXPECT_EQ(pixelAt(image, 30, 29).red() == line, c.top) << c.style;
        EXPECT_EQ(pixelAt(image, 0, 15).red() == line, c.left) << c.style;
        // Square corners: the corner pixel is drawn.
        EXPECT_EQ(pixelAt(image, 59, 15).alpha(), 255) << c.style;
        // Light at the top, darker at the bottom.
        EXPECT_GT(pixelAt(image, 30, 27).red(), pixelAt(image, 30, 3).red() + 30) << c.style;
        EXPECT_GE(pixelAt(image, 30, 27).red(), 230) << c.style;
    }
    // Style 0: a rounded outline all round, the corners left clear.
    const QImage rounded = grabStyle(0);
    EXPECT_EQ(pixelAt(rounded, 0, 0).alpha(), 0);
    // The rounded outline is allowed 3 levels of difference, where the straight lines above must
    // match exactly.
    EXPECT_NEAR(pixelAt(rounded, 30, 0).red(), line, 3);
    EXPECT_NEAR(pixelAt(rounded, 30, 29).red(), line, 3);
    EXPECT_NEAR(pixelAt(rounded, 0, 15).red(), line, 3);
    EXPECT_NEAR(pixelAt(rounded, 59, 15).red(), line, 3);
    // Styles 5 and more draw nothing at all.
    for (quint64 style : {5u, 7u}) {
        const QImage nothing = grabStyle(style);
        EXPECT_EQ(pixelAt(nothing, 30, 15).alpha(), 0) << style;
        EXPECT_EQ(pixelAt(nothing, 30, 0).alpha(), 0) << style;
    }
    // The bar must not claim to be opaque, because style 0 leaves its corners clear and styles 5
    // and 7 paint nothing.
    EXPECT_FALSE(bar.isOpaque());
}

TEST(RoundedViewTest, GreyBodyInADarkRingWithASeparator)
{
    IFRoundedView view;
    view.resize(100, 80);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(pixelAt(image, 0, 40).alpha(), 0);            // outside the 2-point inset
    EXPECT_EQ(pixelAt(image, 3, 3).alpha(), 0);             // the clipped corner
    // The ring spans 2 to 6 points from the edge, after the 2-point inset, so x = 4 is its middle.
    const QColor ring = pixelAt(image, 4, 40);               // inside the 4-point ring
    EXPECT_NEAR(ring.red(), 46, 3);
    EXPECT_NEAR(ring.blue(), 61, 3);
    EXPECT_NEAR(pixelAt(image, 50, 50).red(), 184, 3);      // the body
    // Pixel row 23 covers 23 to 24, with its centre at 23.5. Three rows higher the body's grey has
    // to be back, which keeps the separator thin.
    const QColor separator = pixelAt(image, 50, 23);         // y 24 − 0.5 from the bottom
    EXPECT_LT(separator.red(), 60);
    EXPECT_NEAR(pixelAt(image, 50, 26).red(), 184, 3);
}

TEST(FlippedViewTest, IsFlippedAndDrawsNothing)
{
    IFFlippedView view;
    view.resize(10, 10);
    // The view reports a flipped coordinate system and leaves Qt's automatic background fill off,
    // so whatever lies behind it is not painted over.
    EXPECT_TRUE(view.isFlipped());
    EXPECT_FALSE(view.autoFillBackground());
}

}  // namespace
