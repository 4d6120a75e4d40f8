/*
 * Checks a column of icon buttons and the strip that slides such a column in over the left edge of
 * a canvas. GroupFixture builds a 25 by 240 group of four buttons; StripFixture adds a root layer
 * and a strip parked one strip width to the left of it. The tests address buttons by segment
 * index, or send the strip press and release calls, then read back frames, highlight states,
 * positions and handler counts. Animations are instant while a test runs, so end values can be
 * read straight after a call.
 */
#include "CAButtonGroup.h"
#include "CACanvasButtonLayer.h"

#include <QObject>

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;

namespace {

// Width is what the tests vary: 21 leads to a 31-point cell and 20 to a 30-point cell, with the
// height at 20 both times.
QImage icon(int width)
{
    QImage image(width, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

struct GroupFixture : ::testing::Test {
    void SetUp() override
    {
        appkit::Layer::setInstantAnimations(true);
        group->setBounds(Rect(0, 0, 25, 240));
        for (int i = 0; i < 4; ++i)
            group->addButtonWithImage(icon(21));
    }
    // The switch is static, not part of a layer, so it has to be cleared here or later tests in
    // the same process would run with it on.
    void TearDown() override { appkit::Layer::setInstantAnimations(false); }

    std::shared_ptr<CAButtonGroup> group = CAButtonGroup::make();
    appkit::InputEvent release = appkit::InputEvent::mouse(appkit::InputEvent::Type::LeftMouseUp, {5, 5});
};

TEST_F(GroupFixture, FourOddIconsHangFromTheTopEdgeInAColumn)
{
    const double top = 240;
    // Cells are 31 high but step down by 30, so neighbours overlap by one point. The first top is
    // 241, one point above the bounds, which puts the four frames at y 210, 180, 150 and 120.
    const double tops[] = {top + 1, top - 29, top - 59, top - 89};
    ASSERT_EQ(group->count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CAButton* button = group->buttonAtSegment(i);
        EXPECT_EQ(button->name(), QStringLiteral("Button%1").arg(i + 1));
        EXPECT_EQ(button->frame(), Rect(0, tops[i] - 31, 25, 31));
    }
    // The panel is counted in full cells without the overlap: 4 × 31 = 124, so it covers y 116 to
    // 240.
    EXPECT_EQ(CAButtonGroup::panelRect(group->bounds(), 4), Rect(0, 240 - 124, 25, 124));
    EXPECT_EQ(group->buttonOrientation(), 1u);

    // An even icon makes a 30-point cell.
    group->addButtonWithImage(icon(20));
    // The step of 30 goes on from the fourth top at 151, giving a top of 121 and, with the lower
    // cell, a frame at y 91.
    EXPECT_EQ(group->buttonAtSegment(4)->frame(), Rect(0, top - 119 - 30, 25, 30));
}

TEST_F(GroupFixture, RemovingAButtonClosesTheColumnUpWithinTheStrip)
{
    group->removeButtonAtSegment(1);
    ASSERT_EQ(group->count(), 3u);
    EXPECT_EQ(group->buttonAtSegment(0)->frame(), Rect(0, 210, 25, 31));
    EXPECT_EQ(group->buttonAtSegment(1)->frame(), Rect(0, 180, 25, 31));
    EXPECT_EQ(group->buttonAtSegment(2)->frame(), Rect(0, 150, 25, 31));
    // A name stays with its button and is not renumbered, so the former third button now answers
    // for segment 1.
    EXPECT_EQ(group->buttonAtSegment(1)->name(), "Button3");
    group->removeButtonAtSegment(7);  // out of range: nothing
    EXPECT_EQ(group->count(), 3u);
}

TEST_F(GroupFixture, SegmentOperationsOutOfRangeAreIgnored)
{
    EXPECT_EQ(group->buttonAtSegment(4), nullptr);
    group->setSelected(true, 4);
    group->setHighlightState(2, 4);
    group->setEnabled(false, 4);
    EXPECT_EQ(group->highlightStateForSegment(4), 0u);
    EXPECT_FALSE(group->isEnabledForSegment(4));
    // Shows that the calls for segment 4 did not land on one of the real buttons instead.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(group->buttonAtSegment(i)->isSelected());
        EXPECT_TRUE(group->isEnabledForSegment(i));
    }
    group->setSelected(true, 0);
    EXPECT_EQ(group->highlightStateForSegment(0), 1u);
    group->setEnabled(false, 3);
    EXPECT_FALSE(group->isEnabledForSegment(3));
}

TEST_F(GroupFixture, AHiddenButtonFadesButKeepsItsPlace)
{
    const Rect frame = group->buttonAtSegment(2)->frame();
    group->setButtonHidden(true, 2);
    EXPECT_FLOAT_EQ(group->buttonAtSegment(2)->opacity(), 0);
    // Unlike removal, hiding leaves the frame alone, so the column does not close up.
    EXPECT_EQ(group->buttonAtSegment(2)->frame(), frame);
    group->setButtonHidden(false, 2);
    EXPECT_FLOAT_EQ(group->buttonAtSegment(2)->opacity(), 1);
}

TEST_F(GroupFixture, ThePanelIsDrawnBehindTheButtonsFromTheTopEdge)
{
    // Transparent icons, so only the panel shows.
    auto plain = CAButtonGroup::make();
    plain->setBounds(Rect(0, 0, 25, 240));
    QImage clear(21, 20, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    for (int i = 0; i < 4; ++i)
        plain->addButtonWithImage(clear);
    const QImage image = plain->renderedImage();
    // At 240 rows for 240 points a pixel row equals a point counted from the top, so the panel
    // takes rows 0 to 123.
    ASSERT_EQ(image.height(), 240);
    EXPECT_GT(image.pixelColor(10, 10).alpha(), 50);     // inside the panel (row 10 from the top)
    EXPECT_EQ(image.pixelColor(10, 200).alpha(), 0);     // below the 124-point panel
}

struct StripFixture : GroupFixture {
    void SetUp() override
    {
        GroupFixture::SetUp();
        // With the anchor in the corner, position is the strip's lower left corner: x 0 is flush
        // with the root's left edge, and minus one width is just outside it.
        strip->setAnchorPoint(Point(0, 0));
        strip->setBounds(Rect(0, 0, CACanvasButtonLayer::kStripWidth, 240));
        strip->setPosition(Point(-CACanvasButtonLayer::kStripWidth, 0));
        root->setBounds(Rect(0, 0, 400, 240));
        root->addSublayer(strip);
    }
    std::shared_ptr<appkit::Layer> root = appkit::Layer::make();
    std::shared_ptr<CACanvasButtonLayer> strip = CACanvasButtonLayer::make();
};

TEST_F(StripFixture, AGroupSlidesInAndOutToTheLeft)
{
    strip->setButtonGroup(group);
    EXPECT_EQ(strip->currentButtonGroup(), group.get());
    EXPECT_EQ(strip->position(), Point(0, 0));
    EXPECT_FLOAT_EQ(strip->opacity(), 1);
    EXPECT_EQ(group->superlayer(), strip.get());
    EXPECT_EQ(group->bounds(), strip->bounds());

    // An odd position serves as a marker, since a new slide would bring the strip back to (0, 0).
    strip->setPosition(Point(3, 3));  // the same group again: no slide
    strip->setButtonGroup(group);
    EXPECT_EQ(strip->position(), Point(3, 3));

    strip->setButtonGroup(nullptr);
    EXPECT_EQ(strip->position(), Point(-25, 0));
    // The location tells the two ways out apart: 1 after sliding a group out to the left, 0 when
    // there was no group and the strip went down.
    EXPECT_EQ(strip->buttonGroupLocation(), 1u);
    EXPECT_EQ(group->superlayer(), nullptr);
    EXPECT_EQ(strip->currentButtonGroup(), nullptr);

    EXPECT_FALSE(strip->actionForKey("bounds").has_value());
}

TEST_F(StripFixture, NilWhileNoGroupIsShownMovesTheStripDown)
{
    strip->setButtonGroup(nullptr);
    // Down by the strip's full height of 240, with x at 0, so the next group only has to rise.
    EXPECT_EQ(strip->position(), Point(0, -240));
    EXPECT_EQ(strip->buttonGroupLocation(), 0u);
    // A group then slides in from below to the left edge.
    strip->setButtonGroup(group);
    EXPECT_EQ(strip->position(), Point(0, 0));
}

TEST_F(StripFixture, APressFiresOnlyWhenReleasedOverTheSameEnabledButton)
{
    strip->setButtonGroup(group);
    QObject target;
    int fired0 = 0, fired1 = 0;
    group->setAction([&](QObject&, CAButton&) { ++fired0; }, &target, 0);
    group->setAction([&](QObject&, CAButton&) { ++fired1; }, &target, 1);
    CAButton* first = group->buttonAtSegment(0);
    CAButton* second = group->buttonAtSegment(1);

    // The layer argument says which button is under the pointer; the same event object is passed
    // throughout.
    strip->mouseDownInLayer(first, release);
    EXPECT_EQ(first->highlightState(), 2u);
    EXPECT_EQ(strip->currentThrobbingLayer(), first);
    // Released over another button, neither handler runs, and the pressed one still has to lose
    // its highlight and its place as the throbbing layer.
    strip->mouseUpInLayer(second, release);
    EXPECT_EQ(first->highlightState(), 0u);
    EXPECT_EQ(fired0 + fired1, 0);
    EXPECT_EQ(strip->currentThrobbingLayer(), nullptr);

    strip->mouseDownInLayer(first, release);
    strip->mouseUpInLayer(nullptr, release);  // released off the strip
    EXPECT_EQ(fired0, 0);

    strip->mouseDownInLayer(first, release);
    strip->mouseUpInLayer(first, release);
    EXPECT_EQ(fired0, 1);

    group->setButtonType(CAButton::Toggle, 1);
    strip->mouseDownInLayer(second, release);
    strip->mouseUpInLayer(second, release);
    EXPECT_EQ(fired1, 1);
    // A toggle keeps state 1 after the release because firing selected it.
    EXPECT_EQ(second->highlightState(), 1u);

    group->setEnabled(false, 0);
    // A press on a disabled button leaves state 5 and no throbbing layer, so the release has
    // nothing to fire and the count stays at 1 from before.
    strip->mouseDownInLayer(first, release);
    EXPECT_EQ(first->highlightState(), 5u);
    EXPECT_EQ(strip->currentThrobbingLayer(), nullptr);
    strip->mouseUpInLayer(first, release);
    EXPECT_EQ(fired0, 1);
}

TEST_F(StripFixture, TheCanvasFindsTheButtonsByHitTesting)
{
    strip->setButtonGroup(group);
    // Points of the canvas (the strip's superlayer): 5 below the top edge is the first button.
    EXPECT_EQ(strip->hitTest(Point(10, 235)), group->buttonAtSegment(0));
    // The second frame runs from y 180 to 211 and the first starts at 210, so 185 lies in the
    // second alone.
    EXPECT_EQ(strip->hitTest(Point(10, 185)), group->buttonAtSegment(1));
}

}  // namespace
