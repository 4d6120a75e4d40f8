// Snapping guides: the nearest-guide searches with their tolerance and ties, rect snapping by
// centre first, the guides a rect gives, and the guide paths.
#include <gtest/gtest.h>

#include "IFSelectionGuides.h"

#include <optional>

using foundation::Point;
using foundation::Rect;

namespace {

// Keeps the list's own order, so comparisons with the result also check the order in which guides
// were added.
std::vector<double> positionsX(const IFSelectionGuides::GuideList& guides)
{
    std::vector<double> out;
    for (const auto& g : guides)
        out.push_back(g->positionX());
    return out;
}

std::vector<double> positionsY(const IFSelectionGuides::GuideList& guides)
{
    std::vector<double> out;
    for (const auto& g : guides)
        out.push_back(g->positionY());
    return out;
}

// The two ends of a path made of one move and one line.
std::pair<Point, Point> ends(const QPainterPath& path)
{
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // one.
    EXPECT_EQ(path.elementCount(), 2);
    return {Point(path.elementAt(0).x, path.elementAt(0).y), Point(path.elementAt(1).x, path.elementAt(1).y)};
}

}  // namespace

TEST(IFSelectionGuidesTest, ANewSetIsEmptyAndSnapsNothing)
{
    IFSelectionGuides guides;
    EXPECT_EQ(guides.snapTolerance(), 5.0);
    EXPECT_EQ(guides.nearestVerticalGuideToPosition(0), nullptr);
    EXPECT_EQ(guides.nearestHorizontalGuideToPosition(0), nullptr);
    // With nothing to snap to, the rect comes back as it was, fraction included.
    EXPECT_EQ(guides.snapRectToGuide(Rect(3.5, 4, 10, 20)), Rect(3.5, 4, 10, 20));
}

// Vertical guides at 100 and 110 (added in that order), tolerance 5 unless the row says otherwise.
TEST(IFSelectionGuidesTest, NearestGuideTable)
{
    struct Case {
        const char* what;
        double position;
        double tolerance;
        std::optional<double> found;
    };
    // The distance must be strictly below the tolerance. From 107 the guides are 7 and 3 away, so
    // 110 wins; from 105 both are 5 away and the later one does not replace the first. From 10200
    // they are 10100 and 10090 away, past the fixed limit of 10000 whatever the tolerance, while
    // from 9000 the guide at 110 is 8890 away and is taken.
    const Case cases[] = {
        {"exactly on a guide", 100, 5, 100},
        {"exactly the tolerance away is not taken", 95, 5, std::nullopt},
        {"a little nearer than the tolerance", 95.01, 5, 100},
        {"the nearer of two", 107, 5, 110},
        {"equally far from both: the first added", 105, 10, 100},
        {"far from every guide", 50, 5, std::nullopt},
        {"a huge tolerance still never reaches 10000 away", 10200, 1e9, std::nullopt},
        {"a huge tolerance takes the nearest below 10000", 9000, 1e9, 110},
    };
    // One set serves all the rows, so each row sets its own tolerance before searching.
    IFSelectionGuides guides;
    guides.addGuide(IFGuide::verticalGuide(100, 0, 50));
    guides.addGuide(IFGuide::verticalGuide(110, 0, 50));
    for (const Case& c : cases) {
        guides.setSnapTolerance(c.tolerance);
        const auto guide = guides.nearestVerticalGuideToPosition(c.position);
        // Fatal on a mismatch, because the lines below dereference the guide whenever a position
        // is expected.
        ASSERT_EQ(guide != nullptr, c.found.has_value()) << c.what;
        if (c.found) {
            EXPECT_EQ(guide->positionX(), *c.found) << c.what;
        }
        // The point's y of -3 lies outside the guides' 0 to 50 run, which shows that the search
        // compares x alone. It must return the very same guide object.
        EXPECT_EQ(guides.nearestVerticalGuideToPoint(Point(c.position, -3)), guide) << c.what;
        // The horizontal list is empty: the same positions find nothing there.
        EXPECT_EQ(guides.nearestHorizontalGuideToPosition(c.position), nullptr) << c.what;
    }
}

TEST(IFSelectionGuidesTest, SnapRectTable)
{
    struct Case {
        const char* what;
        std::vector<double> vertical;
        std::vector<double> horizontal;
        Rect rect;
        Rect snapped;
    };
    // The rect spans x 10 to 50 with its centre at 30, and y 10 to 30 with its centre at 20; the
    // smaller y is the bottom. On each axis the centre is tried first, then the left or bottom
    // edge, then the right or top one, and the first to find a guide decides even if a later one
    // is nearer. With guides at 10.5 and 32 the centre moves from 30 to 32, so x becomes 12,
    // although the left edge is just 0.5 from its guide.
    const Case cases[] = {
        {"no guides", {}, {}, Rect(10, 10, 40, 20), Rect(10, 10, 40, 20)},
        {"left edge wins over a nearer right edge", {8, 51}, {}, Rect(10, 10, 40, 20), Rect(8, 10, 40, 20)},
        {"the centre wins over a nearer edge", {10.5, 32}, {}, Rect(10, 10, 40, 20), Rect(12, 10, 40, 20)},
        {"right edge alone", {53}, {}, Rect(10, 10, 40, 20), Rect(13, 10, 40, 20)},
        {"bottom edge and centre x together", {29}, {7}, Rect(10, 10, 40, 20), Rect(9, 7, 40, 20)},
        {"top edge alone", {}, {33}, Rect(10, 10, 40, 20), Rect(10, 13, 40, 20)},
        {"the centre y wins over the bottom", {}, {9, 22}, Rect(10, 10, 40, 20), Rect(10, 12, 40, 20)},
    };
    for (const Case& c : cases) {
        // A fresh set for each row, since guides add up.
        IFSelectionGuides guides;
        for (double x : c.vertical)
            guides.addGuide(IFGuide::verticalGuide(x, 0, 100));
        for (double y : c.horizontal)
            guides.addGuide(IFGuide::horizontalGuide(y, 0, 100));
        const Rect snapped = guides.snapRectToGuide(c.rect);
        EXPECT_EQ(snapped, c.snapped) << c.what;
        // Snapping moves the rect and must never resize it.
        EXPECT_EQ(snapped.size, c.rect.size) << c.what;
    }
}

TEST(IFSelectionGuidesTest, GuidesForARectWithAndWithoutCentres)
{
    IFSelectionGuides guides;
    guides.addGuidesForRect(Rect(10, 20, 100, 50), false);
    // The near edge comes before the far one: 10, then 10 + 100.
    EXPECT_EQ(positionsX(guides.verticalGuides()), (std::vector<double>{10, 110}));
    EXPECT_EQ(positionsY(guides.horizontalGuides()), (std::vector<double>{20, 70}));
    // The second call adds to the guides already there, and the centre follows the two edges: 0,
    // 30, then 15.
    guides.addGuidesForRect(Rect(0, 0, 30, 40), true);
    EXPECT_EQ(positionsX(guides.verticalGuides()), (std::vector<double>{10, 110, 0, 30, 15}));
    EXPECT_EQ(positionsY(guides.horizontalGuides()), (std::vector<double>{20, 70, 0, 40, 20}));
    // Each vertical guide runs the rect's height, each horizontal one its width.
    EXPECT_EQ(guides.verticalGuides()[1]->startPoint(), Point(110, 20));
    EXPECT_EQ(guides.verticalGuides()[1]->endPoint(), Point(110, 70));
    // Index 4 is the second rect's centre line. The first rect also has a guide at y 20, but that
    // one starts at x 10.
    EXPECT_EQ(guides.horizontalGuides()[4]->startPoint(), Point(0, 20));
    EXPECT_EQ(guides.horizontalGuides()[4]->endPoint(), Point(30, 20));
    guides.removeAllGuides();
    EXPECT_TRUE(guides.verticalGuides().empty());
    EXPECT_TRUE(guides.horizontalGuides().empty());
}

TEST(IFSelectionGuidesTest, AddGuideSortsByOrientationAndAZeroLengthGuideGoesIntoBoth)
{
    struct Case {
        const char* what;
        IFGuide guide;
        bool vertical;
        bool horizontal;
    };
    // A guide whose ends coincide has equal x and equal y, so it passes both orientation tests and
    // is put in both lists.
    const Case cases[] = {
        {"vertical", IFGuide::verticalGuide(5, 0, 10), true, false},
        {"horizontal", IFGuide::horizontalGuide(5, 0, 10), false, true},
        {"zero length", IFGuide::verticalGuide(5, 7, 7), true, true},
    };
    for (const Case& c : cases) {
        IFSelectionGuides guides;
        guides.addGuide(c.guide);
        guides.addGuide(c.guide);  // duplicates are kept
        EXPECT_EQ(guides.verticalGuides().size(), c.vertical ? 2u : 0u) << c.what;
        EXPECT_EQ(guides.horizontalGuides().size(), c.horizontal ? 2u : 0u) << c.what;
        EXPECT_EQ(c.guide.isVerticalGuide(), c.vertical) << c.what;
        EXPECT_EQ(c.guide.isHorizontalGuide(), c.horizontal) << c.what;
    }
}

TEST(IFSelectionGuidesTest, StretchedPathGrowsToTheRectAndLeavesTheKeptPathAlone)
{
    const IFGuide horizontal = IFGuide::horizontalGuide(30, 10, 20);
    const QPainterPath& kept = horizontal.bezierPath();
    // The same address twice: the path is kept inside the guide and handed out by reference, so a
    // caller that stretched it in place would change the guide.
    EXPECT_EQ(&kept, &horizontal.bezierPath());
    // The result runs from the smaller start to the larger end: the guide's 10 to 20 with the
    // rect's 0 to 15 gives 0 to 20. The rect's y plays no part.
    EXPECT_EQ(ends(horizontal.bezierPathForRect(Rect(0, 0, 15, 5))), std::make_pair(Point(0, 30), Point(20, 30)));
    EXPECT_EQ(ends(horizontal.bezierPathForRect(Rect(12, 0, 30, 5))), std::make_pair(Point(10, 30), Point(42, 30)));
    EXPECT_EQ(ends(horizontal.bezierPath()), std::make_pair(Point(10, 30), Point(20, 30)));

    const IFGuide vertical = IFGuide::verticalGuide(7, 10, 20);
    EXPECT_EQ(ends(vertical.bezierPathForRect(Rect(0, 12, 5, 20))), std::make_pair(Point(7, 10), Point(7, 32)));
    // The rect ends at 5 and the guide starts at 10; the line covers the gap between them as well.
    EXPECT_EQ(ends(vertical.bezierPathForRect(Rect(0, 0, 5, 5))), std::make_pair(Point(7, 0), Point(7, 20)));
}

TEST(IFSelectionGuidesTest, GuideColourIsKeptForTheBuilder)
{
    IFGuide guide = IFGuide::verticalGuide(1, 0, 2);
    // A guide has no colour until one is set, so readers must test for it first.
    EXPECT_FALSE(guide.guideColor().has_value());
    const gfx::Color red(gfx::ColorSpace::deviceRGB(), {1, 0, 0, 1});
    guide.setGuideColor(red);
    ASSERT_TRUE(guide.guideColor().has_value());
    EXPECT_EQ(*guide.guideColor(), red);
}
