// The marker outlines: the label bubble with its arrow, the diamond knob and the rectangle with
// elliptical corners.
#include "NSBezierPath_RectWithArrow.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <cmath>
#include <vector>

using foundation::Rect;
using Paths = NSBezierPath_RectWithArrow;

namespace {

// The points the path moves or draws straight lines to, in order.
std::vector<QPointF> vertices(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || e.isLineTo())
            points.emplace_back(e.x, e.y);
    }
    return points;
}

bool hasVertex(const QPainterPath& path, QPointF p)
{
    for (const QPointF& v : vertices(path))
        if (std::hypot(v.x() - p.x(), v.y() - p.y()) < 1e-9)
            return true;
    return false;
}

}  // namespace

TEST(NSBezierPath_RectWithArrow, TheArrowSitsInTheMiddleOfItsEdge)
{
    const Rect r(0, 0, 100, 40);
    struct Case {
        int edge;
        std::vector<QPointF> arrow;  // base, tip, base
        QRectF bounds;
    };
    const Case cases[] = {
        {8, {{44, 40}, {50, 48}, {56, 40}}, QRectF(0, 0, 100, 48)},
        {4, {{0, 14}, {-8, 20}, {0, 26}}, QRectF(-8, 0, 108, 40)},
        {6, {{100, 26}, {108, 20}, {100, 14}}, QRectF(0, 0, 108, 40)},
        {2, {{56, 0}, {50, -8}, {44, 0}}, QRectF(0, -8, 100, 48)},
    };
    for (const Case& c : cases) {
        const QPainterPath path = Paths::bezierPathWithRoundedRect(r, 4, c.edge);
        for (const QPointF& p : c.arrow)
            EXPECT_TRUE(hasVertex(path, p)) << "edge " << c.edge << " misses " << p.x() << "," << p.y();
        EXPECT_EQ(path.boundingRect(), c.bounds) << "edge " << c.edge;
        // It begins at (x + r, y) and ends there, unclosed.
        EXPECT_EQ(path.elementAt(0).x, 4);
        EXPECT_EQ(path.elementAt(0).y, 0);
        EXPECT_EQ(path.currentPosition(), QPointF(4, 0));
    }
}

TEST(NSBezierPath_RectWithArrow, OtherEdgeCodesDrawAPlainRoundedRectangle)
{
    const Rect r(0, 0, 100, 40);
    const QPainterPath plain = Paths::bezierPathWithRoundedRect(r, 4, 0);
    EXPECT_EQ(plain.boundingRect(), QRectF(0, 0, 100, 40));
    // The corners are rounded: the corner points themselves are outside the outline.
    EXPECT_FALSE(plain.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(plain.contains(QPointF(4, 4)));
    for (int edge : {1, 3, 5, 7, 9, -2, 12})
        EXPECT_EQ(Paths::bezierPathWithRoundedRect(r, 4, edge), plain) << edge;
    // A radius of 0 gives square corners.
    EXPECT_TRUE(Paths::bezierPathWithRoundedRect(r, 0, 0).contains(QPointF(0.2, 0.2)));
}

TEST(NSBezierPath_RectWithArrow, DiamondThroughTheEdgeMidpoints)
{
    const QPainterPath diamond = Paths::bezierPathWithDiamondInRect(Rect(0, 0, 10, 20));
    const std::vector<QPointF> expected{{0, 10}, {5, 20}, {10, 10}, {5, 0}, {0, 10}};
    EXPECT_EQ(vertices(diamond), expected);
}

TEST(NSBezierPath_RectWithArrow, EllipticalCornersCappedAtHalfTheSides)
{
    // Oversized radii give the ellipse in the rectangle: every point of the outline lies on it.
    const QPainterPath full = Paths::bezierPathWithEllipseInRect(Rect(0, 0, 100, 40), 500, 500);
    for (const QPointF& p : full.toFillPolygon()) {
        const double dx = (p.x() - 50) / 50, dy = (p.y() - 20) / 20;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.01) << p.x() << "," << p.y();
    }
    EXPECT_EQ(full.boundingRect(), QRectF(0, 0, 100, 40));

    // Small radii keep the straight edges between the corners.
    const QPainterPath rounded = Paths::bezierPathWithEllipseInRect(Rect(0, 0, 100, 40), 10, 5);
    EXPECT_TRUE(rounded.contains(QPointF(50, 0.5)));
    EXPECT_TRUE(rounded.contains(QPointF(0.5, 20)));
    EXPECT_FALSE(rounded.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(rounded.contains(QPointF(3, 3)));
}
