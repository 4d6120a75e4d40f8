// The mask stack: its composite (base grey, enabled masks laid over it in order, kept per scale),
// restoring from the stack dictionary, inverting, content size and the live-update grey.
#include <gtest/gtest.h>

#include "CanvoraTestSupport.h"
#include "IFMaskClassRegistry.h"
#include "IFMaskStack.h"
#include "LogCapture.h"

#include <cmath>

using canvoratest::HalfMask;
using canvoratest::pixelAt;
using canvoratest::RecordingMaskDelegate;
using canvoratest::renderPixels;
using foundation::Point;
using foundation::Rect;

namespace {

// The layer is declared first so that it outlives the stack, which keeps a pointer to it as its
// delegate.
struct StackFixture {
    RecordingMaskDelegate layer;
    IFMaskStack stack;
    explicit StackFixture(foundation::Size content = {40, 20})
    {
        stack.setDelegate(&layer);
        stack.setContentSize(content);
    }
    // The stack takes ownership and the returned pointer only borrows the mask. It must not be
    // used after setMaskAttributes, which replaces the stack's masks.
    HalfMask* addHalfMask()
    {
        auto mask = std::make_unique<HalfMask>();
        // Taken before the move, which leaves the unique_ptr null.
        HalfMask* added = mask.get();
        stack.addMask(std::move(mask));
        return added;
    }
    // The grey of the composite's left and right halves at scale 1.
    std::pair<int, int> halves()
    {
        // Samples lie two pixels in from either side, away from the edge in the middle. Red stands
        // for the grey because base and masks are colourless.
        const QImage pixels = renderPixels(stack.outputImage(), stack.maskBounds());
        return {pixelAt(pixels, 2, 2).red(), pixelAt(pixels, pixels.width() - 2, 2).red()};
    }
};

}  // namespace

TEST(IFMaskStack, EmptyStackIsTheBaseGreyOfItsPaintMode)
{
    // The base is white when painting out and black when painting in, so that the masks have
    // something to change. While the first mask is being placed, 0.35 × 255 = 89.25 gives a grey
    // of 89.
    const struct {
        bool paintIn;
        bool prepared;
        bool dragged;
        int grey;
    } cases[] = {
        {false, false, false, 255},  // paint out: white
        {true, false, false, 0},     // paint in: black
        {true, true, false, 89},     // paint in while the first mask is placed: 0.35 grey
        {true, true, true, 0},       // ... until a mask of the stack starts a drag
        {false, true, false, 255},   // paint out ignores the live-update grey
    };
    for (const auto& c : cases) {
        StackFixture f;
        f.stack.setPaintIn(c.paintIn);
        if (c.prepared)
            f.stack.prepareForLiveUpdates();
        if (c.dragged) {
            // A drag has to come from a mask in the stack. It is disabled so that it leaves the
            // base visible at the sampled pixel, and its announcement is what ends the live-update
            // grey.
            HalfMask* mask = f.addHalfMask();
            mask->setEnabled(false);
            mask->selectionWillStartLiveUpdate();
        }
        const ci::Image composite = f.stack.outputImage();
        EXPECT_EQ(composite.extent(), Rect(0, 0, 40, 20));
        const QImage pixels = renderPixels(composite, composite.extent());
        EXPECT_NEAR(pixelAt(pixels, 10, 10).red(), c.grey, 1) << c.paintIn << c.prepared << c.dragged;
        EXPECT_EQ(pixelAt(pixels, 10, 10).alpha(), 255);
    }
}

TEST(IFMaskStack, EnabledMasksAreLaidOverTheBaseInOrder)
{
    StackFixture f;
    HalfMask* first = f.addHalfMask();   // paint out: black at full strength over the left half
    EXPECT_EQ(f.halves(), std::make_pair(0, 255));

    first->setEnabled(false);
    EXPECT_EQ(f.halves(), std::make_pair(255, 255)) << "all masks disabled: the base alone";

    first->setEnabled(true);
    HalfMask* second = f.addHalfMask();
    second->setInvertMask(true);         // white at half strength over the black
    second->setOpacity(0.5);
    const auto [left, right] = f.halves();
    // White at half strength over black gives 0.5 × 255 = 127.5. Laid in the opposite order, the
    // opaque black would cover the white and leave 0.
    EXPECT_NEAR(left, 128, 1);
    EXPECT_EQ(right, 255);
}

TEST(IFMaskStack, CompositeIsKeptPerScaleUntilAChange)
{
    StackFixture f({1000, 750});
    HalfMask* mask = f.addHalfMask();
    const ci::Image atOne = f.stack.outputImageWithScale(1.0);
    EXPECT_EQ(atOne.extent(), f.stack.maskBounds());
    // A repeated request at the same scale returns the kept image without asking the mask again,
    // so the mask's counter stays at 1.
    EXPECT_TRUE(f.stack.outputImageWithScale(1.0).isSameImage(atOne));
    EXPECT_EQ(mask->outputs, 1);

    // Another scale is composed anew, which is the mask's second output.
    const ci::Image atHalf = f.stack.outputImageWithScale(0.5);
    EXPECT_EQ(atHalf.extent(), Rect(0, 0, 500, 375));
    EXPECT_FALSE(atHalf.isSameImage(atOne));
    EXPECT_EQ(f.stack.outputScale(), 0.5);

    // The mask announces the change to the stack, its delegate, and the stack then drops the kept
    // composite. The third output follows although the scale is still 0.5.
    mask->setOpacity(0.3);
    EXPECT_FALSE(f.stack.outputImageWithScale(0.5).isSameImage(atHalf)) << "a mask change drops the composite";
    EXPECT_EQ(mask->outputs, 3);
}

TEST(IFMaskStack, EmptyOrUnusableExtentsGiveAnEmptyComposite)
{
    testsupport::LogCapture log;
    // Covers no size at all, a size empty in one direction, a scale of 0, and a scale that is not
    // a number, which fails every ordinary comparison.
    const struct {
        foundation::Size content;
        double scale;
    } cases[] = {{{0, 0}, 1.0}, {{100, 0}, 0.5}, {{100, 100}, 0.0}, {{100, 100}, std::nan("")}};
    for (const auto& c : cases) {
        StackFixture f(c.content);
        const ci::Image composite = f.stack.outputImageWithScale(c.scale);
        // The stack returns an image with an empty extent, not a null one as a plain IFMask does.
        EXPECT_FALSE(composite.isNull());
        EXPECT_TRUE(composite.extent().isEmpty()) << c.content.width << " " << c.scale;
    }
}

TEST(IFMaskStack, RestoringSkipsDictionariesOfNoMaskClass)
{
    testsupport::LogCapture log;
    StackFixture f;
    // This mask is here to be replaced: two masks are expected after restoring, not three.
    f.addHalfMask();
    // Drops lines logged during the setup, since the captured list is compared as a whole below.
    log.clear();
    // The middle entry names a class that is no mask and must be left out whole, without stopping
    // the entry after it. The last entry shows that a stack may hold another stack.
    const QVariantMap stored{
        {IFMask::kLayerMaskClassKey, QStringLiteral("IFMaskStack")},
        {IFMask::kLayerMaskPaintMode, 1},
        {IFMaskStack::kLayerMaskStack,
         QVariantList{
             QVariantMap{{IFMask::kLayerMaskClassKey, QStringLiteral("IFMask")}, {IFMask::kLayerMaskOpacity, 0.2f}},
             QVariantMap{{IFMask::kLayerMaskClassKey, QStringLiteral("IFLayerStack")}, {IFMask::kLayerMaskOpacity, 0.4f}},
             QVariantMap{{IFMask::kLayerMaskClassKey, QStringLiteral("IFMaskStack")}, {IFMask::kLayerMaskOpacity, 0.7f}},
         }},
    };
    f.layer.calls.clear();
    f.stack.setMaskAttributes(stored);
    EXPECT_EQ(log.captured(), QStringList({"mask attributes are invalid, IFMask was not created."}));
    ASSERT_EQ(f.stack.maskCount(), 2);
    EXPECT_EQ(f.stack.maskArray()[0]->maskClassName(), QStringLiteral("IFMask"));
    // The opacity was stored as the float 0.2f, which differs slightly from the double 0.2;
    // rounding to hundredths on reading makes them equal again.
    EXPECT_DOUBLE_EQ(f.stack.maskArray()[0]->opacity(), 0.2);
    EXPECT_EQ(f.stack.maskArray()[1]->maskClassName(), QStringLiteral("IFMaskStack"));
    EXPECT_DOUBLE_EQ(f.stack.maskArray()[1]->opacity(), 0.7);
    // The restored mask answers to the stack and not to the layer, and it receives the stack's
    // content size.
    EXPECT_EQ(f.stack.maskArray()[1]->delegate(), &f.stack);
    EXPECT_EQ(f.stack.maskArray()[1]->contentSize(), f.stack.contentSize());
    EXPECT_TRUE(f.stack.paintIn());
    EXPECT_FALSE(f.layer.calls.isEmpty());
    // Only the last call is fixed, because restoring may announce more than once. What matters is
    // that a change is announced at the end.
    EXPECT_EQ(f.layer.calls.last(), QStringLiteral("maskDidChange"));

    // Without the array the stack ends up empty.
    f.stack.setMaskAttributes({{IFMask::kLayerMaskEnabled, true}});
    EXPECT_EQ(f.stack.maskCount(), 0);
}

TEST(IFMaskStack, SavedStackReadsBackWithItsInvertFlags)
{
    StackFixture saved;
    saved.addHalfMask();
    saved.addHalfMask();
    saved.stack.setInvertMask(true);   // toggles both masks
    // One mask is set back, so the saved flags differ: true for the stack, true for the first mask
    // and false for the second.
    saved.stack.maskArray()[1]->setInvertMask(false);
    const QVariantMap dictionary = saved.stack.maskAttributes();
    EXPECT_EQ(dictionary.value(IFMaskStack::kLayerMaskStack).toList().size(), 2);

    StackFixture read;
    // Restoring the stack's own flag must not toggle the masks as setInvertMask does, or their
    // flags would come back as false and true.
    read.stack.setMaskAttributes(dictionary);
    EXPECT_TRUE(read.stack.invertMask());
    ASSERT_EQ(read.stack.maskCount(), 2);
    EXPECT_TRUE(read.stack.maskArray()[0]->invertMask());
    EXPECT_FALSE(read.stack.maskArray()[1]->invertMask());
    EXPECT_EQ(read.stack.maskAttributes(), dictionary);
}

TEST(IFMaskStack, InvertingTwiceRestoresEveryMask)
{
    StackFixture f;
    HalfMask* a = f.addHalfMask();
    HalfMask* b = f.addHalfMask();
    // The two masks start with different flags. Toggling turns false and true into true and false,
    // and a second time back again; giving both the stack's value would lose the difference.
    b->setInvertMask(true);
    f.stack.setInvertMask(true);
    EXPECT_TRUE(a->invertMask());
    EXPECT_FALSE(b->invertMask());
    f.stack.setInvertMask(false);
    EXPECT_FALSE(a->invertMask());
    EXPECT_TRUE(b->invertMask());
}

TEST(IFMaskStack, ContentSizeReachesEveryMask)
{
    StackFixture f;
    HalfMask* mask = f.addHalfMask();
    // The mask was added under the old size, so the new one must be passed on to masks already in
    // the stack.
    f.stack.setContentSize({300, 200});
    EXPECT_EQ(mask->contentSize(), foundation::Size(300, 200));
    EXPECT_EQ(f.stack.maskBounds(), Rect(0, 0, 300, 200));
    EXPECT_EQ(f.stack.outputImage().extent(), Rect(0, 0, 300, 200));
}

TEST(IFMaskStack, MasksAskTheLayerThroughTheStack)
{
    // Answers two of the geometry questions and leaves the frame unanswered, while still recording
    // announcements. The translated origin is the frame's origin less the offset: 40 - 10 = 30 and
    // 30 - 10 = 20.
    struct Layer : RecordingMaskDelegate {
        // A layer whose frame origin is (40, 30) and origin offset (10, 10).
        std::optional<Point> translatedOriginForMask() const override { return Point(30, 20); }
        std::optional<Rect> visibleFrameForMask() const override { return Rect(40, 30, 60, 70); }
    };
    Layer layer;
    IFMaskStack stack;
    stack.setDelegate(&layer);
    auto mask = std::make_unique<HalfMask>();
    HalfMask* inStack = mask.get();
    stack.addMask(std::move(mask));
    // The mask knows only the stack, so this answer can reach it only if the stack passes the
    // question on to its own delegate.
    EXPECT_EQ(inStack->layerTranslation(), Point(30, 20));
    EXPECT_EQ(inStack->layerVisibleFrame(), Rect(40, 30, 60, 70));
    EXPECT_EQ(inStack->layerFrame(), Rect()) << "the layer does not answer";

    layer.calls.clear();
    inStack->selectionWillStartLiveUpdate();
    inStack->setOpacity(0.5);
    inStack->selectionDidEndLiveUpdate();
    // Each announcement passes through the stack once and in order, and a change made during the
    // live update is not held back until its end.
    EXPECT_EQ(layer.calls, QStringList({"maskWillStartLiveUpdate", "maskDidChange", "maskDidEndLiveUpdate"}));
}
