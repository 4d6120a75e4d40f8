/*
 * Checks a split view in which one pane, the side bar, keeps its size while the other takes up
 * every change, and in which the side bar can be collapsed and brought back. The tests build a
 * split of known size, resize or toggle it, and compare the pane frames. Those frames follow from
 * a divider one point thick: the pane sizes add up to the total less one point per divider, even
 * when a pane is collapsed to zero. Animations are instant except in the test that checks that an
 * animated move returns only when it is done.
 */
#include "IFSplitView.h"

#include "appkit/widgets/ViewAnimation.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QRect, which is not the global one when Qt is built with its own.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
QT_END_NAMESPACE

namespace {

class SplitViewTest : public ::testing::Test {
protected:
    void SetUp() override { appkit::ViewAnimation::setInstantAnimations(true); }
    void TearDown() override { appkit::ViewAnimation::setInstantAnimations(false); }

    // A 1000 × 600 split whose side bar (200 wide) is the pane `sideIndex`.
    void make(int sideIndex, bool vertical = true)
    {
        auto* first = new QWidget;
        auto* second = new QWidget;
        if (vertical) {
            // The sizes already fit the split with its divider: 799 + 1 + 200 = 1000, and below
            // 449 + 1 + 150 = 600.
            first->setGeometry(0, 0, sideIndex == 0 ? 200 : 799, 600);
            second->setGeometry(0, 0, sideIndex == 0 ? 799 : 200, 600);
        } else {
            first->setGeometry(0, 0, 1000, sideIndex == 0 ? 150 : 449);
            second->setGeometry(0, 0, 1000, sideIndex == 0 ? 449 : 150);
        }
        split.reset(IFSplitView::makeWithPanes(first, second, vertical));
        split->setSideBarIndex(sideIndex);
        // A hidden widget gets its resize events when shown.
        split->resize(1000, 600);
        split->show();
    }
    QRect pane(int i) const { return split->subviews().at(i)->geometry(); }

    std::unique_ptr<IFSplitView> split;
};

TEST_F(SplitViewTest, SideBarKeepsItsWidthWhenTheSplitViewIsResized)
{
    make(1);
    EXPECT_EQ(pane(0), QRect(0, 0, 799, 600));
    EXPECT_EQ(pane(1), QRect(800, 0, 200, 600));
    split->resize(1200, 600);
    EXPECT_EQ(pane(0), QRect(0, 0, 999, 600));
    EXPECT_EQ(pane(1), QRect(1000, 0, 200, 600));
    // The position read back is where the pane after the divider starts, 999 + 1. The setter is
    // given the first pane's size without the divider, as the animated test shows with 599.
    EXPECT_FLOAT_EQ(split->splitterPosition(), 1000);
}

TEST_F(SplitViewTest, SideBarFirst)
{
    make(0);
    EXPECT_EQ(pane(0), QRect(0, 0, 200, 600));
    EXPECT_EQ(pane(1), QRect(201, 0, 799, 600));
}

TEST_F(SplitViewTest, HorizontalSplitKeepsTheSideBarHeight)
{
    make(1, false);
    EXPECT_EQ(pane(0), QRect(0, 0, 1000, 449));
    EXPECT_EQ(pane(1), QRect(0, 450, 1000, 150));
    split->resize(1000, 700);
    EXPECT_EQ(pane(0), QRect(0, 0, 1000, 549));
    EXPECT_EQ(pane(1), QRect(0, 550, 1000, 150));
    // In a horizontal split the position counts from the bottom: 151 is the side bar's 150 plus
    // the divider.
    EXPECT_FLOAT_EQ(split->splitterPosition(), 700 - 549);
}

TEST_F(SplitViewTest, ToggleCollapsesTheSideBarAndRestoresItsOriginalSize)
{
    make(1);
    ASSERT_EQ(split->sideBarOriginalSize(), (foundation::Size{200, 600}));
    split->toggleSideBar();
    EXPECT_EQ(pane(0), QRect(0, 0, 999, 600));
    EXPECT_EQ(pane(1), QRect(1000, 0, 0, 600));
    EXPECT_FALSE(split->isSplitterAnimating());
    // Resizing keeps it collapsed.
    split->resize(1100, 600);
    EXPECT_EQ(pane(1), QRect(1100, 0, 0, 600));
    // Back to the first width, so that the restored frames can be compared with those make() gave.
    split->resize(1000, 600);
    split->toggleSideBar();
    EXPECT_EQ(pane(0), QRect(0, 0, 799, 600));
    EXPECT_EQ(pane(1), QRect(800, 0, 200, 600));
}

TEST_F(SplitViewTest, HideOnlyCollapses)
{
    make(1);
    split->hideSideBar();
    EXPECT_EQ(pane(1), QRect(1000, 0, 0, 600));
    // A second call must leave the side bar collapsed, where a second toggle would bring it back.
    split->hideSideBar();
    EXPECT_EQ(pane(0), QRect(0, 0, 999, 600));
    EXPECT_EQ(pane(1), QRect(1000, 0, 0, 600));
}

TEST_F(SplitViewTest, AnimatedMoveBlocksUntilItHasFinished)
{
    // Undoes the switch from SetUp, so that the move below really runs for its 0.3 seconds.
    appkit::ViewAnimation::setInstantAnimations(false);
    make(1);
    split->show();
    split->setSplitterPosition(599, true);
    EXPECT_FALSE(split->isSplitterAnimating());
    EXPECT_EQ(pane(0), QRect(0, 0, 599, 600));
    EXPECT_EQ(pane(1), QRect(600, 0, 400, 600));
    EXPECT_DOUBLE_EQ(appkit::ViewAnimation::lastStartedDuration(), 0.3);
}

TEST_F(SplitViewTest, UnconfiguredOrThreePanesUseTheStandardLayout)
{
    IFSplitView plain;
    plain.setVertical(true);
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* c = new QWidget;
    a->resize(100, 10);
    b->resize(100, 10);
    c->resize(200, 10);
    plain.addSubview(a);
    plain.addSubview(b);
    plain.addSubview(c);
    plain.setSideBarIndex(1);
    // 402 less two dividers is 400, the sum of 100 + 100 + 200, so each share equals the width the
    // pane started with.
    plain.resize(402, 300);
    plain.show();
    // Proportional shares of 400 after two dividers.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 300));
    EXPECT_EQ(b->geometry(), QRect(101, 0, 100, 300));
    EXPECT_EQ(c->geometry(), QRect(202, 0, 200, 300));
    // Toggling needs exactly two panes.
    plain.toggleSideBar();
    EXPECT_EQ(c->geometry(), QRect(202, 0, 200, 300));
}

}  // namespace
