/*
 * Checks a layer whose picture is its own mask stack drawn in grey, white where the content shows
 * and black where it is hidden. Most tests add a mask that covers the left half, then sample a
 * pixel on either side of the middle in the bitmap or the thumbnail. The others cover what the
 * layer keeps fixed, such as its grey colour space and its origin, and its return from a
 * dictionary.
 */
#include "IFLayerClippingMask.h"

#include "CanvoraTestSupport.h"
#include "IFLayerClassRegistry.h"
#include "LogCapture.h"
#include "StackTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using foundation::Rect;
using foundation::Size;

namespace {

// Sets paint-in on both the stack and the mask, so all is hidden but what the mask reveals. The
// layer takes ownership; the returned pointer is only for changing the mask later and is valid
// while the layer keeps it.
canvoratest::HalfMask* addPaintedInHalf(IFLayerClippingMask& layer)
{
    layer.maskStack().setPaintIn(true);
    auto mask = std::make_unique<canvoratest::HalfMask>();
    mask->setPaintIn(true);
    canvoratest::HalfMask* added = mask.get();
    layer.addMask(std::move(mask));
    return added;
}

}  // namespace

TEST(IFLayerClippingMask, TheBitmapIsTheGreyMaskAtEitherDepth)
{
    for (bool software : {false, true}) {
        IFLayerClippingMask layer({100, 40});
        addPaintedInHalf(layer);
        layer.setUseSoftwareRenderer(software);
        const gfx::Image bitmap = layer.CGImageCopyWithScale(0.5f);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_TRUE(bitmap.isGray());
        EXPECT_FALSE(bitmap.hasAlpha());
        // The software renderer gives 16 bits per component, the other one 8. The pixels are read
        // the same way for both.
        EXPECT_EQ(bitmap.bitsPerComponent(), software ? 16 : 8);
        EXPECT_EQ(QSize(bitmap.width(), bitmap.height()), QSize(50, 20));
        // At scale 0.5 the bitmap is 50 wide, so x 10 stands for 20 in the layer, in the white
        // half, and x 40 for 80, in the black one.
        EXPECT_EQ(stacktest::pixelAt(bitmap, 10, 10).red(), 255) << software;
        EXPECT_EQ(stacktest::pixelAt(bitmap, 40, 10).red(), 0) << software;
    }
}

TEST(IFLayerClippingMask, WithoutMasksInPaintInEverythingAboveIsHidden)
{
    IFLayerClippingMask layer({20, 20});
    layer.maskStack().setPaintIn(true);
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(stacktest::pixelAt(bitmap, 10, 10).red(), 0);
}

TEST(IFLayerClippingMask, StaysGreyAndCoversTheContent)
{
    IFLayerClippingMask layer({100, 50});
    EXPECT_EQ(layer.label(), QStringLiteral("Clipping Mask"));
    EXPECT_EQ(layer.colorSpace().model(), gfx::ColorSpace::Model::Gray);
    testsupport::LogCapture captured;
    // The call is refused with one log line and the space stays grey. The capture has to exist
    // before it.
    layer.setColorSpace(gfx::ColorSpace::sRGB());
    EXPECT_EQ(layer.colorSpace().model(), gfx::ColorSpace::Model::Gray);
    EXPECT_EQ(captured.captured(),
              QStringList({QStringLiteral("IFLayerClippingMask.setColorSpace: ignore, clipping masks are grayscale")}));
    // The layer and its mask stack both take the new content size, while the offset set below
    // leaves the origin at 0, 0.
    layer.setContentSize({300, 200});
    EXPECT_EQ(layer.layerFrame(), Rect(0, 0, 300, 200));
    EXPECT_EQ(layer.maskStack().contentSize(), Size(300, 200));
    layer.setLayerOriginOffset({40, 40});
    EXPECT_EQ(layer.layerTranslatedOrigin(), foundation::Point(0, 0));

    // Its dictionary is the masked layer's, and it comes back by class name.
    const QVariantMap written = layer.layerAttributes();
    EXPECT_EQ(written.value(QString::fromLatin1(IFLayer::kLayerClassKey)), QVariant(QStringLiteral("IFLayerClippingMask")));
    std::unique_ptr<IFLayer> restored = IFLayerClassRegistry::layerWithAttributes(written, {300, 200});
    EXPECT_NE(qobject_cast<IFLayerClippingMask*>(restored.get()), nullptr);
}

TEST(IFLayerClippingMask, AMaskChangeRenewsBothThumbnails)
{
    IFLayerClippingMask layer({256, 128});
    canvoratest::HalfMask* mask = addPaintedInHalf(layer);
    // Made before the mask changes, so that there is an earlier thumbnail to go stale. 256 by 128
    // is halved to 128 by 64.
    QImage thumbnail = layer.thumbnailImage();
    ASSERT_EQ(thumbnail.size(), QSize(128, 64));
    // The left half shows the white mask, the right black; the black frame goes round.
    EXPECT_EQ(thumbnail.pixelColor(30, 30).red(), 255);
    EXPECT_EQ(thumbnail.pixelColor(100, 30).red(), 0);
    EXPECT_EQ(thumbnail.pixelColor(0, 30).rgb(), QColor(Qt::black).rgb());

    // The spy starts after the mask was added, so it counts just the opacity change.
    QSignalSpy thumbnails(&layer, &IFLayerClippingMask::thumbnailImageChanged);
    mask->setOpacity(0.5);
    EXPECT_GE(thumbnails.count(), 1);
    EXPECT_TRUE(layer.isThumbnailDirty());
    thumbnail = layer.thumbnailImage();
    // Half of white over the hidden black is about 128. The scaled thumbnail must show it too, not
    // the old white.
    EXPECT_NEAR(thumbnail.pixelColor(30, 30).red(), 128, 2);
    EXPECT_NEAR(layer.thumbnailScaledImage().pixelColor(30, 30).red(), 128, 2);
}
