/*
 * Checks which filters the adjustment chain links together for given settings, and what comes out
 * of them. Most tests fill a Settings, pass it to wire and look at the filter it returns, which is
 * the last one in use, so its name tells which step ran last. The last two tests go through
 * IFLayerImage, whose properties reach its own chain. Settings are changed step by step within a
 * test, so an expectation rests on the assignments before it as well as on the nearest one.
 */
#include "IFImageAdjustmentChain.h"
#include "IFLayerImage.h"

#include "ci/Context.h"

#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;

namespace {

ci::Image solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return ci::Image(image);
}

// The least a chain needs: a source, and a frame of the same size so that the picture fits at
// scale 1. Tests then switch on just the steps they look at.
IFImageAdjustmentChain::Settings settingsFor(const ci::Image& source)
{
    IFImageAdjustmentChain::Settings s;
    s.source = source;
    s.frameSize = source.extent().size;
    return s;
}

// A null filter gives the null rectangle, so a chain that returned nothing fails the comparison
// instead of crashing the test.
Rect extentOf(const ci::Filter* filter)
{
    return filter ? filter->outputImage().extent() : Rect::null();
}

// A stand-in for the plug-in's soft-edge filter: it hands its input on unchanged.
class PassThroughFilter : public ci::Filter {
public:
    ci::Image outputImage() const override { return imageValue(QStringLiteral("inputImage")); }
};

}  // namespace

TEST(IFImageAdjustmentChain, StepsRunOnlyWhenTheirSettingsAskForThem)
{
    IFImageAdjustmentChain chain;
    IFImageAdjustmentChain::Settings s = settingsFor(solid(40, 20, Qt::gray));
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CIAffineTransform"));  // fit 1 at scale 1: no resampling
    s.colorControls = true;  // EV 0: no exposure step even with the controls on
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CIColorControls"));
    s.colorControls = false;
    s.exposureEV = 1.0f;
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CIExposureAdjust"));
    // The exposure is still set, so the name also shows the order: inversion comes after exposure.
    s.invert = true;
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CIColorInvert"));
    s.blur = true;
    // The switch alone is not enough: with the type set to none no blur is added and the inversion
    // remains last.
    s.blurType = IFImageAdjustmentChain::kBlurNone;
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CIColorInvert"));
    s.blurType = IFImageAdjustmentChain::kBlurZoom;
    // The blur is followed by a crop back to the frame, 40 by 20, so the last filter no longer
    // tells the kind of blur. That is read from blurFilterName instead.
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CICrop"));
    EXPECT_EQ(chain.blurFilterName(), QStringLiteral("CIZoomBlur"));
    EXPECT_EQ(extentOf(chain.wire(s)), Rect(0, 0, 40, 20));
    // Settings without a source give no filter at all.
    IFImageAdjustmentChain::Settings none;
    EXPECT_EQ(chain.wire(none), nullptr);
}

TEST(IFImageAdjustmentChain, TheSoftEdgeIsFoundByNameOrSkipped)
{
    IFImageAdjustmentChain::Settings s = settingsFor(solid(40, 20, Qt::gray));
    s.softEdge = true;
    s.softEdgeRadius = 5;
    // Filter names are registered for the whole process, so the name may be known already, as when
    // the test is repeated. The case without the filter can only be checked while it is unknown,
    // and so comes before the registration.
    if (!ci::Filter::filterWithName(QString::fromLatin1(IFImageAdjustmentChain::kSoftEdgeFilterName))) {
        IFImageAdjustmentChain without;
        EXPECT_EQ(without.wire(s)->name(), QStringLiteral("CIAffineTransform"));
        ci::Filter::registerFilterName(QString::fromLatin1(IFImageAdjustmentChain::kSoftEdgeFilterName),
                                       QStringLiteral("PassThroughFilter"),
                                       [] { return std::make_unique<PassThroughFilter>(); });
    }
    IFImageAdjustmentChain chain;
    EXPECT_EQ(chain.wire(s)->name(), QString::fromLatin1(IFImageAdjustmentChain::kSoftEdgeFilterName));
    // A radius of 0 skips the step even though softEdge is still on.
    s.softEdgeRadius = 0;
    EXPECT_EQ(chain.wire(s)->name(), QStringLiteral("CIAffineTransform"));
}

TEST(IFImageAdjustmentChain, AQuarterTurnIsCroppedAfterScalingOrScaledInTheTurn)
{
    IFImageAdjustmentChain chain;
    IFImageAdjustmentChain::Settings s = settingsFor(solid(400, 200, Qt::gray));
    // The 400 by 200 picture becomes 200 by 400 by the turn, and 100 by 200 at scale 0.5. The full
    // road ends in a crop to exactly that rectangle.
    s.rotation = 90;
    s.fitScale = 0.5f;
    const ci::Filter* full = chain.wire(s);
    EXPECT_EQ(full->name(), QStringLiteral("CICrop"));
    EXPECT_EQ(full->vectorValue(QStringLiteral("inputRectangle")).rect(), Rect(0, 0, 100, 200));
    EXPECT_EQ(extentOf(full), Rect(0, 0, 100, 200));
    // The fast road has no crop at the end: the scale goes into the matrix of the turn, so one
    // transform does both. Its extent is compared with a tolerance of 2 for that reason.
    s.fastPreview = true;
    const ci::Filter* fast = chain.wire(s);
    EXPECT_EQ(fast->name(), QStringLiteral("CIAffineTransform"));
    // Scaled by (0.5, 0.5) after the turn: the turn's matrix, halved.
    const foundation::AffineTransform t = fast->transformValue(QStringLiteral("inputTransform"));
    EXPECT_NEAR(t.a, 0, 1e-9);
    EXPECT_NEAR(t.b, 0.5, 1e-9);
    EXPECT_NEAR(t.c, -0.5, 1e-9);
    EXPECT_NEAR(t.d, 0, 1e-9);
    EXPECT_NEAR(extentOf(fast).size.width, 100, 2);
    EXPECT_NEAR(extentOf(fast).size.height, 200, 2);

    // A stretch widens the turned picture alike on both roads.
    s.aspectRatio = 1.5f;
    // The stretch acts on the width after the turn: 100 * 1.5 = 150, with the height still 200.
    // Applied before the turn it would give 100 by 300.
    const Rect fastStretch = extentOf(chain.wire(s));
    s.fastPreview = false;
    EXPECT_EQ(extentOf(chain.wire(s)), Rect(0, 0, 150, 200));
    EXPECT_NEAR(fastStretch.size.width, 150, 2);
    EXPECT_NEAR(fastStretch.size.height, 200, 2);
}

TEST(IFImageAdjustmentChain, TurnsAreCounterClockwiseAndFlipsComeFirst)
{
    // A picture whose left half is red, right half blue, turned by 90 degrees: the red half
    // ends up at the bottom (y up).
    QImage picture(4, 2, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            picture.setPixelColor(x, y, Qt::red);
    IFImageAdjustmentChain chain;
    IFImageAdjustmentChain::Settings s = settingsFor(ci::Image(picture));
    s.rotation = 90;
    // The turned 4 by 2 picture is 2 wide and 4 high. Image rows count from the top, so row 3 is
    // the bottom one.
    const QImage turned = ci::Context().render(chain.wire(s)->outputImage(), Rect(0, 0, 2, 4));
    ASSERT_FALSE(turned.isNull());
    EXPECT_EQ(turned.pixelColor(0, 3), QColor(Qt::red));   // bottom row
    EXPECT_EQ(turned.pixelColor(0, 0), QColor(Qt::blue));  // top row
    // The flip first swaps the halves, so blue is on the left and the turn takes it to the bottom.
    // A flip after the turn would only mirror each row and leave red there.
    s.flipH = true;
    const QImage flipped = ci::Context().render(chain.wire(s)->outputImage(), Rect(0, 0, 2, 4));
    EXPECT_EQ(flipped.pixelColor(0, 3), QColor(Qt::blue));
}

TEST(IFImageAdjustmentChain, TheBlurKindFollowsTheLayersBlurType)
{
    IFLayerImage layer(Size(0, 0));
    QImage picture(20, 10, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    layer.setCGImage(gfx::Image(picture, gfx::ColorSpace::sRGB()));
    layer.setImageBlurEnabled(true);
    // The blur name is read from the layer's chain, so finalFilter is called after each change to
    // have it wired with the new value. No type has been set yet, which makes zoom the layer's
    // default.
    layer.finalFilter();
    EXPECT_EQ(layer.adjustmentChain().blurFilterName(), QStringLiteral("CIZoomBlur"));
    layer.setImageBlurType(IFImageAdjustmentChain::kBlurDisc);
    layer.finalFilter();
    EXPECT_EQ(layer.adjustmentChain().blurFilterName(), QStringLiteral("CIDiscBlur"));
    // A type given as the bare number 7 ends in the Gaussian blur.
    layer.setImageBlurType(7);
    layer.finalFilter();
    EXPECT_EQ(layer.adjustmentChain().blurFilterName(), QStringLiteral("CIGaussianBlur"));
    // Going back to zoom shows that the kind is chosen anew and does not stick to an earlier one.
    layer.setImageBlurType(IFImageAdjustmentChain::kBlurZoom);
    layer.finalFilter();
    EXPECT_EQ(layer.adjustmentChain().blurFilterName(), QStringLiteral("CIZoomBlur"));
}

TEST(IFImageAdjustmentChain, ALayerRendersItsAdjustedPicture)
{
    IFLayerImage layer(Size(0, 0));
    QImage picture(20, 10, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(200, 200, 200));
    layer.setCGImage(gfx::Image(picture, gfx::ColorSpace::sRGB()));
    layer.setInvertColor(true);
    // The inversion is the only adjustment switched on, and at scale 1 the bitmap keeps the 20 by
    // 10 pixels of the picture. Inverting the encoded value directly would give 255 - 200 = 55,
    // far from the value expected below.
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.width(), 20);
    const QColor inverted = bitmap.qimage().pixelColor(10, 5);
    // Filters work on linear light: sRGB 200 is 0.578 linear, inverted 0.422, which is sRGB 174.
    EXPECT_NEAR(inverted.red(), 174, 3);
    const gfx::Image half = layer.CGImageCopyWithScale(0.5f);
    EXPECT_EQ(half.width(), 10);
    EXPECT_EQ(half.height(), 5);
}
