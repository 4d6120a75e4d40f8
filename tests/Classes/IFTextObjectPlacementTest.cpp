// The text object's box on the canvas: anchoring, fitting, bands from the engine's geometry, the
// marker glue and the keystroke editing operations.
#include <gtest/gtest.h>

#include <cmath>

#include "CGTextAdditions.h"
#include "IFTextObject.h"
#include "TextObjectTestSupport.h"

using namespace texttest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

class IFTextObjectPlacementTest : public ::testing::Test {
protected:
    PreferencesAndLog environment;
    FakeEngine engine;

    std::unique_ptr<IFTextObject> freeBox(const QString& text = QStringLiteral("Caption"))
    {
        auto object = std::make_unique<IFTextObject>(&engine, IFTextObject::IFTextTypeCustom);
        object->setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
        object->setFontName(QStringLiteral("DejaVuSans"));
        object->setString(text);
        return object;
    }
};

TEST_F(IFTextObjectPlacementTest, AnchoredBoxKeepsItsGridPointWhenTheBoundsChange)
{
    engine.bounds = Rect{0, 0, 1000, 800};
    auto object = freeBox();
    object->setTextBoxAnchorPosition(9);
    object->setFrame({10, 10, 200, 50});
    object->setUnitOrigin({1, 1});
    // Unanchored: the unit origin is stored but the box stays.
    EXPECT_EQ(object->frame().origin, (Point{10, 10}));
    object->setTextBoxAnchor(1);
    EXPECT_EQ(object->frame(), (Rect{800, 750, 200, 50}));
    engine.bounds = Rect{0, 0, 1200, 900};
    object->updateOrigin();
    EXPECT_EQ(object->frame(), (Rect{1000, 850, 200, 50}));

    // Moving the box by its origin keeps the unit origin: the next re-layout brings it back.
    object->setFrameOrigin({5, 5});
    EXPECT_EQ(object->unitOrigin(), (Point{1, 1}));
    object->updateOrigin();
    EXPECT_EQ(object->frame().origin, (Point{1000, 850}));
}

TEST_F(IFTextObjectPlacementTest, CentredAnchorRoundsInSinglePrecision)
{
    engine.bounds = Rect{0, 0, 101, 100};
    auto object = freeBox();
    object->setFrame({0, 0, 31, 20});
    object->setTextBoxAnchorPosition(5);
    object->setUnitOrigin({0.5, 0.5});
    object->setTextBoxAnchor(1);
    EXPECT_EQ(object->frame().origin, (Point{51 - 15.5, 50 - 10}));
}

TEST_F(IFTextObjectPlacementTest, SetFrameRecomputesTheUnitOriginAndSizesEmptyBoxes)
{
    engine.bounds = Rect{0, 0, 400, 200};
    auto object = freeBox();
    object->setTextBoxAnchorPosition(3);
    object->setFrame({100, 50, 100, 20});
    EXPECT_EQ(object->unitOrigin(), (Point{0.5, 0.25}));
    // The same rectangle again still recomputes, from the grid position now in force.
    object->setTextBoxAnchorPosition(7);
    object->setFrame(object->frame());
    EXPECT_EQ(object->unitOrigin(), (Point{0.25, 0.35}));
    // An empty rectangle takes the text's one-line size.
    object->setFrame({30, 40, 0, 0});
    EXPECT_EQ(object->frame().origin, (Point{30, 40}));
    EXPECT_EQ(object->frame().size, object->textSize());
    EXPECT_GT(object->textSize().width, 0);
    // Position 0 is the lower left corner without a marker handle.
    EXPECT_EQ(IFTextObject::handleFromAnchor(0), 0);
    EXPECT_EQ(object->textFrame(), object->frame());
}

TEST_F(IFTextObjectPlacementTest, FittingKeepsRightEdgeCentreOrAnchor)
{
    struct Case {
        quint64 alignment;
        quint64 anchor;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{0, 1}}) {
        engine.bounds = Rect{0, 0, 1000, 1000};
        auto object = freeBox();
        object->setTextAlignment(c.alignment);
        object->setTextBoxAnchorPosition(9);
        object->setFrame({100, 100, 500, 100});
        object->setTextBoxAnchor(c.anchor);
        object->setSizeTextToFitFrame(true);
        object->setString(QStringLiteral("Short"));
        const Rect fitted = object->frame();
        const Size expected = object->suggestedSizeForAttributedString(object->attributedText(), {});
        EXPECT_EQ(fitted.size, expected) << c.alignment;
        if (c.anchor)
            EXPECT_EQ((Point{fitted.maxX(), fitted.maxY()}), (Point{600, 200}));
        else if (c.alignment == 1)
            EXPECT_DOUBLE_EQ(fitted.maxX(), 600);
        else if (c.alignment == 2)
            EXPECT_NEAR(fitted.minX() + fitted.size.width / 2, 350, 0.5);
        else
            EXPECT_EQ(fitted.origin, (Point{100, 100}));
    }

    // Nothing while the marker tracks, nor for a band.
    auto object = freeBox();
    object->setFrame({0, 0, 500, 100});
    giveMarker(*object).setTrackingMode(SelectionMarker::trackingModeMoving);
    object->setSizeTextToFitFrame(true);
    object->setString(QStringLiteral("Short"));
    EXPECT_EQ(object->frame().size, (Size{500, 100}));
}

TEST_F(IFTextObjectPlacementTest, BandsComeFromTheEngineGeometry)
{
    engine.frame = {0, 0, 1000, 1000};
    engine.image = {100, 200, 800, 600};
    engine.inside = {50, 100, 900, 800};
    engine.innermostBorder = {50, 100, 900, 800};
    IFTextObject object(&engine, IFTextObject::IFTextTypeCustom);
    object.setFontName(QStringLiteral("DejaVuSans"));
    object.setFontSize(12);
    object.setString(QStringLiteral("A caption"));
    EXPECT_EQ(object.selectionFrame(), (Rect{100, 100, 800, 100}));
    EXPECT_EQ(object.frame(), (Rect{100, 100, 800, 100}));
    object.setTextPlacement(IFTextObject::IFTextPlacementAbovePhoto);
    EXPECT_EQ(object.selectionFrame(), (Rect{100, 800, 800, 100}));
    object.setTextRotation(90);
    EXPECT_EQ(object.selectionFrame(), (Rect{0, 200, 100, 600}));
    // Inside the photo, the strip is as high as the wrapped text.
    object.setTextRotation(0);
    object.setTextPlacement(IFTextObject::IFTextPlacementInsidePhotoBottom);
    const double measured = object.suggestedSizeForAttributedString(object.attributedText(), {800, 0}).height;
    EXPECT_EQ(object.selectionFrame(), (Rect{100, 200, 800, measured}));
    // Without an engine everything is zero.
    IFTextObject orphan(nullptr);
    EXPECT_EQ(orphan.selectionFrame(), (Rect{0, 0, 0, 0}));
}

TEST_F(IFTextObjectPlacementTest, MarkerGlueForFreeBoxesAndBands)
{
    engine.bounds = Rect{0, 0, 900, 900};
    engine.frame = {0, 0, 900, 900};
    engine.image = {0, 100, 900, 700};
    engine.inside = {0, 0, 900, 900};
    engine.content = {900, 900};
    auto object = freeBox();
    FakeCanvas canvas;
    // A new empty free box is drawn out on the canvas.
    SelectionMarkerRect* made = object->selectionMarkerWithView(canvas);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made, canvas.marker);
    FakeMarker& marker = *canvas.marker;
    EXPECT_EQ(marker.trackingMode(), SelectionMarker::trackingModeSelecting);
    EXPECT_TRUE(marker.canRotate());
    EXPECT_TRUE(marker.selectionFrameDashed());
    EXPECT_EQ(marker.contentSize(), (Size{900, 900}));
    EXPECT_EQ(marker.verticalGuides(), (std::vector<double>{0, 900, 450, 0, 900, 450}));
    EXPECT_EQ(object->selectionMarkerWithView(canvas), made);
    EXPECT_EQ(canvas.made, 1);

    // Dropping an anchored box picks its grid position from where it lies (turned: its centre).
    marker.setTrackingMode(SelectionMarker::trackingModeNone);
    object->setTextBoxAnchor(1);
    marker.setAngle(30);
    marker.setSelectedRect({20, 700, 100, 100});
    object->selectionMarkerChanged(object->selectionMarker());
    EXPECT_EQ(object->textRotation(), 30.0);
    EXPECT_EQ(object->textBoxAnchorPosition(), 7u);
    object->updateSelectionMarker();
    EXPECT_EQ(marker.anchorHandle(), 6);
    EXPECT_EQ(marker.anchorPosition(), 6);

    // A turned free box contains points of the turned shape only.
    marker.setAngle(90);
    marker.setSelectedRect({400, 400, 200, 20});
    object->selectionMarkerChanged(object->selectionMarker());
    EXPECT_TRUE(object->containsPoint({500, 480}));
    EXPECT_FALSE(object->containsPoint({420, 410}));

    // A band keeps its quarter turn through a marker report and is not offered turning.
    object->setTextPlacement(IFTextObject::IFTextPlacementBelowPhoto);
    object->setTextRotation(270);
    object->selectionMarkerWithView(canvas);
    EXPECT_FALSE(marker.canRotate());
    EXPECT_FALSE(marker.canMove());
    EXPECT_EQ(marker.angle(), 0.0);
    object->selectionMarkerChanged(object->selectionMarker());
    EXPECT_EQ(object->textRotation(), 270.0);

    // A report without a marker changes nothing; a marker that is not a rectangle marker is not
    // kept.
    const Rect before = object->frame();
    object->selectionMarkerChanged(nullptr);
    EXPECT_EQ(object->frame(), before);
    struct PlainMarker : SelectionMarker {
        PlainMarker() : SelectionMarker(nullptr) {}
    };
    object->setSelectionMarker(std::make_unique<PlainMarker>());
    EXPECT_EQ(object->selectionMarker(), nullptr);

    object->selectionWillStartLiveUpdate();
    object->selectionDidEndLiveUpdate();
    EXPECT_EQ(engine.liveUpdates, (std::vector<bool>{true, false}));
}

TEST_F(IFTextObjectPlacementTest, ResizingStepsTheFontSize)
{
    auto object = freeBox(QStringLiteral("Resize me"));
    object->setFontSize(24);
    object->setSizeTextToFitFrame(true);
    FakeMarker& marker = giveMarker(*object);

    // Growing stops at the last size that fits strictly inside the box.
    marker.setSelectedRect({0, 0, 600, 200});
    object->selectionMarkerChanged(object->selectionMarker());
    const double grown = object->fontSize();
    EXPECT_GT(grown, 24);
    auto sizeAt = [&](double points) {
        return object->suggestedSizeForAttributedString(
            CGTextAdditions::attributedStringWithFontSize(object->attributedString(), points), {});
    };
    EXPECT_LT(sizeAt(grown).width, 600);
    EXPECT_FALSE(sizeAt(grown + 1).width < 600 && sizeAt(grown + 1).height < 200);

    // Shrinking stops at 6 points even when the text still does not fit.
    marker.setSelectedRect({0, 0, 5, 5});
    object->selectionMarkerChanged(object->selectionMarker());
    EXPECT_EQ(object->fontSize(), 6);
}

TEST_F(IFTextObjectPlacementTest, EditingOperations)
{
    IFTextObject object(&engine, IFTextObject::IFTextTypeCustom);
    // At location 0 of an empty object the object's own style is used.
    object.replaceCharactersInRange(text::Range(0, 0), QStringLiteral("Hello"), std::nullopt);
    EXPECT_EQ(object.string(), QStringLiteral("Hello"));
    EXPECT_EQ(object.attributedText()->fontAt(0), object.attributedStringAttributes().font);

    // At the end, without typing attributes, the last character's style continues.
    text::Attributes red;
    red.font = text::Font::withName(QStringLiteral("DejaVuSans"), 40);
    object.replaceCharactersInRange(text::Range(5, 0), QStringLiteral("!"), red);
    object.replaceCharactersInRange(text::Range(6, 3), QStringLiteral("?"), std::nullopt);
    EXPECT_EQ(object.string(), QStringLiteral("Hello!?"));
    EXPECT_EQ(object.attributedText()->fontAt(6)->pointSize(), 40);

    object.replaceCharactersInRange(text::Range(0, 1), QStringLiteral("J"), std::nullopt);
    object.deleteCharactersInRange(text::Range(5, 2));
    EXPECT_EQ(object.string(), QStringLiteral("Jello"));
    object.replaceCharactersInRange(text::Range(0, 5), text::AttributedString(QStringLiteral("Bye")));
    EXPECT_EQ(object.string(), QStringLiteral("Bye"));

    // Before the first drawing the distance is measured to (0, 0).
    EXPECT_DOUBLE_EQ(object.distanceFromPoint({3, 4}), 5);
}

}  // namespace
