/*
 * Checks how nested boxes place their children and pass height changes upwards. A parent is its
 * title bar plus its content area, so a child that grows, collapses, hides or leaves shifts the
 * siblings below it and resizes the parent. Ownership follows the tree: a box is released from its
 * unique_ptr before it is added, and a removed one goes back into a unique_ptr. Most tests never
 * show a window, since the frames are right as soon as the call returns; the scroll test needs a
 * real viewport.
 */
#include "IFCollapsibleBox.h"

#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using foundation::Rect;

// Boxes made in code; the stacking is checked as distances from the top of the content view
// (Qt's y) and heights.
std::unique_ptr<IFCollapsibleBox> box(double height, double width = 300)
{
    return std::make_unique<IFCollapsibleBox>(Rect{0, 0, width, height});
}

// A parent with a title bar whose content area the children fill, stacked in order; the parent
// owns them.
std::unique_ptr<IFCollapsibleBox> stacked(std::initializer_list<double> heights, std::vector<IFCollapsibleBox*>& children)
{
    double total = 0;
    for (double height : heights)
        total += height;
    // The title bar's height is added so that the children fit exactly and adding them does not
    // make the parent grow: {120, 50} gives 20 + 170 = 190.
    auto parent = box(IFCollapsibleBox::kCollapsedHeight + total);
    for (double height : heights) {
        // The raw pointers in `children` stay valid while the parent lives, or until a test
        // removes the box and takes it over.
        children.push_back(box(height).release());
        parent->addCollapsibleBox(children.back());
    }
    return parent;
}

int top(const IFCollapsibleBox* view)
{
    return view->geometry().y();
}

TEST(IFCollapsibleBoxStacking, ChildrenStackFromTheTopAndGrowthGoesUpTheChain)
{
    auto outer = box(400);
    // The outer box has 380 points of content and uses 220 + 50 = 270, so it has room to spare. It
    // is still expected to grow by the parent's full 40, to 440, rather than absorb the growth in
    // its free space.
    auto parent = box(220);  // a 200-point content area
    auto below = box(50);
    IFCollapsibleBox* p = parent.release();
    IFCollapsibleBox* b = below.release();
    outer->addCollapsibleBox(p);
    outer->addCollapsibleBox(b);
    ASSERT_EQ(top(b), 220);
    IFCollapsibleBox* children[3];
    for (auto*& child : children) {
        child = box(80).release();
        p->addCollapsibleBox(child);
    }
    EXPECT_EQ(top(children[0]), 0);
    EXPECT_EQ(top(children[1]), 80);
    EXPECT_EQ(top(children[2]), 160);
    // The third did not fit: the parent grew by 40 with its top fixed, and so did its ancestor;
    // the sibling below the parent moved down by 40.
    EXPECT_EQ(p->height(), 260);
    EXPECT_EQ(top(p), 0);
    // Three children of 80 use 240 points, 40 more than the 200 available.
    EXPECT_FLOAT_EQ(p->currentUsedHeight(), 240);
    EXPECT_EQ(outer->height(), 440);
    EXPECT_EQ(b->y(), 260);
    EXPECT_EQ(p->contentView()->height(), 240);
}

TEST(IFCollapsibleBoxStacking, CollapsingMovesTheSiblingsBelowUp)
{
    std::vector<IFCollapsibleBox*> children;
    auto parent = stacked({120, 50}, children);
    IFCollapsibleBox* a = children[0];
    IFCollapsibleBox* b = children[1];
    ASSERT_EQ(top(b), 120);
    // The child goes from 120 to its 20-point title bar, so the sibling below and the parent's
    // height both drop by 100. Expanding must bring back the full 120, so the box has to remember
    // its height while collapsed.
    a->setExpanded(false);
    EXPECT_EQ(a->height(), 20);
    EXPECT_EQ(top(a), 0);
    EXPECT_EQ(top(b), 20);
    EXPECT_EQ(parent->height(), 90);
    a->setExpanded(true);
    EXPECT_EQ(a->height(), 120);
    EXPECT_EQ(top(b), 120);
    EXPECT_EQ(parent->height(), 190);
}

TEST(IFCollapsibleBoxStacking, AnimatedChangesEndInTheSameFrames)
{
    std::vector<Rect> frames[2];
    for (int animate = 0; animate < 2; ++animate) {
        std::vector<IFCollapsibleBox*> children;
        auto parent = stacked({120, 50}, children);
        children[0]->setExpandedAnimate(false, animate == 1);
        // The frames are read straight after the call with no wait, so an animated change has to
        // be at its final frames by the time it returns.
        frames[animate] = {parent->frame(), children[0]->frame(), children[1]->frame()};
    }
    EXPECT_EQ(frames[0], frames[1]);
}

struct ScrollCase {
    double first, second;    // children of a document without a title bar, filling it
    double documentHeight;   // expected after the first collapses by 100
};

TEST(IFCollapsibleBoxStacking, ScrollDocumentFollowsTheContentButFillsTheVisibleArea)
{
    // Visible area 300 points high.
    for (const ScrollCase& c : {ScrollCase{120, 230, 300}, ScrollCase{120, 380, 400}, ScrollCase{120, 130, 250}}) {
        QScrollArea area;
        // Without a frame and scroll bars the viewport is exactly the area's 300 points, which the
        // expected heights rely on.
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(300, 300);
        auto* document = new IFCollapsibleBox(Rect{0, 0, 300, c.first + c.second});
        // Without a title bar the children fill the whole document; with one, 20 points would be
        // missing and adding them would make it grow.
        document->setDrawTitle(false);
        IFCollapsibleBox* a = box(c.first).release();
        document->addCollapsibleBox(a);
        document->addCollapsibleBox(box(c.second).release());
        // The scroll area takes ownership of the document, which in turn owns its children, so
        // nothing is deleted by hand.
        area.setWidget(document);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        ASSERT_EQ(area.viewport()->height(), 300);
        ASSERT_EQ(document->height(), int(c.first + c.second));
        a->setExpanded(false);
        EXPECT_EQ(document->height(), int(c.documentHeight)) << c.first + c.second;
    }
}

TEST(IFCollapsibleBoxStacking, InvisibleBoxesHaveNoHeight)
{
    std::vector<IFCollapsibleBox*> children;
    auto parent = stacked({100, 50}, children);
    IFCollapsibleBox* a = children[0];
    IFCollapsibleBox* b = children[1];
    a->setExpanded(false);
    a->setInvisible(true);
    EXPECT_EQ(a->height(), 0);
    EXPECT_EQ(top(b), 0);
    // Showing the box again restores its collapsed 20 points, not the original 100: being
    // invisible does not touch the expanded state.
    a->setInvisible(false);
    EXPECT_EQ(a->height(), 20);
    EXPECT_EQ(top(b), 20);
}

TEST(IFCollapsibleBoxStacking, RemovingAChildClosesItsGap)
{
    std::vector<IFCollapsibleBox*> children;
    auto parent = stacked({80, 60, 40}, children);
    IFCollapsibleBox* a = children[0];
    IFCollapsibleBox* b = children[1];
    IFCollapsibleBox* c = children[2];
    // Not the last child: the later sibling takes its place.
    parent->removeCollapsibleBox(b);
    // The removed box has no parent left to delete it, so the test owns it from here.
    std::unique_ptr<IFCollapsibleBox> removed(b);
    EXPECT_EQ(removed->parentWidget(), nullptr);
    EXPECT_EQ(top(a), 0);
    // c moves from 80 + 60 = 140 up to 80, and the parent shrinks from 200 to 140, of which 80 +
    // 40 = 120 is in use.
    EXPECT_EQ(top(c), 80);
    EXPECT_EQ(parent->height(), 140);
    EXPECT_FLOAT_EQ(parent->currentUsedHeight(), 120);
    // A collapsed child gives back its expanded height.
    a->setExpanded(false);
    EXPECT_EQ(parent->height(), 80);
    parent->removeCollapsibleBox(a);
    std::unique_ptr<IFCollapsibleBox> removedToo(a);
    // The 60 left is the 20-point title bar plus c's 40. The original frame has to agree although
    // a was collapsed when it was removed; otherwise a's hidden height would linger there.
    EXPECT_EQ(parent->height(), 60);
    EXPECT_EQ(top(c), 0);
    EXPECT_EQ(parent->originalFrame().size.height, 60);
}

TEST(IFCollapsibleBoxStacking, DefaultStatesApplyFromTheInnermostOut)
{
    auto outer = box(20 + 200);
    IFCollapsibleBox* inner = box(120).release();
    IFCollapsibleBox* leaf = box(60).release();
    outer->addCollapsibleBox(inner);
    inner->addCollapsibleBox(leaf);
    leaf->setDefaultExpanded(false);
    // Called on the outermost box, it has to reach the leaf two levels down. The leaf shrinks by
    // 60 - 20 = 40, and that must pass through both ancestors: inner 120 to 80, outer 220 to 180.
    outer->setDefaultExpandedAndSiblings();
    EXPECT_FALSE(leaf->isExpanded());
    EXPECT_EQ(inner->height(), 80);
    EXPECT_EQ(outer->height(), 180);
    EXPECT_TRUE(outer->isExpanded());
}

}  // namespace
