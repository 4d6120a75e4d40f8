#include "IFTextGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Photo at (100, 200) 800 × 600 inside one drawn border whose outer rectangle is (50, 100, 900, 800),
// output 1000 × 1000.
const IFTextGeometry::PlacementRects kRects{{0, 0, 1000, 1000}, {100, 200, 800, 600}, {50, 100, 900, 800}};

TEST(IFTextGeometry, GridOffsetsAndHandles)
{
    struct Case {
        quint64 position;
        Point offset;
        int handle;
    };
    const Size box{200, 50};
    const Case cases[] = {{1, {0, 0}, 1},    {2, {100, 0}, 2},   {3, {200, 0}, 3},  {4, {0, 25}, 4},
                          {5, {100, 25}, 14}, {6, {200, 25}, 5}, {7, {0, 50}, 6},   {8, {100, 50}, 7},
                          {9, {200, 50}, 8},  {0, {0, 0}, 0},    {10, {0, 0}, 0},   {~0ull, {0, 0}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(IFTextGeometry::anchorOffset(c.position, box), c.offset) << c.position;
        EXPECT_EQ(IFTextGeometry::handleFromAnchor(c.position), c.handle) << c.position;
    }
    // Halves are exact.
    EXPECT_EQ(IFTextGeometry::anchorOffset(5, {101, 51}), (Point{50.5, 25.5}));
}

TEST(IFTextGeometry, GridPositionFromUnitPoint)
{
    struct Case {
        Point unit;
        quint64 position;
    };
    const Case cases[] = {{{0.2, 0.9}, 7},   {{0.7, 0.1}, 3},   {{0.333, 0.5}, 5}, {{0.5, 0.666}, 5},
                          {{0.5, 0.667}, 8}, {{0.332, 0.333}, 4}, {{0.667, 0.332}, 3}, {{-1, 2}, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(IFTextGeometry::anchorPositionForUnitPoint(c.unit), c.position) << c.unit.x << "," << c.unit.y;
}

TEST(IFTextGeometry, UnitPointsRoundOnlyOnTheWayBack)
{
    EXPECT_EQ(IFTextGeometry::convertPointToUnitPoint({50, 20}, {0, 0, 100, 40}), (Point{0.5, 0.5}));
    EXPECT_EQ(IFTextGeometry::convertPointToUnitPoint({10, 10}, {}), (Point{}));
    // 101 × 0.5 = 50.5 rounds half away from zero.
    EXPECT_EQ(IFTextGeometry::convertUnitPointToPoint({0.5, 0.5}, {0, 0, 101, 101}), (Point{51, 51}));
    EXPECT_EQ(IFTextGeometry::convertUnitPointToPoint({1, 0}, {10, 20, 300, 200}), (Point{310, 20}));
}

TEST(IFTextGeometry, BandsAndStripsUnturned)
{
    struct Case {
        quint64 placement;
        double textHeight;
        Rect expected;
    };
    const Case cases[] = {
        {0, 40, {100, 100, 800, 100}},
        {2, 40, {100, 800, 800, 100}},
        {1, 40, {100, 200, 800, 40}},
        {3, 40, {100, 760, 800, 40}},
        // A text taller than its band grows over the photo from the border's edge.
        {0, 150, {100, 100, 800, 150}},
        {2, 150, {100, 750, 800, 150}},
        // Unknown placements lie like the strip at the bottom.
        {7, 40, {100, 200, 800, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IFTextGeometry::frameForPlacement(c.placement, kRects, c.textHeight, 0), c.expected) << c.placement;
    // A strip whose text measures nothing takes the height of the last drawn text; at the top
    // its y still comes from the measured height.
    EXPECT_EQ(IFTextGeometry::frameForPlacement(1, kRects, 0, 33), (Rect{100, 200, 800, 33}));
    EXPECT_EQ(IFTextGeometry::frameForPlacement(3, kRects, 0, 33), (Rect{100, 800, 800, 33}));
}

TEST(IFTextGeometry, BandsWithoutADrawnBorderStayOnTheImage)
{
    const IFTextGeometry::PlacementRects noBorder{{0, 0, 1000, 1000}, {100, 200, 800, 600}, {}};
    EXPECT_EQ(IFTextGeometry::frameForPlacement(0, noBorder, 40, 0), (Rect{100, 0, 800, 200}));
    EXPECT_EQ(IFTextGeometry::frameForPlacement(2, noBorder, 40, 0), (Rect{100, 800, 800, 200}));
}

TEST(IFTextGeometry, QuarterTurnedBandsAndStrips)
{
    struct Case {
        quint64 placement;
        double rotation;
        Rect expected;
    };
    const Case cases[] = {
        {0, 90, {900, 200, 100, 600}},  {2, 90, {0, 200, 100, 600}},  {1, 90, {860, 200, 40, 600}},
        {3, 90, {100, 200, 40, 600}},   {0, 270, {0, 200, 100, 600}}, {2, 270, {900, 200, 100, 600}},
        {1, 270, {100, 200, 40, 600}},  {3, 270, {860, 200, 40, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IFTextGeometry::frameForTextRotation(c.placement, c.rotation, 40, kRects), c.expected)
            << c.placement << " at " << c.rotation;
    // A line higher than the side band widens it inwards from the frame's edge.
    EXPECT_EQ(IFTextGeometry::frameForTextRotation(0, 90, 130, kRects), (Rect{870, 200, 130, 600}));
}

TEST(IFTextGeometry, TurningPointOriginAndSize)
{
    const Rect box{10, 20, 101, 51};
    struct Case {
        quint64 placement;
        double rotation;
        Point translation;
        Point origin;
        Size size;
    };
    const Case cases[] = {
        {4, 30, {61, 46}, {-50.5, -26}, {101, 51}},
        {4, 0, {0, 0}, {10, 20}, {101, 51}},
        {0, 90, {10, 71}, {0, 0}, {51, 101}},
        {0, 270, {111, 20}, {0, 0}, {51, 101}},
        // A band at an angle other than a quarter turn turns about its centre like a free box.
        {0, 45, {61, 46}, {-50.5, -26}, {101, 51}},
        {4, 90, {61, 46}, {-50.5, -26}, {101, 51}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IFTextGeometry::translationPointForRotatedText(c.placement, c.rotation, box), c.translation)
            << c.placement << " at " << c.rotation;
        EXPECT_EQ(IFTextGeometry::originPointForRotatedText(c.placement, c.rotation, box), c.origin)
            << c.placement << " at " << c.rotation;
        EXPECT_EQ(IFTextGeometry::textFrameSize(c.placement, c.rotation, box), c.size) << c.placement << " at " << c.rotation;
    }
}

TEST(IFTextGeometry, TurnedLineFootprint)
{
    // A band 100 wide and 600 high on the right; the line drawn 300 long and 40 high in the turned
    // system, 10 from its bottom edge.
    const Rect band{900, 200, 100, 600};
    const Rect drawn{150, 10, 300, 40};
    EXPECT_EQ(IFTextGeometry::unturnedLineFrame(90, drawn, band), (Rect{950, 350, 40, 300}));
    EXPECT_EQ(IFTextGeometry::unturnedLineFrame(270, drawn, band), (Rect{910, 350, 40, 300}));
}

TEST(IFTextGeometry, BearingsClockwiseFromUp)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        Point q;
        double bearing;
    };
    const Case cases[] = {{{0, 1}, 0}, {{1, 0}, pi / 2}, {{0, -1}, pi}, {{-1, 0}, 3 * pi / 2},
                          {{1, 1}, pi / 4}, {{-1, -1}, 5 * pi / 4}, {{-0.0, 1}, 3 * pi / 2 + pi / 2}};
    for (const Case& c : cases)
        EXPECT_NEAR(IFTextGeometry::angleForPoint({0, 0}, c.q), c.bearing, 1e-12) << c.q.x << "," << c.q.y;
}

}  // namespace
