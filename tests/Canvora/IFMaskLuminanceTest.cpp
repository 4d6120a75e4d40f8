// The luminance mask: its setters and keys, its output from the layer's picture (none without
// one, the scaled copy kept per scale and per picture, the feather, the crop), and its dial.
#include <gtest/gtest.h>

#include "AttributeTableChecks.h"
#include "IFMaskLuminance.h"
#include "MaskMarkerFakes.h"
#include "platform/ci/CiTestSupport.h"

#include <QSignalSpy>

using canvoratest::FakeThresholdMarker;
using canvoratest::LayerStandIn;
using canvoratest::MaskCanvasView;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Checks a mask worked out from the brightness of the layer's picture, which it asks its delegate
// for at each output. The tests follow that path: picture, scaled copy, coverage, feather, then a
// crop to the scaled content. They also check the route back from the dial, which sets threshold
// and opacity together. The default width of 101 is odd on purpose: at half scale it gives 50.5,
// which shows how the crop rounds.
ci::Image greyPicture(double grey, const Size& size = Size(101, 60))
{
    return ci::Image::imageWithColor(ci::Color(grey, grey, grey, 1)).imageByCroppingToRect(Rect(0, 0, size.width, size.height));
}

// The layer outlives the mask because it is declared first, which the delegate pointer relies on.
// The white picture lies wholly in the highlights, so the mask covers all of it unless a test
// swaps the picture.
struct LuminanceFixture {
    LayerStandIn layer;
    IFMaskLuminance mask;
    LuminanceFixture()
    {
        mask.setDelegate(&layer);
        mask.setContentSize(Size(101, 60));
        layer.picture = greyPicture(1);
    }
};

}  // namespace

TEST(IFMaskLuminance, NewMaskHoldsTheInitialValues)
{
    IFMaskLuminance mask;
    EXPECT_FALSE(mask.maskShadows());
    EXPECT_EQ(mask.threshold(), 0.85);
    EXPECT_EQ(mask.feather(), 2.5);
    EXPECT_EQ(mask.label(), QStringLiteral("Mask Highlights"));
    mask.setMaskShadows(true);
    // The label is derived from the mode and changes with it.
    EXPECT_EQ(mask.label(), QStringLiteral("Mask Shadows"));
    EXPECT_EQ(mask.featherMax(), 25);
    EXPECT_EQ(mask.featherIncrement(), 0.5);
}

TEST(IFMaskLuminance, SettersRoundAndAnnounce)
{
    LuminanceFixture f;
    // Only the setters below should be counted, not the content size set by the fixture.
    f.layer.calls.clear();
    f.mask.setThreshold(0.333);
    f.mask.setFeather(2.46);
    f.mask.setMaskShadows(true);
    // The threshold setter keeps two decimals, so 0.333 is stored as 0.33.
    EXPECT_DOUBLE_EQ(f.mask.threshold(), 0.33);
    EXPECT_DOUBLE_EQ(f.mask.feather(), 2.5);
    EXPECT_EQ(f.layer.calls.size(), 2) << "the mode is set before the mask is added and announces nothing";
    f.mask.setFeather(40);
    // 40 is beyond featherMax, which is 25.
    EXPECT_EQ(f.mask.feather(), 40) << "not clamped";
}

TEST(IFMaskLuminance, AttributeTableDrivesTheModeThresholdAndFeather)
{
    attributetable::Subject<IFMaskLuminance> subject;
    subject.make = [] { return std::make_unique<IFMaskLuminance>(); };
    subject.change = [](IFMaskLuminance& m) {
        // Reading sets the mode (a dictionary without one is a highlights mask), so it comes last.
        m.setMaskAttributes({{IFMaskLuminance::kLayerMaskThreshold, 0.123f}, {IFMaskLuminance::kLayerMaskFeather, 7.25f}});
        m.setMaskShadows(true);
    };
    subject.attributes = [](const IFMaskLuminance& m) { return IFAttributesFromTable(IFMaskLuminance::attributeTable(), m); };
    subject.setAttributes = [](IFMaskLuminance& m, const QVariantMap& d) { m.setMaskAttributes(d); };
    attributetable::expectTableDrivesAttributes(IFMaskLuminance::attributeTable(), subject);

    std::unique_ptr<IFMaskLuminance> changed = subject.changed();
    // Reading goes round the rounding of setThreshold, which would have made this 0.12. Otherwise
    // a saved mask could change just by being loaded.
    EXPECT_FLOAT_EQ(float(changed->threshold()), 0.123f) << "read as stored, not rounded";
    const QVariantMap written = changed->maskAttributes();
    EXPECT_EQ(written.value(IFMaskLuminance::kLayerMaskMode).toString(), QStringLiteral("MaskShadows"));
    // Any mode but "MaskShadows", or none, is a highlights mask.
    changed->setMaskAttributes({{IFMaskLuminance::kLayerMaskMode, QStringLiteral("maskshadows")}});
    // The comparison is case-sensitive. The mask was in shadows mode before, so the false here
    // comes from this reading.
    EXPECT_FALSE(changed->maskShadows());
}

TEST(IFMaskLuminance, NoPictureNoOutput)
{
    LuminanceFixture f;
    // Three ways to have no picture are covered: the layer offers none, it offers a null image, or
    // the mask has no layer at all. Each gives a null output.
    f.layer.picture.reset();
    EXPECT_TRUE(f.mask.outputImageWithScale(1).isNull());
    f.layer.picture = ci::Image();
    EXPECT_TRUE(f.mask.outputImageWithScale(0.5).isNull());
    IFMaskLuminance alone;
    EXPECT_TRUE(alone.outputImage().isNull());
}

TEST(IFMaskLuminance, OutputIsTheMaskGreyCroppedToTheScaledContent)
{
    const struct {
        int mode;
        bool invert;
        double grey;
    } cases[] = {{IFMask::kPaintOut, false, 0}, {IFMask::kPaintOut, true, 1}, {IFMask::kPaintIn, false, 1}};
    for (const auto& c : cases) {
        for (double scale : {1.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << c.mode << " " << c.invert << " at " << scale);
            LuminanceFixture f;
            f.mask.setPaintMode(c.mode);
            f.mask.setInvertMask(c.invert);
            f.mask.setOpacity(0.6);
            const ci::Image out = f.mask.outputImageWithScale(scale);
            // 50.5 is cut down to 50, so the output never reaches beyond the scaled content.
            EXPECT_EQ(out.extent(), Rect(0, 0, std::floor(101 * scale), std::floor(60 * scale)));
            // The middle of the picture keeps clear of the edges, where the initial feather of 2.5
            // could lower the alpha.
            const citest::Rgba p = citest::samplePixel(out, int(50 * scale), int(30 * scale));
            EXPECT_NEAR(p.a, 0.6, 0.002);
            // Colours are premultiplied, so a white mask at opacity 0.6 reads 0.6 in red and a
            // black one reads 0.
            EXPECT_NEAR(p.r, c.grey * 0.6, 0.002);
        }
    }
}

TEST(IFMaskLuminance, ScaledCopyIsKeptPerScaleAndDroppedForANewPicture)
{
    LuminanceFixture f;
    f.mask.setFeather(0);
    // Called only for its effect on the cache; the result is not needed.
    f.mask.outputImageWithScale(1);
    EXPECT_TRUE(f.mask.cachedMaskImage().isNull()) << "scale 1 uses the source as it is";
    f.mask.outputImageWithScale(0.5);
    const ci::Image kept = f.mask.cachedMaskImage();
    EXPECT_EQ(f.mask.cachedMaskScale(), 0.5);
    f.mask.outputImageWithScale(0.5);
    // The second request at the same scale must reuse the very same image, not an equal one made
    // again.
    EXPECT_TRUE(f.mask.cachedMaskImage().isSameImage(kept));

    // The layer's picture is replaced by a black one: at the same scale the highlights go.
    f.layer.picture = greyPicture(0);
    // The mask has not been told of the new picture yet, so a matching scale alone must not be
    // enough to reuse the copy. A stale white copy would give full coverage here.
    EXPECT_EQ(citest::samplePixel(f.mask.outputImageWithScale(0.5), 20, 20).a, 0);
    f.mask.layerPictureChanged();
    // The notice empties the cache at once, without waiting for the next output.
    EXPECT_TRUE(f.mask.cachedMaskImage().isNull());
}

TEST(IFMaskLuminance, FeatherBlursInOutputPixelsExceptWhileDragging)
{
    // White on the left half of the picture: the highlights end there, softly unless dragging.
    for (bool live : {false, true}) {
        LuminanceFixture f;
        f.layer.picture = ci::Image(citest::makePicture(101, 60, [](int x, int) { return x < 50 ? Qt::white : Qt::black; }));
        // The feather counts in output pixels and is not multiplied by the scale, unlike the
        // gradient mask's blur radius.
        f.mask.setFeather(4);
        if (live)
            f.mask.selectionWillStartLiveUpdate();
        const ci::Image out = f.mask.outputImageWithScale(0.5);  // the edge at 25 in output pixels
        // x = 26 is just past the edge, so without a blur it sees only black and gets exactly 0.
        // With a feather of 4 the covered side spreads into it.
        const double justOutside = citest::samplePixel(out, 26, 10).a;
        if (live)
            EXPECT_EQ(justOutside, 0);
        else
            EXPECT_GT(justOutside, 0.1);
    }
}

TEST(IFMaskLuminance, NewDialShowsTheThresholdAndReadsBackThresholdAndOpacity)
{
    LuminanceFixture f;
    f.layer.translation = Point(10, 20);
    f.layer.visibleFrame = Rect(0, 0, 300, 200);
    MaskCanvasView view;
    auto* dial = dynamic_cast<FakeThresholdMarker*>(f.mask.selectionMarkerWithView(view));
    ASSERT_TRUE(dial);
    EXPECT_EQ(view.made, std::vector<SelectionMarkerKind>{SelectionMarkerKind::Threshold});
    EXPECT_EQ(dial->object, &f.mask);
    EXPECT_EQ(dial->dialThreshold, 0.85);
    // The dial sits halfway across and a third of the way up the content: 101 / 2 and 60 / 3.
    EXPECT_EQ(dial->centre, Point(51, 20));  // 50.5 and 20, rounded
    EXPECT_EQ(dial->originTranslation(), Point(10, 20));
    EXPECT_EQ(dial->contentSize, Size(101, 60));
    EXPECT_EQ(dial->outerBounds, Rect(0, 0, 300, 200));

    QSignalSpy opacity(&f.mask, &IFMask::opacityChanged);
    // Three decimals are used to show that the dial's value is taken over as it is, whereas
    // setThreshold would store 0.33.
    dial->dialThreshold = 0.333;
    dial->dialOpacity = 0.456;
    f.layer.calls.clear();
    f.mask.selectionMarkerChanged(dial);
    EXPECT_EQ(f.mask.threshold(), 0.333);
    EXPECT_EQ(f.mask.opacity(), 0.456);
    // The opacity has its own signal, but the layer hears of threshold and opacity as one change.
    EXPECT_EQ(opacity.count(), 1);
    EXPECT_EQ(f.layer.calls, QStringList{"maskDidChange"});

    f.mask.setOpacity(0.3);
    // The link runs both ways: an opacity set on the mask is passed on to its dial.
    EXPECT_EQ(dial->dialOpacity, 0.3);
}
