/*
 * Checks rectangles, affine transforms and their text forms. Rectangles may hold negative sizes,
 * which the accessors and operations treat as the same area with positive sizes. Text output must
 * read back to identical doubles, while the parsers accept incomplete input and fill the gaps with
 * zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Geometry.h"

using namespace foundation;

namespace {

TEST(Rect, StandardisesNegativeSizes)
{
    // The origin moves by the negative size: 10 - 4 = 6 and 20 - 6 = 14. The edge accessors give
    // standardized values without a prior call to standardized().
    const Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    EXPECT_DOUBLE_EQ(r.minX(), 6);
    EXPECT_DOUBLE_EQ(r.maxY(), 20);
    EXPECT_DOUBLE_EQ(r.width(), 4);
}

// Near edges round down and far edges up. In the second case x runs from 1.2 to 3.3 and becomes 1
// to 4, so the width is 3, not the rounded 2.1. An empty rectangle keeps its floored origin and
// loses both sizes: a height of 4 becomes 0.
TEST(Rect, Integral)
{
    struct Case {
        Rect in;
        Rect out;
    } cases[] = {
        {Rect(0.5, 0.5, 1, 1), Rect(0, 0, 2, 2)},
        {Rect(1.2, -0.7, 2.1, 0.4), Rect(1, -1, 3, 1)},
        {Rect(3, 4, 5, 6), Rect(3, 4, 5, 6)},
        {Rect(2.5, 2.5, -1, -1), Rect(1, 1, 2, 2)},
        {Rect(2.5, 3.5, 0, 4), Rect(2, 3, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in.integral(), c.out) << toString(c.in).toStdString();
}

TEST(Rect, SetOperations)
{
    const Rect a(0, 0, 10, 10);
    const Rect b(5, 5, 10, 10);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 15, 15));
    EXPECT_TRUE(a.intersection(Rect(20, 20, 1, 1)).isNull());
    EXPECT_EQ(Rect::null().unionWith(b), b);
    EXPECT_EQ(a.insetBy(2, 3), Rect(2, 3, 6, 4));
    // Insetting a width of 10 by 6 on both sides would leave -2, which gives the null rectangle
    // instead of a flipped one.
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    EXPECT_EQ(a.offsetBy(-1, 2), Rect(-1, 2, 10, 10));
    EXPECT_TRUE(a.contains(Point(0, 0)));
    EXPECT_FALSE(a.contains(Point(10, 5)));  // far edges are outside
    // This rectangle reaches the far edges at 10 and is still contained, although a point on them
    // is not.
    EXPECT_TRUE(a.contains(Rect(1, 1, 9, 9)));
    EXPECT_FALSE(a.contains(b));
    EXPECT_TRUE(Rect(1, 1, 0, 5).isEmpty());
}

TEST(AffineTransform, ComposesInThePlatformOrder)
{
    // translate then scale: the scale applies to the point first.
    const AffineTransform t = AffineTransform::makeTranslation(10, 0).scaled(2, 2);
    // (1, 1) scales to (2, 2) and then moves to (12, 2); the other order would give 22 for x.
    EXPECT_EQ(t.apply(Point(1, 1)), Point(12, 2));
    const AffineTransform r = AffineTransform::makeRotation(M_PI / 2);
    const Point p = r.apply(Point(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    const AffineTransform m = t.rotated(0.3).concat(AffineTransform::makeTranslation(-4, 7));
    const Point q = m.inverted().apply(m.apply(Point(3, -2)));
    EXPECT_NEAR(q.x, 3, 1e-12);
    EXPECT_NEAR(q.y, -2, 1e-12);
    EXPECT_EQ(AffineTransform::makeScale(2, 3).apply(Rect(1, 1, 1, 1)), Rect(2, 3, 2, 3));
    // A zero scale collapses an axis, so the determinant is 0 and no inverse exists.
    EXPECT_FALSE(AffineTransform::makeScale(0, 1).isInvertible());
}

TEST(GeometryStrings, WriteShortestRoundTripNumbers)
{
    EXPECT_EQ(toString(Point(1, 2.5)), QStringLiteral("{1, 2.5}"));
    EXPECT_EQ(toString(Size(0.1, -3)), QStringLiteral("{0.1, -3}"));
    EXPECT_EQ(toString(Rect(1, 2, 3, 4)), QStringLiteral("{{1, 2}, {3, 4}}"));
    for (double v : {0.1, 1.0 / 3.0, 1e-7, 123456789.123, -2.5e300}) {
        EXPECT_EQ(pointFromString(toString(Point(v, -v))), Point(v, -v));
    }
}

// Numbers are taken in order, and a missing or unreadable one counts as 0, so a parse result of
// zeros can't be told from real zeros.
TEST(GeometryStrings, ParseLeniently)
{
    struct Case {
        const char* text;
        Rect expected;
    } cases[] = {
        {"{{1, 2}, {3, 4}}", Rect(1, 2, 3, 4)},
        {"{{1.5,-2},{3e2, .5}}", Rect(1.5, -2, 300, 0.5)},
        {"{{1, 2}, {3}}", Rect(1, 2, 3, 0)},
        {"garbage", Rect(0, 0, 0, 0)},
        {"", Rect(0, 0, 0, 0)},
        {"{{+7, 8}, {9, 10}}", Rect(7, 8, 9, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectFromString(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_EQ(pointFromString(QStringLiteral("{3, x}")), Point(3, 0));
    EXPECT_EQ(sizeFromString(QStringLiteral("{640, 480}")), Size(640, 480));
}

}  // namespace
