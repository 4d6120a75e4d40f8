// The paint mask: the tool's pixels handed to the stack at any scale, the display copy, the held
// full-size mask and its refresh, the marker it makes, and a restored mask that paints nothing.
#include <gtest/gtest.h>

#include "IFMaskPaint.h"
#include "IFMaskStack.h"
#include "MaskMarkerFakes.h"
#include "platform/ci/CiTestSupport.h"

using canvoratest::FakePaintMarker;
using canvoratest::LayerStandIn;
using canvoratest::MaskCanvasView;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Black paint over the left 40 pixels of a 101 × 50 mask, transparent elsewhere.
ci::Image paintedMask()
{
    // A constant colour image has no bounds, so both images are cropped. The transparent one gives
    // the composite its full 101 × 50 extent; the black patch alone would be only 40 wide.
    const ci::Image transparent = ci::Image::imageWithColor(ci::Color(0, 0, 0, 0)).imageByCroppingToRect(Rect(0, 0, 101, 50));
    return ci::Image::imageWithColor(ci::Color(0, 0, 0, 1)).imageByCroppingToRect(Rect(0, 0, 40, 50))
        .imageByCompositingOverImage(transparent);
}

// The layer is declared before the mask because the mask holds a pointer to it as its delegate,
// and members are destroyed in reverse order. The tool pointer stays null until selectOnCanvas has
// run.
struct PaintFixture {
    LayerStandIn layer;
    IFMaskPaint mask;
    MaskCanvasView view;
    FakePaintMarker* tool = nullptr;
    PaintFixture()
    {
        mask.setDelegate(&layer);
        mask.setContentSize(Size(101, 50));
    }
    // Asks the mask for its marker first and then fills the fake with pixels, since the fake
    // exists only after the request. The full-size pixels are black on the left and the display
    // copy is white throughout, so a test can tell from the colour which of the two was handed
    // over. The ASSERT inside needs a function returning void.
    void selectOnCanvas(double displayScale)
    {
        view.scale = displayScale;
        tool = dynamic_cast<FakePaintMarker*>(mask.selectionMarkerWithView(view));
        ASSERT_TRUE(tool);
        tool->full = paintedMask();
        tool->displayScale = displayScale;
        // The copy stays 51 × 25 whatever displayScale is passed. That suits half scale, where 101
        // × 50 comes to 50.5 × 25.
        tool->display = ci::Image::imageWithColor(ci::Color(1, 1, 1, 1)).imageByCroppingToRect(Rect(0, 0, 51, 25));
    }
};

}  // namespace

TEST(IFMaskPaint, WithoutTheToolThereIsNothingToHandOver)
{
    PaintFixture f;
    EXPECT_EQ(f.mask.label(), QStringLiteral("Paint Mask"));
    EXPECT_TRUE(f.mask.outputImageWithScale(1).isNull());
    EXPECT_TRUE(f.mask.outputImageWithScale(0.5).isNull());
    EXPECT_TRUE(f.mask.heldMaskImage().isNull());
}

TEST(IFMaskPaint, TheToolIsMadeForTheCanvasAtItsContentScale)
{
    PaintFixture f;
    // The layer's values must be in place before the marker is requested, because the mask passes
    // them to the marker during that request.
    f.layer.translation = Point(12, 7);
    f.layer.visibleFrame = Rect(0, 0, 400, 300);
    f.selectOnCanvas(0.25);
    EXPECT_EQ(f.view.made, std::vector<SelectionMarkerKind>{SelectionMarkerKind::Paint});
    EXPECT_EQ(f.tool->originTranslation(), Point(12, 7));
    EXPECT_TRUE(f.tool->canSelect());
    EXPECT_EQ(f.tool->contentSize, Size(101, 50));
    EXPECT_EQ(f.tool->outerBounds, Rect(0, 0, 400, 300));
    EXPECT_EQ(f.tool->contentScale(), 0.25);
    f.layer.translation = Point(1, 2);
    // A second request returns the same marker and makes no other, but it reads the layer's
    // translation again, so a moved layer is followed.
    EXPECT_EQ(f.mask.selectionMarkerWithView(f.view), f.tool);
    EXPECT_EQ(f.tool->originTranslation(), Point(1, 2));
    EXPECT_EQ(f.view.made.size(), 1u);
}

TEST(IFMaskPaint, DisplayScaleTakesTheToolsCopyAndOtherScalesTheFullSizeMask)
{
    PaintFixture f;
    f.selectOnCanvas(0.5);
    const ci::Image display = f.mask.outputImageWithScale(0.5);
    EXPECT_TRUE(display.isSameImage(f.tool->display));
    // This must be checked before the loop below, because the first request at another scale fills
    // the held mask.
    EXPECT_TRUE(f.mask.heldMaskImage().isNull()) << "the display copy needs no full-size mask";

    const struct {
        double scale;
        // Fractions are dropped from the extent: at 0.25 the size 25.25 × 12.5 becomes 25 × 12.
        Rect extent;
    } cases[] = {{1, {0, 0, 101, 50}}, {0.25, {0, 0, 25, 12}}, {2, {0, 0, 202, 100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const ci::Image out = f.mask.outputImageWithScale(c.scale);
        EXPECT_EQ(out.extent(), c.extent);
        // The points are given at full size and scaled with the image. At 0.25, x = 10 becomes
        // pixel 2, left of the paint's edge at 10, and x = 80 becomes pixel 20, right of it.
        EXPECT_NEAR(citest::samplePixel(out, int(10 * c.scale), int(20 * c.scale)).a, 1, 0.002);
        EXPECT_EQ(citest::samplePixel(out, int(80 * c.scale), int(20 * c.scale)).a, 0);
    }
    EXPECT_FALSE(f.mask.heldMaskImage().isNull());
}

TEST(IFMaskPaint, EveryToolChangeFetchesThePixelsAgain)
{
    PaintFixture f;
    f.selectOnCanvas(0.5);
    // The result is not needed; the call is made to fill the held full-size mask.
    f.mask.outputImageWithScale(1);
    // The tool's pixels are replaced without a report to the mask. Pixel (80, 20) was transparent
    // before and is white now, so it shows whether the old or the new pixels are in use.
    f.tool->full = ci::Image::imageWithColor(ci::Color(1, 1, 1, 1)).imageByCroppingToRect(Rect(0, 0, 101, 50));
    EXPECT_EQ(citest::samplePixel(f.mask.outputImageWithScale(1), 80, 20).a, 0) << "held until the tool reports";
    f.layer.calls.clear();
    f.mask.selectionMarkerChanged(f.tool);
    // The report only drops the held mask; the new pixels are fetched at the next request for
    // output.
    EXPECT_TRUE(f.mask.heldMaskImage().isNull());
    EXPECT_EQ(f.layer.calls, QStringList{"maskDidChange"});
    EXPECT_NEAR(citest::samplePixel(f.mask.outputImageWithScale(1), 80, 20).a, 1, 0.002);
}

TEST(IFMaskPaint, InvertExchangesPaintAndEraseAndTheMenuOffersNoPaintMode)
{
    PaintFixture f;
    f.selectOnCanvas(0.5);
    f.mask.setInvertMask(true);
    // Inverting exchanges the colour and keeps the alpha: the black paint at (10, 20) turns white
    // and stays opaque, while (80, 20) stays transparent.
    const citest::Rgba painted = citest::samplePixel(f.mask.outputImageWithScale(1), 10, 20);
    EXPECT_NEAR(painted.r, 1, 0.002);
    EXPECT_NEAR(painted.a, 1, 0.002);
    EXPECT_EQ(citest::samplePixel(f.mask.outputImageWithScale(1), 80, 20).a, 0);
    EXPECT_NEAR(citest::samplePixel(f.mask.outputImageWithScale(0.5), 10, 10).r, 0, 0.002);  // the white copy, inverted

    const foundation::Menu menu = f.mask.actionMenuForMask();
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].title, QStringLiteral("Invert Mask"));
    EXPECT_EQ(menu.items[1].title, QStringLiteral("Disable Mask"));
}

TEST(IFMaskPaint, ARestoredPaintMaskAddsNothingToItsStack)
{
    IFMaskStack original;
    original.setContentSize(Size(101, 50));
    auto paint = std::make_unique<IFMaskPaint>();
    paint->setOpacity(0.5);
    original.addMask(std::move(paint));
    const QVariantMap saved = original.maskAttributes();
    const QVariantMap savedPaint = saved.value(IFMaskStack::kLayerMaskStack).toList().value(0).toMap();
    EXPECT_EQ(savedPaint.value(IFMask::kLayerMaskClassKey).toString(), QStringLiteral("IFMaskPaint"));
    // The qualified call runs the base class's version even on a paint mask, so equal sizes mean
    // that the paint mask adds no key of its own, and so no pixels.
    EXPECT_EQ(savedPaint.size(), original.maskArray()[0]->IFMask::maskAttributes().size()) << "the base keys only";

    IFMaskStack restored;
    canvoratest::RecordingMaskDelegate layer;
    restored.setDelegate(&layer);
    restored.setContentSize(Size(101, 50));
    restored.setMaskAttributes(saved);
    ASSERT_EQ(restored.maskCount(), 1);
    EXPECT_EQ(restored.maskArray()[0]->opacity(), 0.5);
    // The restored mask has no tool and therefore a null output, which the stack must pass over
    // without disturbing its base.
    const citest::Rgba p = citest::samplePixel(restored.outputImage(), 10, 20);
    EXPECT_EQ(p.r, 1);  // the white base of painting out, untouched
    EXPECT_EQ(p.a, 1);
}
