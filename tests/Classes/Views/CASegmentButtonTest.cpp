/*
 * Exercises a segmented button bar through real mouse events and direct calls, mostly comparing
 * cell frames, segment states and the names in `fired`. A test first calls `make` for a fresh bar,
 * then adds segments, each appended at the end and addressed by its index from then on. Points are
 * given in the bar's own coordinates and turned into Qt's by `qt` before a press or release is
 * sent. Animations are instant for the whole fixture, so states can be read right after the call
 * that changes them.
 */
#include "CASegmentButton.h"

#include "appkit/Layer.h"
#include "gfx/Color.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

QImage icon(int width)
{
    QImage image(width, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The instant-animation switch is static and outlives a test, so TearDown puts it back for
// whatever runs next in the process.
class SegmentTest : public ::testing::Test {
protected:
    void SetUp() override { appkit::Layer::setInstantAnimations(true); }
    void TearDown() override { appkit::Layer::setInstantAnimations(false); }

    // Replaces an earlier bar, so segment numbering starts again at 0. The bar has to be exposed
    // before mouse events are sent to it.
    void make(int width, int height = 30)
    {
        bar = std::make_unique<CASegmentButton>();
        bar->resize(width, height);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    // Adds a segment whose action counts into `fired[name]`.
    void addCounting(const QString& name, int iconWidth = 21)
    {
        bar->addButtonWithImage(icon(iconWidth));
        // The new segment is the last one, hence `count() - 1`; the action has to be set after the
        // add, because an index past the end is ignored.
        bar->setAction([this, name](QObject&, CAButton&) { fired << name; }, &target, bar->count() - 1);
    }
    QPoint qt(double x, double y) const { return bar->convertPointToQt({x, y}).toPoint(); }
    void click(double x, double y)
    {
        QTest::mousePress(bar.get(), Qt::LeftButton, {}, qt(x, y));
        QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, qt(x, y));
    }

    std::unique_ptr<CASegmentButton> bar;
    QObject target;
    QStringList fired;
};

TEST_F(SegmentTest, CellsShareTheWidthAndEvenIconsGetEvenCells)
{
    struct Case {
        int viewWidth;
        int iconWidth;
        double cellWidth;
    };
    // The expected widths fit a fifth of the view in whole points: 205 / 5 = 41, and 204 / 5 =
    // 40.8 gives 40. With a 20-point icon the odd 41 drops to 40, which leaves a whole 10 points
    // on either side instead of 10.5; the 21-point icon keeps 41.
    for (const Case& c : {Case{200, 21, 40}, Case{200, 20, 40}, Case{205, 21, 41}, Case{205, 20, 40}, Case{204, 20, 40}}) {
        make(c.viewWidth, 28);
        bar->addButtonWithImage(icon(c.iconWidth));
        const CAButton* button = bar->buttonAtSegment(0);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->bounds().size, (foundation::Size{c.cellWidth, 28})) << c.viewWidth << " / icon " << c.iconWidth;
        EXPECT_EQ(button->name(), QStringLiteral("Button1"));
    }
}

TEST_F(SegmentTest, LeftSegmentsPackFromTheLeftAndRightOnesFromTheRight)
{
    make(200);
    for (const char* name : {"P", "Q", "R", "S"})
        addCounting(QString::fromLatin1(name), 20);
    bar->setButtonAlignment(CAButton::AlignRight, 2);
    bar->setButtonAlignment(CAButton::AlignRight, 3);
    // The right pack keeps index order, with the last segment at the edge: S at 200 - 40 = 160 and
    // R at 200 - 80 = 120. P and Q end at 80, so 80 to 120 stays empty.
    const double expectedX[] = {0, 40, 120, 160};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->buttonAtSegment(i)->frame(), (foundation::Rect{expectedX[i], 0, 40, 30})) << i;
        EXPECT_EQ(bar->buttonAtSegment(i)->name(), QStringLiteral("Button%1").arg(i + 1));
    }
    // Hit points: each cell's middle fires its own segment; the gap between Q and R fires none.
    click(20, 15);
    click(60, 15);
    click(100, 15);
    click(140, 15);
    click(180, 15);
    EXPECT_EQ(fired, (QStringList{"P", "Q", "R", "S"}));

    // Removing Q packs P alone at the left; a resize keeps the right pack at the new edge.
    bar->removeButtonAtSegment(1);
    // Indices close up after a removal: R is now 1 and S is 2. At width 240 they belong at 240 -
    // 80 = 160 and 240 - 40 = 200.
    ASSERT_EQ(bar->count(), 3u);
    bar->resize(240, 30);
    EXPECT_EQ(bar->buttonAtSegment(0)->frame().origin.x, 0);
    EXPECT_EQ(bar->buttonAtSegment(1)->frame().origin.x, 160);
    EXPECT_EQ(bar->buttonAtSegment(2)->frame().origin.x, 200);
    // An index past the end removes nothing.
    bar->removeButtonAtSegment(7);
    EXPECT_EQ(bar->count(), 3u);
}

TEST_F(SegmentTest, PressHighlightsAndReleaseElsewhereFiresNothing)
{
    make(200);
    addCounting("A");
    addCounting("B");
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, qt(20, 15));
    EXPECT_EQ(bar->highlightStateForSegment(0), unsigned(CAButton::Pressed));
    EXPECT_EQ(bar->currentThrobbingLayer(), bar->buttonAtSegment(0));
    // x = 60 lies in segment B (40 to 80). The release has to clear A's highlight and throb, yet
    // neither A, where the press began, nor B may fire.
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, qt(60, 15));
    EXPECT_EQ(bar->highlightStateForSegment(0), unsigned(CAButton::Normal));
    EXPECT_EQ(bar->currentThrobbingLayer(), nullptr);
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(SegmentTest, DisabledSegmentNeitherThrobsNorFires)
{
    make(200);
    addCounting("A");
    bar->setEnabled(false, 0);
    EXPECT_FALSE(bar->isEnabledForSegment(0));
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, qt(20, 15));
    EXPECT_EQ(bar->currentThrobbingLayer(), nullptr);
    EXPECT_EQ(bar->highlightStateForSegment(0), unsigned(CAButton::Disabled));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, qt(20, 15));
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(SegmentTest, HiddenSegmentKeepsItsPlaceAndStillFires)
{
    make(200);
    addCounting("A");
    addCounting("B");
    bar->setButtonHidden(true, 0);
    // Hiding works through opacity, so the cell keeps its 40 points, the next segment stays at 40,
    // and clicks still reach it.
    EXPECT_EQ(bar->buttonAtSegment(0)->opacity(), 0.0f);
    EXPECT_EQ(bar->buttonAtSegment(1)->frame().origin.x, 40);
    click(20, 15);
    EXPECT_EQ(fired, QStringList{"A"});
    bar->setButtonHidden(false, 0);
    EXPECT_EQ(bar->buttonAtSegment(0)->opacity(), 1.0f);
}

TEST_F(SegmentTest, ToggleSegmentStaysSelected)
{
    make(200);
    addCounting("T");
    bar->setButtonType(CAButton::Toggle, 0);
    click(20, 15);
    EXPECT_TRUE(bar->buttonAtSegment(0)->isSelected());
    // The second click turns the selection off again, and the action runs both times, not just
    // when the segment becomes selected.
    click(20, 15);
    EXPECT_FALSE(bar->buttonAtSegment(0)->isSelected());
    EXPECT_EQ(fired.size(), 2);
}

TEST_F(SegmentTest, OutOfRangeSegmentsAreIgnored)
{
    make(200);
    // On an empty bar even index 0 is out of range. Getters then answer null, 0 or false, and the
    // setters below must not create a segment.
    EXPECT_EQ(bar->buttonAtSegment(0), nullptr);
    EXPECT_EQ(bar->highlightStateForSegment(3), 0u);
    EXPECT_FALSE(bar->isEnabledForSegment(3));
    bar->setHighlightState(2, 3);
    bar->setButtonHidden(true, 3);
    bar->setButtonType(1, 3);
    bar->setAction([](QObject&, CAButton&) {}, &target, 3);
    EXPECT_EQ(bar->count(), 0u);
}

TEST_F(SegmentTest, BarIsTwoToneGreyWithADarkOutline)
{
    make(200, 30);
    const QImage grabbed = bar->grab().toImage();
    // Takes y upwards from the bottom edge while image rows count down from the top: in a 30-row
    // image yUp 25 is row 4. Red alone is enough for a grey.
    auto grey = [&](int x, int yUp) { return grabbed.pixelColor(x, grabbed.height() - 1 - yUp).red(); };
    // Generic-RGB greys as the display shows them.
    auto shown = [](double g) {
        const gfx::Color c = gfx::Color(gfx::ColorSpace::genericRGB(), {g, g, g, 1}).convertedTo(gfx::ColorSpace::display());
        return int(std::lround(c.components()[0] * 255));
    };
    EXPECT_NEAR(grey(100, 25), shown(0.7), 2);    // upper half
    EXPECT_NEAR(grey(100, 5), shown(0.65), 2);    // lower half (15 of 30 points)
    // Rows 14 and 15 lie on either side of the seam, so a split that is one point off fails here.
    EXPECT_NEAR(grey(100, 14), shown(0.65), 2);
    EXPECT_NEAR(grey(100, 15), shown(0.7), 2);
    // The 1-point outline straddles the edge: half of it shows, darker than the bar.
    EXPECT_LT(grey(100, 0), shown(0.65) - 30);
    EXPECT_LT(grey(0, 15), shown(0.7) - 30);
    EXPECT_LT(grey(199, 15), shown(0.7) - 30);
}

}  // namespace
