#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CGGeometryAdditions.h"

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
constexpr double pi = std::numbers::pi;
}

TEST(CGGeometryAdditions, BearingIsMeasuredFromUpTowardsRight)
{
    struct Case {
        Point to;
        double bearing;
    } cases[] = {
        {{1, 0}, pi / 2}, {{0, -1}, pi}, {{-1, 0}, 3 * pi / 2}, {{0, 1}, 0},
        {{1, 1}, pi / 4}, {{-1, 1}, 7 * pi / 4}, {{-1, -1}, 5 * pi / 4}, {{1, -1}, 3 * pi / 4},
    };
    for (const auto& c : cases) {
        const double beta = CGPointAngleBetweenPoints({2, 3}, {2 + c.to.x, 3 + c.to.y});
        EXPECT_NEAR(beta, c.bearing, 1e-12) << c.to.x << "," << c.to.y;
        // (sin β, cos β) points along the vector.
        const double length = std::hypot(c.to.x, c.to.y);
        EXPECT_NEAR(std::sin(beta), c.to.x / length, 1e-12);
        EXPECT_NEAR(std::cos(beta), c.to.y / length, 1e-12);
    }
}

TEST(CGGeometryAdditions, NegativeZeroCountsAsNegative)
{
    // d = (−0, 1): the x component has its sign bit set, so the 3π/2 + θ branch gives 2π.
    EXPECT_DOUBLE_EQ(CGPointAngleBetweenPoints({0, 0}, {-0.0, 1}), 2 * pi);
    EXPECT_DOUBLE_EQ(CGPointAngleBetweenPoints({0, 0}, {0.0, 1}), 0);
}

TEST(CGGeometryAdditions, DistanceFromRect)
{
    const Rect rect(0, 0, 10, 4);
    struct Case {
        Point p;
        double distance;
    } cases[] = {
        {{5, 2}, 2},      // centre: nearest edge
        {{13, 8}, 5},     // 3 right of and 4 above the top-right corner
        {{1, 2}, 1},      // inside, near the left edge
        {{10, 2}, 0},     // on the edge
        {{-2, 2}, 2},     // left of the rectangle
        {{5, -3}, 3},     // below it
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CGPointDistanceFromRect(c.p, rect), c.distance) << c.p.x << "," << c.p.y;
}

TEST(CGGeometryAdditions, ScalingAndRounding)
{
    EXPECT_EQ(CGSizeIntegralScale({3, 5}, 0.5), Size(2, 3));
    EXPECT_EQ(CGSizeIntegralScale({-3, 5}, 0.5), Size(-2, 3));  // halves away from zero
    EXPECT_EQ(CGSizeScale({3, 5}, 0.5), Size(1.5, 2.5));
    EXPECT_EQ(CGRectScale({1, 2, 3, 4}, 2), Rect(2, 4, 6, 8));
    EXPECT_EQ(CGPointIntegral({1.5, -1.5}), Point(2, -2));
    EXPECT_EQ(CGPointIntegral({1.49, -0.4}), Point(1, -0.0));
}

TEST(CGGeometryAdditions, SegmentIntersection)
{
    struct Case {
        Point p1, p2, p3, p4;
        bool meets;
        Point at;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {{0, 0}, {3, 0}, {1, 1}, {2, 2}, false, {}},           // the second segment stays above
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true, {5, 0}},        // touching counts
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},          // parallel
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},           // lines cross beyond the segment
        {{0, 0}, {5, 1}, {2.5, -1}, {2.5, 2}, true, {3, 1}},    // (2.5, 0.5) rounded half away from zero
    };
    for (const auto& c : cases) {
        Point at{-99, -99};
        EXPECT_EQ(CGPointOfIntersection(&at, c.p1, c.p2, c.p3, c.p4), c.meets);
        if (c.meets)
            EXPECT_EQ(at, c.at);
        else
            EXPECT_EQ(at, Point(-99, -99));
    }
    EXPECT_TRUE(CGPointOfIntersection(nullptr, {0, 0}, {10, 10}, {0, 10}, {10, 0}));
}
