// The gradient mask: the ramp's colours, the blur rule, the centre-and-feather placement, its
// dictionary, its marker and its menu.
#include <gtest/gtest.h>

#include "AttributeTableChecks.h"
#include "IFMaskGradient.h"
#include "MaskMarkerFakes.h"
#include "platform/ci/CiTestSupport.h"

using canvoratest::FakeGradientMarker;
using canvoratest::LayerStandIn;
using canvoratest::MaskCanvasView;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Checks a mask that is a linear ramp between two stored points, opaque at the start and clear at
// the end. Tests place the points by centre and feather, by dictionary or by marker, then look at
// the rendered pixels, the stored points or the layer's log of calls. Blurring is detected through
// the output's extent, because a blurred ramp is left uncropped. GradientFixture connects the
// layer first, so setting the content size already logs one change; tests that count later changes
// clear the log first.
struct GradientFixture {
    LayerStandIn layer;
    IFMaskGradient mask;
    explicit GradientFixture(const Size& content = Size(200, 100))
    {
        mask.setDelegate(&layer);
        mask.setContentSize(content);
    }
};

// Serves as the test for "not blurred": an unblurred ramp has exactly the scaled content as its
// extent, and a blurred one does not.
bool isCroppedToContent(const ci::Image& image, const Size& content, double scale)
{
    return image.extent() == Rect(0, 0, content.width * scale, content.height * scale);
}

}  // namespace

TEST(IFMaskGradient, NewMaskHoldsTheInitialValues)
{
    IFMaskGradient mask;
    // Both points start at the origin, so a new mask has a ramp of zero length until it is placed.
    EXPECT_EQ(mask.startPoint(), Point());
    EXPECT_EQ(mask.endPoint(), Point());
    EXPECT_EQ(mask.feather(), 25);
    EXPECT_EQ(mask.label(), QStringLiteral("Gradient Mask"));
    EXPECT_EQ(IFMaskGradient::featherMax(), 125);
    EXPECT_EQ(IFMaskGradient::featherIncrement(), 1);
}

TEST(IFMaskGradient, CentreAndFeatherPlaceAVerticalRampThatIsBlurredAtEveryScale)
{
    GradientFixture f(Size(1000, 800));
    // The centre is a fraction of the content and the feather a fraction of its height. For 1000 ×
    // 800 that puts the centre at (500, 400) and each end 0.05 × 800 = 40 away, so the start is at
    // y = 440 and the end at y = 360.
    f.mask.setMaskCenterWithFeather(Point(0.5, 0.5), 0.05);
    EXPECT_EQ(f.mask.startPoint(), Point(500, 440));
    EXPECT_EQ(f.mask.endPoint(), Point(500, 360));
    EXPECT_EQ(f.mask.gradientDistance(), 80);
    // Both points are set with a single announcement, so the layer never hears of a half-moved
    // ramp.
    EXPECT_EQ(f.layer.calls, QStringList({"maskDidChange", "maskDidChange"}));  // content size, then the points

    for (double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        const ci::Image out = f.mask.outputImageWithScale(scale);
        EXPECT_EQ(f.mask.outputScale(), scale);
        // Blurred ramps are not cropped; the blur (radius 25 × scale) softens the opaque end, which
        // the bare ramp holds at full alpha from the start point on.
        EXPECT_FALSE(isCroppedToContent(out, Size(1000, 800), scale));
        // The ramp is 80 long, more than twice the feather of 25, so it is blurred. At the start
        // point the blur mixes in the falling side, which pulls the alpha below the full value.
        EXPECT_LT(citest::samplePixel(out, int(500 * scale), int(440 * scale)).a, 0.95);
        // 110 content units is more than four blur radii, so the blur no longer shows here or at
        // the matching point beyond the other end.
        EXPECT_NEAR(citest::samplePixel(out, int(500 * scale), int(440 * scale + 110 * scale)).a, 1, 0.01);
        EXPECT_NEAR(citest::samplePixel(out, int(500 * scale), int(360 * scale - 110 * scale)).a, 0, 0.01);
    }
}

TEST(IFMaskGradient, OnlyRampsLongerThanTwiceTheFeatherAreBlurredAndNeverWhileDragging)
{
    // The feather is the initial 25, so the border is a length of 50. Exactly 50 is not blurred,
    // 51 is, and a live update turns the blur off even at 51. A ramp of zero length still gives an
    // image cropped to the content.
    const struct {
        double length;
        bool live;
        bool blurred;
    } cases[] = {{50, false, false}, {51, false, true}, {51, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        GradientFixture f;
        // The points are given in their stored text form, as in "{60, 10}" for a length of 50.
        f.mask.setMaskAttributes({{IFMaskGradient::kLayerMaskStartPoint, QStringLiteral("{10, 10}")},
                                  {IFMaskGradient::kLayerMaskEndPoint, QString("{%1, 10}").arg(10 + c.length)}});
        if (c.live)
            f.mask.selectionWillStartLiveUpdate();
        const ci::Image out = f.mask.outputImageWithScale(0.5);
        EXPECT_EQ(!isCroppedToContent(out, Size(200, 100), 0.5), c.blurred) << c.length << " live " << c.live;
    }
}

TEST(IFMaskGradient, RampRunsFromTheMaskGreyAtOpacityToTheOppositeGreyTransparent)
{
    // Painting in starts from white and painting out from black, and inverting swaps the two.
    const struct {
        int mode;
        bool invert;
        double grey;
    } cases[] = {{IFMask::kPaintIn, false, 1}, {IFMask::kPaintIn, true, 0}, {IFMask::kPaintOut, false, 0},
                 {IFMask::kPaintOut, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.invert);
        GradientFixture f;
        f.mask.setMaskAttributes({{IFMaskGradient::kLayerMaskStartPoint, QStringLiteral("{20, 50}")},
                                  {IFMaskGradient::kLayerMaskEndPoint, QStringLiteral("{60, 50}")}});
        f.mask.setPaintMode(c.mode);
        f.mask.setInvertMask(c.invert);
        f.mask.setOpacity(0.8);
        const ci::Image out = f.mask.outputImageWithScale(1.0);  // 40 long: not blurred
        // x = 5 lies before the start at 20, where the ramp holds its first colour: alpha equals
        // the opacity, and red is the grey times that opacity.
        const citest::Rgba before = citest::samplePixel(out, 5, 50);
        EXPECT_NEAR(before.a, 0.8, 0.002);
        EXPECT_NEAR(before.r, c.grey * 0.8, 0.002);
        const citest::Rgba middle = citest::samplePixel(out, 40, 50);
        // Halfway from 20 to 60 the alpha is half of 0.8. The wider tolerance allows for sampling
        // at the pixel's centre: at 40.5 the exact value is 0.39.
        EXPECT_NEAR(middle.a, 0.4, 0.02);
        // Past the end point the ramp stays fully transparent.
        EXPECT_EQ(citest::samplePixel(out, 100, 50).a, 0);
    }
}

TEST(IFMaskGradient, FeatherIsRoundedToAWholeNumberAndNotClamped)
{
    // Halves round away from zero, so 12.5 becomes 13 and -3.5 becomes -4. 500 is stored although
    // featherMax is 125, so the maximum does not bind the setter.
    const struct {
        double given, stored;
    } cases[] = {{12.5, 13}, {12.4, 12}, {500, 500}, {-3.5, -4}};
    for (const auto& c : cases) {
        GradientFixture f;
        f.mask.setFeather(c.given);
        EXPECT_EQ(f.mask.feather(), c.stored) << c.given;
    }
}

TEST(IFMaskGradient, AttributeTableDrivesTheRampKeys)
{
    attributetable::Subject<IFMaskGradient> subject;
    subject.make = [] { return std::make_unique<IFMaskGradient>(); };
    // Moves both points and the feather off their initial values, so a key that was not carried
    // over would show.
    subject.change = [](IFMaskGradient& m) {
        m.setMaskAttributes({{IFMaskGradient::kLayerMaskStartPoint, QStringLiteral("{1.5, 2}")},
                             {IFMaskGradient::kLayerMaskEndPoint, QStringLiteral("{30, -4}")}});
        m.setFeather(40);
    };
    subject.attributes = [](const IFMaskGradient& m) { return IFAttributesFromTable(IFMaskGradient::attributeTable(), m); };
    subject.setAttributes = [](IFMaskGradient& m, const QVariantMap& d) { m.setMaskAttributes(d); };
    attributetable::expectTableDrivesAttributes(IFMaskGradient::attributeTable(), subject);

    const QVariantMap all = subject.changed()->maskAttributes();
    EXPECT_EQ(all.value(IFMask::kLayerMaskClassKey).toString(), QStringLiteral("IFMaskGradient"));
    // Points are written as text in the same form in which they are read, and whole numbers get no
    // decimals.
    EXPECT_EQ(all.value(IFMaskGradient::kLayerMaskStartPoint).toString(), QStringLiteral("{1.5, 2}"));
    // The stored type is part of the format: the feather goes out as a float, not a double.
    EXPECT_EQ(all.value(IFMaskGradient::kLayerMaskFeather).typeId(), QMetaType::Float);
    // The ramp's keys are added to those of the base class and do not replace them.
    EXPECT_TRUE(all.contains(IFMask::kLayerMaskOpacity));
}

TEST(IFMaskGradient, ReadingEndsWithOneAnnouncedChange)
{
    GradientFixture f;
    // Drops the change logged when the fixture set the content size.
    f.layer.calls.clear();
    // Even an empty dictionary announces a change, and exactly one.
    f.mask.setMaskAttributes({});
    EXPECT_EQ(f.layer.calls, QStringList{"maskDidChange"});
}

TEST(IFMaskGradient, NewMarkerDrawsTheFirstLineOrShowsTheStoredOne)
{
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed);
        GradientFixture f;
        // Translation and visible frame get distinct values, so each can be recognised when it
        // arrives at the marker.
        f.layer.translation = Point(30, 20);
        f.layer.visibleFrame = Rect(0, 0, 300, 200);
        if (placed)
            f.mask.setMaskCenterWithFeather(Point(0.5, 0.5), 0.1);
        MaskCanvasView view;
        auto* marker = dynamic_cast<FakeGradientMarker*>(f.mask.selectionMarkerWithView(view));
        ASSERT_TRUE(marker);
        EXPECT_EQ(view.made, std::vector<SelectionMarkerKind>{SelectionMarkerKind::Gradient});
        EXPECT_EQ(marker->object, &f.mask);
        EXPECT_EQ(marker->originTranslation(), Point(30, 20));
        EXPECT_EQ(marker->contentSize, Size(200, 100));
        EXPECT_EQ(marker->outerBounds, Rect(0, 0, 300, 200));
        // A mask not yet placed leaves the marker without points, so that the first line can be
        // drawn.
        EXPECT_EQ(marker->start.has_value(), placed);
        if (placed) {
            // The centre is (100, 50) and the feather 0.1 × 100 = 10, which gives y = 60 and y =
            // 40.
            EXPECT_EQ(*marker->start, Point(100, 60));
            EXPECT_EQ(*marker->end, Point(100, 40));
        }
        // The second request gives the same marker the points again.
        marker->start.reset();
        EXPECT_EQ(f.mask.selectionMarkerWithView(view), marker);
        EXPECT_EQ(view.made.size(), 1u);
        // This holds for the unplaced mask too: its marker began without a start, and the second
        // request hands it the stored origin.
        EXPECT_EQ(marker->start, f.mask.startPoint());
    }
}

TEST(IFMaskGradient, MarkerChangesAndTheFlipComeBackIntoTheMask)
{
    GradientFixture f;
    MaskCanvasView view;
    auto* marker = dynamic_cast<FakeGradientMarker*>(f.mask.selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    marker->start = Point(10, 80);
    marker->end = Point(10, 20);
    f.layer.calls.clear();
    f.mask.selectionMarkerChanged(marker);
    EXPECT_EQ(f.mask.startPoint(), Point(10, 80));
    EXPECT_EQ(f.mask.endPoint(), Point(10, 20));
    // Start and end are taken over together, with one announcement for the pair.
    EXPECT_EQ(f.layer.calls, QStringList{"maskDidChange"});

    const foundation::Menu menu = f.mask.actionMenuForMask();
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].title, QStringLiteral("Flip Gradient"));
    EXPECT_TRUE(menu.items[1].separator);
    EXPECT_EQ(menu.items[2].title, QStringLiteral("Invert Mask"));
    EXPECT_EQ(menu.items[3].title, QStringLiteral("Disable Mask"));
    // The flip is run through the menu's own action, so this also checks that the item is wired to
    // the mask.
    EXPECT_TRUE(f.mask.performAction(menu.items[0].action));
    EXPECT_EQ(f.mask.startPoint(), Point(10, 20));
    EXPECT_EQ(f.mask.endPoint(), Point(10, 80));
    // The flip must reach the marker as well. Otherwise its next change would write the old
    // direction back into the mask.
    EXPECT_EQ(marker->start, Point(10, 20));
    // The menu is a copy fetched before the flip, and its actions still work on the mask.
    EXPECT_TRUE(f.mask.performAction(menu.items[3].action));
    EXPECT_FALSE(f.mask.isEnabled());
    // The title depends on the state when the menu is built, so a new menu is needed to see it
    // change.
    EXPECT_EQ(f.mask.actionMenuForMask().items[3].title, QStringLiteral("Enabled Mask"));
}

TEST(IFMaskGradient, FlipWithoutAMarkerExchangesTheStoredPoints)
{
    GradientFixture f;
    // Content is 200 × 100, so the start is (100, 60) and the end (100, 40) before the exchange.
    // No marker has been requested, so only the stored points can be swapped.
    f.mask.setMaskCenterWithFeather(Point(0.5, 0.5), 0.1);
    f.mask.swapEndPointsMenuAction();
    EXPECT_EQ(f.mask.startPoint(), Point(100, 40));
    EXPECT_EQ(f.mask.endPoint(), Point(100, 60));
}
