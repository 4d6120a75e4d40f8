// The line tools' plane geometry: rays clipped to the tool bounds (long enough for any picture),
// the segment test with its half-unit crossing and whole-unit side values, and the distance of a
// point from a line.
#include <gtest/gtest.h>

#include "IFToolLineGeometry.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;
namespace geometry = IFToolLineGeometry;

TEST(IFToolLineGeometry, RaysLeaveTheBoundsThroughTheFirstEdgeTheyMeet)
{
    struct Case {
        Rect bounds;
        Point start;
        double bearing;
        Point expected;
    };
    const Case cases[] = {
        {Rect(0, 0, 6000, 4000), Point(3000, 2000), 90, Point(6000.5, 2000.5)},
        {Rect(0, 0, 6000, 4000), Point(3000, 2000), 270, Point(-0.5, 2000.5)},
        {Rect(0, 0, 6000, 4000), Point(3000, 2000), 135, Point(5000.5, 0.5)},
        {Rect(0, 0, 6000, 4000), Point(3000, 2000), 315, Point(1000.5, 4000.5)},
        // Wider than the shortest ray: the ray still reaches the edge.
        {Rect(0, 0, 12000, 4000), Point(1000, 2000), 90, Point(12000.5, 2000.5)},
        {Rect(0, 0, 14400, 9600), Point(7200, 4800), 270, Point(-0.5, 4800.5)},
        // From far outside the bounds.
        {Rect(0, 0, 600, 400), Point(-9000, 200), 90, Point(0.5, 200.5)},
    };
    for (const Case& c : cases) {
        const Point p = geometry::rayClip(c.start, c.bearing, c.bounds);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6) << c.bearing << " from " << c.start.x;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6) << c.bearing << " from " << c.start.x;
    }
}

TEST(IFToolLineGeometry, TheEdgeOrderDecidesAndAMissGivesTheCentre)
{
    const Rect bounds(0, 0, 6000, 4000);
    // Crosses the left edge at y 3900 and the top edge at x 100: the left edge is tried first.
    const Point p = geometry::intersectionPointForLine(Point(-100, 3800), Point(400, 4300), bounds);
    EXPECT_NEAR(p.x, 0, 0.5 + 1e-9);
    EXPECT_NEAR(p.y, 3900, 0.5 + 1e-9);
    // A segment that stays inside meets no edge.
    EXPECT_EQ(geometry::intersectionPointForLine(Point(10, 10), Point(20, 20), bounds), Point(3000, 2000));
    // An explicit segment too short to reach the edge misses too.
    EXPECT_EQ(geometry::intersectionPointForLine(Point(1000, 2000), Point(6000, 2000), Rect(0, 0, 12000, 4000)), Point(6000, 2000));
    // The ray is never shorter than the minimum, and grows with the bounds and the distance.
    EXPECT_EQ(geometry::rayLength(Point(10, 10), Rect(0, 0, 100, 100)), geometry::kMinimumRayLength);
    EXPECT_GT(geometry::rayLength(Point(0, 0), Rect(0, 0, 12000, 9000)), 15000);
}

TEST(IFToolLineGeometry, SegmentTest)
{
    Point out(-1, -1);
    // Parallel and collinear segments never meet, and the output is left alone.
    EXPECT_FALSE(geometry::lineSegmentIntersects(Point(0, 0), Point(10, 0), Point(0, 5), Point(10, 5), &out));
    EXPECT_FALSE(geometry::lineSegmentIntersects(Point(0, 0), Point(10, 0), Point(20, 0), Point(30, 0), &out));
    EXPECT_EQ(out, Point(-1, -1));
    // Segments that stop short of each other.
    EXPECT_FALSE(geometry::lineSegmentIntersects(Point(0, 0), Point(10, 0), Point(5, 2), Point(5, 10), &out));
    // An end within less than one unit of the other line counts as touching.
    EXPECT_TRUE(geometry::lineSegmentIntersects(Point(0, 0), Point(10, 0), Point(5, 0.08), Point(5, 10), &out));
    // A plain crossing, half a unit off the exact point.
    ASSERT_TRUE(geometry::lineSegmentIntersects(Point(0, 0), Point(10, 0), Point(4, -5), Point(4, 5), &out));
    EXPECT_NEAR(std::fabs(out.x - 4), 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(out.y), 0.5, 1e-9);
}

TEST(IFToolLineGeometry, DistanceFromALineDropsTheCrossProductsFraction)
{
    struct Case {
        Point p, a, b;
        double expected;
    };
    const Case cases[] = {
        {Point(0, 10.9), Point(0, 0), Point(10, 0), 10.9},
        {Point(0, 0.5), Point(0, 0), Point(1, 0), 0},
        {Point(3, -4), Point(0, 0), Point(0, 7), 3},
        // Far from a short line, beyond what a 32-bit cross product holds.
        {Point(0, 3e6), Point(0, 0), Point(1000, 0), 3e6},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(geometry::distanceFromLinePoint(c.p, c.a, c.b), c.expected) << c.p.x << "," << c.p.y;
    // A line of no length gives a distance that every comparison rejects.
    const double none = geometry::distanceFromLinePoint(Point(1, 1), Point(5, 5), Point(5, 5));
    EXPECT_FALSE(none < 10);
    EXPECT_FALSE(none >= 10);
}

TEST(IFToolLineGeometry, AnglesAreBroughtIntoOneTurn)
{
    const double cases[][2] = {{0, 0}, {360, 0}, {-90, 270}, {725, 5}, {-400, 320}, {359.5, 359.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(geometry::normalizedDegrees(c[0]), c[1]) << c[0];
}
