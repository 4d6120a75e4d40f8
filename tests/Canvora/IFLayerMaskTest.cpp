// The masked layer: its bitmap kept per scale, the picture cut by the masks, direct drawing with
// opacity, offset and rotation, the overlays, the mask thumbnail and the dictionary.
#include <gtest/gtest.h>

#include "CanvoraBitmapContexts.h"
#include "CanvoraTestSupport.h"
#include "IFLayerClassRegistry.h"
#include "IFLayerMask.h"
#include "IFLayerMaskRenderState.h"
#include "LogCapture.h"
#include "gfx/Context.h"

#include <cmath>

using canvoratest::HalfMask;
using canvoratest::pixelAt;
using canvoratest::RecordingLayerDelegate;
using canvoratest::renderPixels;
using canvoratest::SolidLayer;
using foundation::Point;
using foundation::Rect;

namespace {

// The layer size is set to the frame's size, so the two agree whatever frame a test passes, while
// the content size stays 200 by 100.
std::unique_ptr<SolidLayer> solidLayer(const Rect& frame = {0, 0, 100, 50})
{
    auto layer = std::make_unique<SolidLayer>(foundation::Size(200, 100));
    layer->setFrame(frame);
    layer->setLayerSize(frame.size);
    return layer;
}

HalfMask* addHalfMask(IFLayerMask& layer)
{
    // The address is taken before the move, because the unique_ptr is empty afterwards. The layer
    // owns the mask from then on, so the returned pointer is good for as long as the layer keeps
    // the mask.
    auto mask = std::make_unique<HalfMask>();
    HalfMask* added = mask.get();
    layer.addMask(std::move(mask));
    return added;
}

// The colour of a bitmap pixel, x from the left and y from the top.
QColor bitmapPixel(const gfx::Image& bitmap, int x, int y)
{
    return bitmap.qimage().pixelColor(x, y);
}

}  // namespace

TEST(IFLayerMask, BitmapIsRenderedOncePerScaleUntilThePictureChanges)
{
    // In "hoh" the opacity change leaves the bitmap usable, since opacity is not part of what is
    // kept, hence one render. In "h1h" the second 0.5 renders again, because the bitmap at 1.0 has
    // replaced the first one, hence three.
    const struct {
        const char* steps;   // digits: render at 0.5 ('h') or 1 ('1'); o opacity, p picture, m mask, r renderer
        int renders;
    } cases[] = {
        {"h1", 2}, {"11", 1}, {"hoh", 1}, {"1p1", 2}, {"1m1", 2}, {"1r1", 2}, {"h1h", 3},
    };
    for (const auto& c : cases) {
        // A new layer for each case, so that neither the picture count nor a kept bitmap carries
        // over from the case before.
        std::unique_ptr<SolidLayer> layer = solidLayer();
        HalfMask* mask = addHalfMask(*layer);
        gfx::Image previous;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'h': previous = layer->CGImageCopyWithScale(0.5f); break;
            case '1': previous = layer->CGImageCopyWithScale(1.0f); break;
            case 'o': layer->setOpacity(0.3); break;
            case 'p': layer->setColor(ci::Color(0, 1, 0, 1)); break;
            case 'm': mask->setOpacity(0.5); break;
            case 'r': layer->setUseSoftwareRenderer(true); break;
            }
        }
        EXPECT_EQ(layer->pictures, c.renders) << c.steps;
        // A right count with an empty image would mean that nothing usable was kept, so the last
        // result is checked too.
        EXPECT_FALSE(previous.isNull()) << c.steps;
    }
}

TEST(IFLayerMask, BitmapCoversTheFrameAtTheScale)
{
    for (bool software : {false, true}) {
        // 101 × 0.5 is 50.5, a width that tells the two paths apart: the graphics path cuts it to
        // 50, the software path rounds it out to 51. The height, 50 × 0.5, is a whole 25 in both.
        std::unique_ptr<SolidLayer> layer = solidLayer({0, 0, 101, 50});
        layer->setUseSoftwareRenderer(software);
        const gfx::Image bitmap = layer->CGImageCopyWithScale(0.5f);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.width(), software ? 51 : 50);   // the picture's extent, or floor(frame × scale)
        EXPECT_EQ(bitmap.height(), 25);
        EXPECT_EQ(bitmap.bitsPerComponent(), software ? 16 : 8);
        // The kept scale is the one asked for, not the ratio of the rounded widths, which would be
        // 50 / 101.
        EXPECT_EQ(layer->cacheImageScale(), 0.5);
        EXPECT_EQ(bitmapPixel(bitmap, 5, 5), QColor(255, 0, 0));
    }
    // A frame with no whole pixel at the scale gives no bitmap, without infinities.
    std::unique_ptr<SolidLayer> thin = solidLayer({0, 0, 1, 50});
    // floor(1 × 0.5) is 0, so the width alone rules the bitmap out, although the height would
    // still be 25.
    EXPECT_TRUE(thin->CGImageCopyWithScale(0.5f).isNull());
}

TEST(IFLayerMask, AnEightBitBitmapIsTheSameWhetherThePictureFillsItOrOverhangs)
{
    // At 0.5 a 100-wide frame's picture is exactly the 50-wide bitmap (rendered as the bitmap
    // itself), a 101-wide frame's is one column wider (drawn into a cleared bitmap).
    gfx::Image bitmaps[2];
    const double widths[2] = {100, 101};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<SolidLayer> layer = solidLayer({0, 0, widths[i], 50});
        // Unequal channels at half alpha let a swapped channel or a premultiplication step done
        // twice show up, which opaque red would hide.
        layer->setColor(ci::Color(0.2, 0.6, 1.0, 0.5));
        bitmaps[i] = layer->CGImageCopyWithScale(0.5f);
        ASSERT_FALSE(bitmaps[i].isNull());
    }
    const QImage& exact = bitmaps[0].qimage();
    const QImage& overhang = bitmaps[1].qimage();
    EXPECT_EQ(exact.size(), overhang.size());
    EXPECT_EQ(exact.format(), overhang.format());
    EXPECT_EQ(bitmaps[0].bitsPerComponent(), 8);
    EXPECT_EQ(bitmaps[0].colorSpace().name(), bitmaps[1].colorSpace().name());
    // The first and the last pixel of the 50 by 25 bitmap and one inside it. Column 49 lies right
    // beside the extra column that is cut off in the second case.
    for (const QPoint at : {QPoint(0, 0), QPoint(49, 24), QPoint(20, 10)})
        EXPECT_EQ(exact.pixel(at), overhang.pixel(at)) << at.x() << "," << at.y();
    // 0.5 × 255 is 127.5, which rounds to 128. Without this check, two bitmaps that are wrong in
    // the same way would pass the comparison above.
    EXPECT_EQ(qAlpha(exact.pixel(5, 5)), 128);
}

TEST(IFLayerMask, MasksCutThePictureUnlessTheStackIsOffOrEmpty)
{
    // The picture is cut when there is a mask and the stack is enabled. The first row has an
    // enabled stack with nothing in it, which must leave the picture whole and not blank it.
    const struct {
        bool addMask;
        bool stackEnabled;
        int leftAlpha;
    } cases[] = {{false, true, 255}, {true, false, 255}, {true, true, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<SolidLayer> layer = solidLayer();
        if (c.addMask)
            addHalfMask(*layer);
        layer->maskStack().setEnabled(c.stackEnabled);
        const gfx::Image bitmap = layer->CGImageCopyWithScale(1.0f);
        ASSERT_FALSE(bitmap.isNull());
        // x = 10 lies in the left half of the 100-wide frame, which the half mask removes; x = 90
        // lies in the half it keeps.
        EXPECT_EQ(bitmapPixel(bitmap, 10, 10).alpha(), c.leftAlpha) << c.addMask << c.stackEnabled;
        EXPECT_EQ(bitmapPixel(bitmap, 90, 10), QColor(255, 0, 0)) << "the right half is never masked";
    }
}

TEST(IFLayerMask, AStateTakenBeforeAnEditRendersItsOwnPictureAndIsNotKept)
{
    std::unique_ptr<SolidLayer> layer = solidLayer();
    const std::shared_ptr<const IFLayerRenderState> before = layer->renderStateWithScale(1.0f);
    layer->setColor(ci::Color(0, 0, 1, 1));
    const std::shared_ptr<const IFLayerRenderState> after = layer->renderStateWithScale(1.0f);
    // The newer state is rendered first and the older one last. If the layer kept whichever bitmap
    // was finished last, it would hand out red at the next colour check instead of blue.
    EXPECT_EQ(bitmapPixel(after->CGImageCopy(), 5, 5), QColor(0, 0, 255));
    EXPECT_EQ(bitmapPixel(before->CGImageCopy(), 5, 5), QColor(255, 0, 0));
    // Read after both states have rendered, so an unchanged count further down means that the
    // layer made no new picture.
    const int pictures = layer->pictures;
    EXPECT_EQ(bitmapPixel(layer->CGImageCopyWithScale(1.0f), 5, 5), QColor(0, 0, 255));
    EXPECT_EQ(layer->pictures, pictures) << "the newer state's bitmap was kept for the layer";
}

TEST(IFLayerMask, ReadingWithoutMasksRemovesThemWithOneChange)
{
    std::unique_ptr<SolidLayer> layer = solidLayer();
    addHalfMask(*layer);
    RecordingLayerDelegate owner;
    layer->setDelegate(&owner);
    // Drops whatever attaching the delegate reported, so that the list holds just the calls made
    // by setLayerAttributes.
    owner.calls.clear();
    // The dictionary has an opacity and a blend mode but no mask stack, so the mask goes. The
    // three changes together must reach the delegate as one call.
    layer->setLayerAttributes({{IFLayer::kLayerOpacity, 0.5f}, {IFLayer::kLayerBlendMode, 3}});
    EXPECT_EQ(layer->maskStack().maskCount(), 0);
    EXPECT_EQ(owner.calls, QStringList({"layerDidChange"}));
}

TEST(IFLayerMask, DictionaryCarriesTheMaskStack)
{
    std::unique_ptr<SolidLayer> layer = solidLayer({10, 20, 100, 50});
    // Paint-in belongs to the stack and inversion to the mask inside it, so finding both again
    // below shows that the nested dictionaries are read as well.
    layer->maskStack().setPaintIn(true);
    layer->maskStack().addMask(std::make_unique<IFMask>());
    layer->maskStack().maskArray()[0]->setInvertMask(true);
    const QVariantMap saved = layer->layerAttributes();
    const QVariantMap stack = saved.value(IFLayerMask::kLayerMaskStack).toMap();
    EXPECT_EQ(stack.value(IFMask::kLayerMaskClassKey).toString(), QStringLiteral("IFMaskStack"));
    EXPECT_EQ(stack.value(IFMaskStack::kLayerMaskStack).toList().size(), 1);

    // The class key is overwritten in a copy of the dictionary, so that the registry builds an
    // IFLayerMask whatever the test layer wrote there. The size passed, 200 by 100, differs from
    // the frame's, which matters for the content size check at the end.
    std::unique_ptr<IFLayer> restored = IFLayerClassRegistry::layerWithAttributes(
        [&] {
            QVariantMap d = saved;
            d.insert(IFLayer::kLayerClassKey, QStringLiteral("IFLayerMask"));
            return d;
        }(),
        {200, 100});
    ASSERT_TRUE(restored);
    auto* masked = qobject_cast<IFLayerMask*>(restored.get());
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->maskStack().paintIn());
    // An ASSERT, because the next line reads element 0 of the mask array.
    ASSERT_EQ(masked->maskStack().maskCount(), 1);
    EXPECT_TRUE(masked->maskStack().maskArray()[0]->invertMask());
    EXPECT_EQ(masked->maskStack().contentSize(), foundation::Size(100, 50)) << "the masks cover the frame";
}

TEST(IFLayerMask, MasksAskTheLayerForItsGeometryAndReportUp)
{
    std::unique_ptr<SolidLayer> layer = solidLayer({40, 30, 100, 50});
    layer->setLayerOriginOffset({10, 10});
    HalfMask* mask = addHalfMask(*layer);
    // The translation is the frame's origin less the origin offset: 40 − 10 = 30 and 30 − 10 = 20.
    // The two frames below are reported without the offset taken off.
    EXPECT_EQ(mask->layerTranslation(), Point(30, 20));
    EXPECT_EQ(mask->layerFrame(), Rect(40, 30, 100, 50));
    EXPECT_EQ(mask->layerVisibleFrame(), Rect(40, 30, 100, 50));

    RecordingLayerDelegate owner;
    layer->setDelegate(&owner);
    owner.calls.clear();
    // The change is made on the mask, yet it has to arrive at the layer's delegate, and just once.
    mask->setPaintIn(true);
    EXPECT_EQ(owner.calls, QStringList({"layerDidChange"}));
}

TEST(IFLayerMask, DirectDrawingPlacesThePictureWithOpacityAndOffset)
{
    // The frame's origin less the offset is (20, 10), so the picture covers x 20 to 39 and y 10 to
    // 19, which are rows 80 to 89 from the top. Of the probes below, (25, 85) is inside, (15, 85)
    // is to its left and (25, 75) is above it.
    std::unique_ptr<SolidLayer> layer = solidLayer({30, 20, 20, 10});
    layer->setLayerOriginOffset({10, 10});
    layer->setOpacity(0.5);
    std::unique_ptr<gfx::Context> target = CGContextCreateBitmapContextWithSize(gfx::ColorSpace::deviceRGB(), 100, 100, 8);
    ASSERT_TRUE(target);
    const int depth = target->gStateDepth();
    layer->drawLayerInContext(*target);
    const QImage& pixels = target->bitmap();
    // Drawn at (20, 10) in y-up pixels: rows counted from the top are 100 − y.
    EXPECT_NEAR(pixels.pixelColor(25, 85).alpha(), 128, 1);
    EXPECT_EQ(pixels.pixelColor(15, 85).alpha(), 0);
    EXPECT_EQ(pixels.pixelColor(25, 75).alpha(), 0);
    // Drawing has to restore each graphics state it saves, or the opacity and offset would leak
    // into whatever the caller draws next.
    EXPECT_EQ(target->gStateDepth(), depth);

    // A scale that is not a number draws nothing rather than somewhere undefined.
    std::unique_ptr<gfx::Context> untouched = CGContextCreateBitmapContextWithSize(gfx::ColorSpace::deviceRGB(), 100, 100, 8);
    // The same layer has just painted (25, 85) in the other context, so an empty pixel there is
    // due to the scale and not to the layer.
    layer->drawLayerInContext(*untouched, std::nan(""));
    EXPECT_EQ(untouched->bitmap().pixelColor(25, 85).alpha(), 0);
}

TEST(IFLayerMask, EmptyFrameDrawsNothing)
{
    testsupport::LogCapture log;
    // A width of zero makes the frame empty even though its height is 50. The picture count of 0
    // shows that drawing stops before a picture is made.
    std::unique_ptr<SolidLayer> layer = solidLayer({0, 0, 0, 50});
    std::unique_ptr<gfx::Context> target = CGContextCreateBitmapContextWithSize(gfx::ColorSpace::deviceRGB(), 10, 10, 8);
    layer->drawLayerInContext(*target, 0.5);
    EXPECT_EQ(log.captured(), QStringList({"IFLayerMask.drawLayerInContext: layerFrame is empty."}));
    EXPECT_EQ(layer->pictures, 0);
}

TEST(IFLayerMask, RotationTurnsAboutTheScaledRoundedCentre)
{
    std::unique_ptr<SolidLayer> layer = solidLayer({10, 10, 100, 50});
    // The frame's centre is (60, 35). Halved, that is (30, 17.5), and the 17.5 is rounded to 18.
    EXPECT_EQ(layer->drawingRotationCentre(0.5), Point(30, 18));
    EXPECT_EQ(layer->drawingRotationCentre(1.0), Point(60, 35));
}

TEST(IFLayerMask, OverlaysColourWhatTheMaskRemoves)
{
    // The alpha of 166 is 0.65 × 255 = 165.75, rounded. Modes 1 and 3 give red at that alpha, mode
    // 4 black.
    const struct {
        int mode;
        QColor removed;   // red and alpha where the mask is black
    } cases[] = {
        {4, QColor(0, 0, 0, 166)},
        {3, QColor(255, 0, 0, 166)},
        {1, QColor(255, 0, 0, 166)},
        {2, QColor(0, 0, 0, 255)},   // the grey mask itself
    };
    for (const auto& c : cases) {
        std::unique_ptr<SolidLayer> layer = solidLayer();
        addHalfMask(*layer);
        // A bitmap is rendered at scale 1 before the overlay is asked for, which matches the 100
        // by 50 rectangle read below.
        layer->CGImageCopyWithScale(1.0f);
        layer->setOverlayMode(c.mode);
        const QImage overlay = renderPixels(layer->filterWithMaskOverlay()->outputImage(), Rect(0, 0, 100, 50));
        ASSERT_FALSE(overlay.isNull());
        const QColor removed = overlay.pixelColor(10, 10);
        EXPECT_NEAR(removed.red(), c.removed.red(), 1) << c.mode;
        EXPECT_NEAR(removed.alpha(), c.removed.alpha(), 1) << c.mode;
        // Where the mask keeps the picture the overlay must be clear, except in mode 2, whose mask
        // image is opaque throughout.
        const QColor kept = overlay.pixelColor(90, 10);
        EXPECT_EQ(kept.alpha(), c.mode == 2 ? 255 : 0) << c.mode;
    }
}

TEST(IFLayerMask, MaskThumbnailIs128WideAndFramed)
{
    std::unique_ptr<SolidLayer> layer = solidLayer({0, 0, 200, 100});
    // The mask content is given the frame's size, 200 by 100. At a width of 128 that 2 to 1 shape
    // gives a height of 64.
    layer->maskStack().setContentSize({200, 100});
    addHalfMask(*layer);
    const QImage thumbnail = layer->thumbnailMask();
    ASSERT_EQ(thumbnail.size(), QSize(128, 64));
    EXPECT_EQ(thumbnail.pixelColor(0, 30), QColor(Qt::black)) << "framed";
    // The half mask changes from black to white at the middle, x = 64, so x = 100 is in the kept
    // half and x = 20 in the removed one.
    EXPECT_EQ(thumbnail.pixelColor(100, 30), QColor(Qt::white));
    EXPECT_EQ(thumbnail.pixelColor(20, 30), QColor(Qt::black));

    // With a content width of zero there is no proportion to scale by, and the result is a null
    // image.
    IFLayerMask empty({0, 100});
    EXPECT_TRUE(empty.thumbnailMask().isNull());
}

TEST(IFLayerMask, BaseHasNoPictureAndSaysSo)
{
    testsupport::LogCapture log;
    IFLayerMask layer({100, 100});
    EXPECT_EQ(layer.finalFilter(), nullptr);
    // Compared before the bitmap calls below, because the list must hold exactly the one line from
    // finalFilter.
    EXPECT_EQ(log.captured(), QStringList({"IFLayerMask.finalFilter is nil."}));
    const gfx::Image bitmap = layer.CGImageCopyWithScale(1.0f);
    ASSERT_FALSE(bitmap.isNull()) << "the graphics path returns the cleared bitmap";
    EXPECT_EQ(bitmapPixel(bitmap, 5, 5).alpha(), 0);
    // The same layer is switched over, so the two results differ through the renderer alone.
    layer.setUseSoftwareRenderer(true);
    EXPECT_TRUE(layer.CGImageCopyWithScale(1.0f).isNull()) << "the software path returns none";
}
