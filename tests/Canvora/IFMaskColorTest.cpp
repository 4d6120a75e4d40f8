// The colour mask: its initial colour and window, the keys under which it now keeps them, its
// output over the layer's picture, and its dial picking the colour and the window.
#include <gtest/gtest.h>

#include "AttributeTableChecks.h"
#include "IFColorMaskFilter.h"
#include "IFMaskColor.h"
#include "MaskMarkerFakes.h"
#include "platform/ci/CiTestSupport.h"

using canvoratest::FakeThresholdMarker;
using canvoratest::LayerStandIn;
using canvoratest::MaskCanvasView;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Blue on the left half, red on the right.
ci::Image twoColourPicture()
{
    return ci::Image(citest::makePicture(100, 40, [](int x, int) { return x < 50 ? QColor(0, 0, 255) : QColor(255, 0, 0); }));
}

// The layer is declared before the mask, so it is destroyed after it and the delegate pointer
// stays valid for the mask's whole life. Content size and picture are both 100 × 40, so content
// points and picture pixels coincide at scale 1.
struct ColourFixture {
    LayerStandIn layer;
    IFMaskColor mask;
    ColourFixture()
    {
        mask.setDelegate(&layer);
        mask.setContentSize(Size(100, 40));
        layer.picture = twoColourPicture();
    }
};

}  // namespace

TEST(IFMaskColor, NewMaskHoldsTheInitialValues)
{
    IFMaskColor mask;
    EXPECT_EQ(mask.hueVariance(), 10);
    EXPECT_EQ(mask.feather(), 0);
    EXPECT_EQ(mask.label(), QStringLiteral("IFMaskColor"));
    EXPECT_EQ(mask.featherMax(), 4);
    EXPECT_EQ(mask.featherIncrement(), 0.1);
    const ci::Color c = mask.hueCIColor();
    // The initial hue is 200 on a circle of 255 steps, which is 282.35 on the degree scale that
    // rgb2hue returns.
    EXPECT_NEAR(IFColorMaskFilter::rgb2hue(float(c.red()), float(c.green()), float(c.blue())), 200.0 * 360 / 255, 0.5);
    EXPECT_EQ(mask.hueColor().colorSpace(), gfx::ColorSpace::genericRGB());
}

TEST(IFMaskColor, GreyColoursCountAsTheirFirstComponent)
{
    ColourFixture f;
    f.mask.setHueColor(gfx::Color::gray(0.25, 0.5));
    // A grey colour has one component and an alpha. The component fills red, green and blue, and
    // the alpha of 0.5 is kept.
    EXPECT_EQ(f.mask.hueCIColor(), ci::Color(0.25, 0.25, 0.25, 0.5));
}

TEST(IFMaskColor, ColourWindowAndFeatherAreSavedUnderKeysOfTheirOwn)
{
    attributetable::Subject<IFMaskColor> subject;
    subject.make = [] { return std::make_unique<IFMaskColor>(); };
    subject.change = [](IFMaskColor& m) {
        // These values are all exact in binary, so the equality checks on the restored mask hold
        // even if a value passes through a float.
        m.setHueColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.25, 0.5, 0.75, 1}));
        m.setHueVariance(22.5);
        m.setFeather(1.5);
    };
    subject.attributes = [](const IFMaskColor& m) { return IFAttributesFromTable(IFMaskColor::attributeTable(), m); };
    subject.setAttributes = [](IFMaskColor& m, const QVariantMap& d) { m.setMaskAttributes(d); };
    attributetable::expectTableDrivesAttributes(IFMaskColor::attributeTable(), subject);

    // A saved mask comes back as it was.
    std::unique_ptr<IFMaskColor> restored = subject.make();
    restored->setMaskAttributes(subject.changed()->maskAttributes());
    EXPECT_EQ(restored->hueCIColor(), ci::Color(0.25, 0.5, 0.75, 1));
    EXPECT_EQ(restored->hueVariance(), 22.5);
    EXPECT_EQ(restored->feather(), 1.5);
    // A dictionary of the base keys only (as older versions wrote) leaves the initial values.
    std::unique_ptr<IFMaskColor> older = subject.make();
    // Naming IFMask in the call bypasses virtual dispatch, so the colour, window and feather keys
    // are not written even though the object is an IFMaskColor.
    older->setMaskAttributes(subject.changed()->IFMask::maskAttributes());
    EXPECT_EQ(older->hueVariance(), 10);
    EXPECT_EQ(older->hueCIColor(), IFMaskColor().hueCIColor());
}

TEST(IFMaskColor, CoversTheHuesOfThePickedColourAtItsOpacity)
{
    for (double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        ColourFixture f;
        // This colour is duller than the picture's pure blue but has the same hue, 240 degrees, so
        // the blue half is fully covered. Red is 120 degrees away, far outside the initial window
        // of 10.
        f.mask.setHueColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.1, 0.1, 0.9, 1}));
        f.mask.setPaintIn(true);
        f.mask.setOpacity(0.5);
        const ci::Image out = f.mask.outputImageWithScale(scale);
        EXPECT_EQ(out.extent(), Rect(0, 0, 100 * scale, 40 * scale));
        const citest::Rgba blue = citest::samplePixel(out, int(20 * scale), int(20 * scale));
        EXPECT_NEAR(blue.a, 0.5, 0.01);
        // Painting in gives a white mask, so premultiplied red equals the opacity of 0.5.
        EXPECT_NEAR(blue.r, 0.5, 0.01);
        EXPECT_EQ(citest::samplePixel(out, int(80 * scale), int(20 * scale)).a, 0);
    }
    ColourFixture none;
    none.layer.picture.reset();
    // Without a layer picture there are no hues to compare, and the output is null.
    EXPECT_TRUE(none.mask.outputImage().isNull());
}

TEST(IFMaskColor, DialPicksTheColourUnderItsCentreAndTheWindowFromItsRadius)
{
    ColourFixture f;
    MaskCanvasView view;
    auto* dial = dynamic_cast<FakeThresholdMarker*>(f.mask.selectionMarkerWithView(view));
    ASSERT_TRUE(dial);
    EXPECT_FALSE(dial->dialThreshold.has_value()) << "a new colour dial gets no threshold";
    EXPECT_EQ(dial->centre, Point(50, 13));  // 50 and 13.33, rounded

    // x = 80 lies in the red half. The picture does not vary with y, so only x decides the colour
    // picked.
    dial->centre = Point(80, 10);
    dial->dialThreshold = 0.5;
    dial->dialOpacity = 0.7;
    f.mask.selectionMarkerChanged(dial);
    // A dial threshold of 0.5 becomes a hue window of 15.
    EXPECT_EQ(f.mask.hueVariance(), 15);
    EXPECT_EQ(f.mask.hueCIColor(), ci::Color(1, 0, 0, 1));
    EXPECT_EQ(f.mask.opacity(), 0.7);
    // The colour mask keeps its opacity off the dial.
    f.mask.setOpacity(0.2);
    // Opacity travels one way here, from dial to mask: the dial keeps the 0.7 it was given. The
    // luminance mask's dial, by contrast, follows setOpacity.
    EXPECT_EQ(dial->dialOpacity, 0.7);
}
