/*
 * Places a watermark within bounds that its owner supplies and checks the result against worked
 * coordinates. The anchor picks a point of a 3 × 3 grid on the bounds, the frame anchor picks the
 * point of the layer that belongs there, and the gap between them is held either as an offset or
 * as an angle with a unit distance. updateLayerOrigin goes from these values to a position;
 * selectionMarkerChanged goes back from a dragged rectangle to the values. The y axis points up,
 * so position 1 is the bottom left and 9 the top right.
 */
#include "IFLayerWatermark.h"

#include "AttributeTableChecks.h"
#include "CanvoraTestSupport.h"
#include "SelectionMarkerRect.h"
#include "StackTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// The key that decides between the two modes when a dictionary is read: true selects the offset,
// absence selects angle and distance.
const QString kUseOffset = QString::fromLatin1(IFLayerWatermark::kLayerAnchorUseOffset);

// The owner: answers the bounds it holds for every index and counts the questions.
struct BoundsOwner : IFLayerWatermarkDelegate {
    // Left 100, right 900, bottom 50, top 650. The expected positions in the tests come from these
    // edges.
    Rect bounds{100, 50, 800, 600};
    std::vector<quint64> asked;
    // The same rectangle for every index, so a test has to look at asked to see which one the
    // layer wanted.
    std::optional<Rect> watermarkBoundsForBorderAtIndex(quint64 index) override
    {
        asked.push_back(index);
        return bounds;
    }
};

// A canvas whose rectangle markers can be turned.
struct TurningCanvas : IFCanvasView {
    // Ignores the kind asked for and makes a real rectangle marker, since the tests read back its
    // anchor handle and its outer bounds.
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind) override
    {
        return SelectionMarkerRect::cropMarkerForView(nullptr);
    }
    double contentScale() const override { return 1; }
};

// A 40 × 20 watermark owned by `owner`, placed once.
std::unique_ptr<IFLayerWatermark> watermark(BoundsOwner& owner)
{
    auto layer = std::make_unique<IFLayerWatermark>(Size(1000, 700));
    layer->setCGImage(stacktest::solidPicture(40, 20, Qt::green));
    // The owner has to be set before the layer is placed, as the bounds come from it. The layer
    // gets a plain pointer, so the tests declare the owner first and it is destroyed last.
    layer->setDelegate(&owner);
    layer->updateLayerOrigin();
    return layer;
}

}  // namespace

TEST(IFLayerWatermark, ANewLayerSitsInTheBottomRightCornerOfItsBounds)
{
    BoundsOwner owner;
    auto layer = watermark(owner);
    EXPECT_EQ(layer->anchorBoundsIndex(), 1u);
    EXPECT_EQ(layer->anchorPosition(), 3u);
    EXPECT_EQ(layer->anchorFramePosition(), 3u);
    EXPECT_TRUE(layer->useAnchorOffset());
    EXPECT_EQ(owner.asked.back(), 1u);
    // The right edges meet at 900, so x is 900 - 40, and the bottoms meet at 50.
    EXPECT_EQ(layer->layerFrame(), Rect(860, 50, 40, 20));
}

TEST(IFLayerWatermark, OffsetsMoveTheAnchoredCornerInwards)
{
    // Bounds (100, 50, 800, 600): minX 100, midX 500, maxX 900, minY 50, midY 350, maxY 650.
    const struct {
        // An offset of (10, 20) moves away from the anchored edge: at 9 the corner is (900 - 10,
        // 650 - 20), at 1 it is (100 + 10, 50 + 20). The middle column and row have no edge to
        // move from and take the offset as plain addition.
        quint64 anchor;
        Point corner;  // the frame point of the same grid position
    } cases[] = {
        {3, {890, 70}}, {7, {110, 630}}, {1, {110, 70}}, {9, {890, 630}},
        {5, {510, 370}},  // the centre moves right and up
        {2, {510, 70}},   {6, {890, 370}},
    };
    for (const auto& c : cases) {
        BoundsOwner owner;
        auto layer = watermark(owner);
        layer->setOffset({10, 20});
        // Sets the frame anchor to the same position too, so a different frame anchor has to be
        // set afterwards.
        layer->setAnchorPosition(c.anchor);
        EXPECT_EQ(layer->anchorFramePosition(), c.anchor);
        // Compares the anchored corner instead of the origin, which keeps the layer's size out of
        // the table. At 7 the frame starts at y 610 and its top is 630.
        EXPECT_EQ(IFLayerWatermark::pointForAnchor(c.anchor, layer->layerFrame()), c.corner) << c.anchor;
    }
}

TEST(IFLayerWatermark, OneOffsetCoordinatePlacesTheLayerDirectly)
{
    BoundsOwner owner;
    auto layer = watermark(owner);
    layer->setAnchorPosition(5);
    layer->setAnchorFramePosition(1);  // frame point at the layer's lower-left corner
    QSignalSpy xs(layer.get(), &IFLayerWatermark::offsetXChanged);
    // 500 + 10.4 is 510.4 and the layer goes to 510. The offset itself keeps the 10.4, as the
    // check further down shows.
    layer->setOffsetX(10.4);
    EXPECT_EQ(layer->layerX(), 510.0);  // the centre column is made whole
    EXPECT_EQ(xs.count(), 1);
    layer->setAnchorPosition(9);
    layer->setOffsetY(7.5);
    // An edge row is not made whole: top 650 less height 20 less 7.5 gives 622.5.
    EXPECT_EQ(layer->layerY(), 650 - 20 - 7.5);
    EXPECT_EQ(layer->offset(), Point(10.4, 7.5));
    EXPECT_TRUE(layer->useAnchorOffset());
}

TEST(IFLayerWatermark, DictionaryReadingRules)
{
    BoundsOwner owner;
    // Only the anchor: the frame anchor follows it; no "LayerAnchorUseOffset" means angle mode,
    // which at distance 0 puts the frame point on the anchor.
    auto layer = watermark(owner);
    // The helper's layer was in offset mode, so reading does switch the mode here; this key does
    // not follow the rule that absent keeps the current value.
    layer->setLayerAttributes({{QString::fromLatin1(IFLayerWatermark::kLayerAnchorPosition), 9}});
    EXPECT_FALSE(layer->useAnchorOffset());
    EXPECT_EQ(layer->offset(), Point(0, 0));
    EXPECT_EQ(layer->anchorFramePosition(), 9u);
    EXPECT_EQ(layer->layerFrame(), Rect(860, 630, 40, 20));

    // Angle mode: 90 degrees and half a unit on 1000 × 600 bounds is 400 pixels to the right.
    owner.bounds = Rect(0, 0, 1000, 600);
    // The unit distance is measured against the mean of the two sides: (1000 + 600) / 2 is 800,
    // and half of that is 400. The offset of (30, 30) is stored but has no effect on the position
    // in this mode.
    layer->setLayerAttributes({{QString::fromLatin1(IFLayerWatermark::kLayerAnchorPosition), 1},
                               {QString::fromLatin1(IFLayerWatermark::kLayerAnchorAngle), 90.0f},
                               {QString::fromLatin1(IFLayerWatermark::kLayerAnchorUnitDistance), 0.5f},
                               {QString::fromLatin1(IFLayerWatermark::kLayerAnchorOffset), QStringLiteral("{30, 30}")}});
    EXPECT_NEAR(layer->layerX(), 400, 1e-9);
    EXPECT_NEAR(layer->layerY(), 0, 1e-9);
    EXPECT_EQ(layer->offset(), Point(30, 30));
    // A frame anchor of its own after the anchor.
    layer->setLayerAttributes({{QString::fromLatin1(IFLayerWatermark::kLayerAnchorPosition), 1},
                               {QString::fromLatin1(IFLayerWatermark::kLayerAnchorFramePosition), 9},
                               {kUseOffset, true}});
    EXPECT_EQ(layer->anchorFramePosition(), 9u);
    // The layer's top-right corner sits on the anchor (0, 0), so the origin is minus the size. An
    // absent offset counts as zero here: with the earlier (30, 30) the layer would lie elsewhere.
    EXPECT_EQ(layer->layerFrame().origin, Point(-40, -20));
}

TEST(IFLayerWatermark, AttributeTableDrivesTheAnchorKeys)
{
    BoundsOwner owner;
    attributetable::Subject<IFLayerWatermark> subject;
    subject.make = [&owner] { return watermark(owner); };
    // Angle and unit distance come from the dictionary alone. 45.5 and 0.25 are exact in a float,
    // so the round trip can be compared for equality.
    subject.change = [](IFLayerWatermark& l) {
        l.setAnchorBoundsIndex(0);
        l.setAnchorPosition(8);
        l.setAnchorFramePosition(6);
        l.setOffset({3, 4});
        l.setLayerAttributes({{QString::fromLatin1(IFLayerWatermark::kLayerAnchorPosition), 8},
                              {QString::fromLatin1(IFLayerWatermark::kLayerAnchorFramePosition), 6},
                              {QString::fromLatin1(IFLayerWatermark::kLayerAnchorBoundsIndex), 0},
                              {QString::fromLatin1(IFLayerWatermark::kLayerAnchorAngle), 45.5f},
                              {QString::fromLatin1(IFLayerWatermark::kLayerAnchorUnitDistance), 0.25f},
                              {QString::fromLatin1(IFLayerWatermark::kLayerAnchorOffset), QStringLiteral("{3, 4}")},
                              {kUseOffset, true}});
    };
    subject.attributes = [](const IFLayerWatermark& l) { return IFAttributesFromTable(IFLayerWatermark::attributeTable(), l); };
    attributetable::expectWrittenKinds(IFLayerWatermark::attributeTable(), subject);
    attributetable::expectRoundTrip(subject);
    attributetable::expectAbsentRules(IFLayerWatermark::attributeTable(), subject);
    // The whole layer dictionary names the class and carries the image keys too.
    const QVariantMap written = subject.changed()->layerAttributes();
    EXPECT_EQ(written.value(QString::fromLatin1(IFLayer::kLayerClassKey)), QVariant(QStringLiteral("IFLayerWatermark")));
    EXPECT_TRUE(written.contains(QString::fromLatin1(IFLayerImage::kLayerImageScaleType)));
}

TEST(IFLayerWatermark, GridHandlesAndCells)
{
    BoundsOwner owner;
    owner.bounds = Rect(0, 0, 1000, 1000);
    auto layer = watermark(owner);
    // Indexed by the anchor position: rows from the bottom up, each from left to right. 0 and 10
    // lie just outside the grid and have no handle.
    const int expected[] = {SelectionMarker::kGrabNone,     SelectionMarker::kGrabBottomLeft, SelectionMarker::kGrabBottom,
                            SelectionMarker::kGrabBottomRight, SelectionMarker::kGrabLeft,   SelectionMarker::kGrabCenter,
                            SelectionMarker::kGrabRight,    SelectionMarker::kGrabTopLeft,    SelectionMarker::kGrabTop,
                            SelectionMarker::kGrabTopRight, SelectionMarker::kGrabNone};
    for (quint64 p = 0; p <= 10; ++p)
        EXPECT_EQ(layer->handleFromAnchor(p), expected[p]) << p;
    // Once the layer is turned, its corners no longer match those of the upright frame, so each
    // valid position gives the centre handle. Position 0 still gives none.
    layer->setRotation(90);
    for (quint64 p = 1; p <= 9; ++p)
        EXPECT_EQ(layer->handleFromAnchor(p), int(SelectionMarker::kGrabCenter)) << p;
    EXPECT_EQ(layer->handleFromAnchor(0), int(SelectionMarker::kGrabNone));

    // Cells by the decimals 0.333 and 0.666.
    const struct {
        // With bounds of 1000 a coordinate is a thousand times its fraction. 332.9 is below 0.333
        // and in the first column, 333 is in the second, and 666 still belongs to it. The cell is
        // the column plus 3 for each row above the bottom: (500, 667) is column 2 in the third
        // row, which gives 8.
        double x, y;
        quint64 cell;
    } cells[] = {{332.9, 100, 1}, {333, 100, 2}, {666, 100, 2}, {666.1, 100, 3}, {500, 666, 5}, {500, 667, 8}, {10, 990, 7}};
    // The rectangle is built around the point, because the cell is chosen by the rectangle's
    // centre.
    for (const auto& c : cells)
        EXPECT_EQ(layer->anchorForRect(Rect(c.x - 1, c.y - 1, 2, 2)), c.cell) << c.x << "," << c.y;
    // Positions outside 1 to 9 fall back to the centre of the rectangle instead of failing.
    EXPECT_EQ(IFLayerWatermark::pointForAnchor(0, Rect(0, 0, 10, 20)), Point(5, 10));
    EXPECT_EQ(IFLayerWatermark::pointForAnchor(12, Rect(0, 0, 10, 20)), Point(5, 10));
}

TEST(IFLayerWatermark, BearingsRoundTripThroughPointFromPoint)
{
    BoundsOwner owner;
    owner.bounds = Rect(0, 0, 1000, 600);
    auto layer = watermark(owner);
    const Point anchor(300, 200);
    const struct {
        Point to;
        double degrees;
    } cases[] = {{{300, 400}, 0}, {{500, 200}, 90}, {{300, 0}, 180}, {{100, 200}, 270}, {{400, 300}, 45}, {{200, 100}, 225}};
    for (const auto& c : cases) {
        // The bearing runs from the second point to the first, 0 being straight up and growing
        // clockwise: (500, 200) is to the right of the anchor and gives 90. The result is in
        // radians, whereas pointFromPoint takes degrees.
        const double radians = IFLayerWatermark::angleBetweenPoint1(c.to, anchor);
        EXPECT_NEAR(radians * 180 / std::numbers::pi, c.degrees, 1e-9);
        // 800 is the mean of 1000 and 600, the length that pointFromPoint multiplies by. A
        // distance of 200 becomes 0.25 and then 200 again.
        const double unit = IFLayerWatermark::distanceBetweenPoint1(c.to, anchor) / 800;
        const Point back = layer->pointFromPoint(anchor, radians * 180 / std::numbers::pi, unit);
        EXPECT_NEAR(back.x, c.to.x, 1e-9);
        EXPECT_NEAR(back.y, c.to.y, 1e-9);
    }
    // Components are cut to whole pixels for the bearing: less than a pixel across is straight up.
    EXPECT_NEAR(IFLayerWatermark::angleBetweenPoint1({300.9, 400}, anchor), 0, 1e-12);
}

TEST(IFLayerWatermark, ANewSizeKeepsTheAnchoredSide)
{
    BoundsOwner owner;
    auto layer = watermark(owner);  // anchored at 3: frame (860, 50, 40, 20)
    // The corner at position 3 stays put: the right edge is still 900, so x becomes 900 - 60, and
    // the bottom stays at 50.
    layer->updateLayerFrameWithSize({60, 30});
    EXPECT_EQ(layer->layerFrame(), Rect(840, 50, 60, 30));
    layer->setAnchorPosition(5);
    const Rect before = layer->layerFrame();
    layer->updateLayerFrameWithSize({before.size.width + 11, before.size.height});
    // Half of the extra 11 is 5.5, which would put x on a half pixel; the centre column is made
    // whole, so the layer moves by 6.
    EXPECT_EQ(layer->layerX(), before.origin.x - 6);
}

TEST(IFLayerWatermark, ATurnedLayerIsPlacedByItsCentre)
{
    BoundsOwner owner;
    auto layer = watermark(owner);
    layer->setLayerRotation(30);
    layer->updateLayerOrigin();
    // The helper had placed the layer by corner 3. Placing it again while turned replaces that
    // with the centre.
    EXPECT_EQ(layer->anchorFramePosition(), IFLayerWatermark::kAnchorCentre);
    // The anchor is still the bottom-right corner of the bounds, (900, 50), and the layer's centre
    // now lies on it, so part of the layer reaches beyond the bounds.
    EXPECT_EQ(layer->layerFrame().center(), Point(900, 50));

    TurningCanvas canvas;
    SelectionMarker* marker = layer->selectionMarkerWithView(canvas);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->anchorHandle(), int(SelectionMarker::kGrabCenter));
    marker->setSelectedRect(Rect(600, 400, 40, 20));
    layer->selectionMarkerChanged(marker);
    EXPECT_EQ(marker->anchorHandle(), int(SelectionMarker::kGrabCenter));
    EXPECT_EQ(layer->anchorFramePosition(), IFLayerWatermark::kAnchorCentre);
}

TEST(IFLayerWatermark, AMovedLayerStaysWhereTheMarkerPutItInEitherMode)
{
    for (bool offsetMode : {true, false}) {
        BoundsOwner owner;
        auto layer = watermark(owner);
        TurningCanvas canvas;
        SelectionMarker* marker = layer->selectionMarkerWithView(canvas);
        ASSERT_NE(marker, nullptr);
        // The marker is confined to the owner's bounds, not to the layer's content area of 1000 ×
        // 700.
        EXPECT_EQ(marker->outerBoundsRect(), owner.bounds);
        const Rect moved(700, 520, 40, 20);  // in the top-right cell
        marker->setSelectedRect(moved);
        layer->selectionMarkerChanged(marker);
        // The centre of the moved rectangle is (720, 530), which is 0.775 across and 0.8 up the
        // bounds. Both are above 0.666, hence cell 9 for both anchors.
        EXPECT_EQ(layer->anchorPosition(), 9u);
        EXPECT_EQ(layer->anchorFramePosition(), 9u);
        // From the top-right corner of the bounds (900, 650) to that of the layer (740, 540): 160
        // and 110, counted inwards.
        EXPECT_EQ(layer->offset(), Point(900 - 740, 650 - 540));
        EXPECT_EQ(marker->anchorHandle(), int(SelectionMarker::kGrabTopRight));
        // Angle mode is entered by leaving the offset key out. The dictionary is filled with what
        // the marker change worked out, so the position has to come out the same by the other
        // route.
        if (!offsetMode)
            layer->setLayerAttributes({{QString::fromLatin1(IFLayerWatermark::kLayerAnchorAngle), float(layer->anchorAngle())},
                                       {QString::fromLatin1(IFLayerWatermark::kLayerAnchorUnitDistance),
                                        float(layer->anchorUnitDistance())},
                                       {QString::fromLatin1(IFLayerWatermark::kLayerAnchorPosition), 9}});
        else
            layer->updateLayerOrigin();
        EXPECT_EQ(layer->useAnchorOffset(), offsetMode);
        // Offset mode must reproduce the position exactly. In angle mode the values pass through
        // floats and trigonometry, so a pixel is allowed.
        EXPECT_NEAR(layer->layerX(), moved.origin.x, offsetMode ? 0 : 1) << offsetMode;
        EXPECT_NEAR(layer->layerY(), moved.origin.y, offsetMode ? 0 : 1) << offsetMode;
    }
}

TEST(IFLayerWatermark, EmptyBoundsGiveANeutralPlaceAndNoNumbersThatAreNot)
{
    // Zero content and no owner leave nothing to divide by, the case in which fractions of the
    // bounds would become infinite or not a number.
    IFLayerWatermark layer({0, 0});
    layer.setCGImage(stacktest::solidPicture(40, 20, Qt::green));
    layer.updateLayerOrigin();  // no owner: the bounds stay the empty rectangle at the origin
    EXPECT_EQ(layer.outerBoundsRect(), Rect());
    // With no width or height the fraction is fixed at one half, whatever the point. That is the
    // middle of the grid, which is why the next check finds cell 5.
    EXPECT_EQ(layer.unitPointInBoundsForPoint({25, -3}), Point(0.5, 0.5));
    EXPECT_EQ(layer.anchorForRect(layer.layerFrame()), 5u);
    EXPECT_TRUE(std::isfinite(layer.layerX()) && std::isfinite(layer.layerY()));
    canvoratest::FakeCanvasView canvas;
    SelectionMarker* marker = layer.selectionMarkerWithView(canvas);
    ASSERT_NE(marker, nullptr);
    marker->setSelectedRect(Rect(5, 5, 40, 20));
    layer.selectionMarkerChanged(marker);
    // The length that distances are divided by is 0 here, and the result is set to 0 instead of
    // the quotient.
    EXPECT_EQ(layer.anchorUnitDistance(), 0.0);
    EXPECT_TRUE(std::isfinite(layer.anchorAngle()));

    // No picture, no marker.
    IFLayerWatermark empty({100, 100});
    // The result is null, so callers have to test the pointer before using the marker.
    EXPECT_EQ(empty.selectionMarkerWithView(canvas), nullptr);
}
