// The layer base: setters and their change notices, how changes travel to the owner, the layer
// dictionary and re-creation by class name, geometry, hit testing, the marker and the bitmap
// contexts.
#include <gtest/gtest.h>

#include "CanvoraBitmapContexts.h"
#include "CanvoraTestSupport.h"
#include "IFLayer.h"
#include "IFLayerClassRegistry.h"
#include "IFLayerRenderState.h"
#include "LogCapture.h"

#include <QSignalSpy>

#include <cmath>

using canvoratest::FakeCanvasView;
using canvoratest::FakeMarker;
using canvoratest::RecordingLayerDelegate;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// A layer that holds other layers and answers their changes itself.
struct AnsweringParent : IFLayer {
    using IFLayer::IFLayer;
    // Counts the changes that reach this parent. The tests set it back to 0 after wiring, so that
    // the count belongs to the one setter under test.
    int childChanges = 0;
    bool layerDidChange(IFLayer&) override
    {
        // True means the change is answered here. With false it would go on through this layer's
        // own layerChanged to its owner, as a plain IFLayer parent shows further down.
        ++childChanges;
        return true;
    }
};

// A kind whose picture cannot be had after reading.
struct InvalidLayer : IFLayer {
    using IFLayer::IFLayer;
    // False from the start, so the registry can build the layer and read its dictionary, and then
    // has to drop it.
    bool isValidLayer() const override { return false; }
};

// The constructor of this namespace-scope constant puts the name on the registry's list before the
// tests run. The dictionary has to use this string, not the C++ class name.
const IFLayerClassRegistry::Registration invalidRegistration("IFLayerTestInvalid", [](const Size& size) {
    return std::make_unique<InvalidLayer>(size);
});

}  // namespace

TEST(IFLayer, NewLayerHoldsTheInitialValues)
{
    IFLayer layer({400, 300});
    EXPECT_TRUE(layer.isVisible());
    EXPECT_TRUE(layer.label().isNull());
    EXPECT_EQ(layer.layerFrame(), Rect(0, 0, 400, 300));
    EXPECT_EQ(layer.layerOriginOffset(), Point(0, 0));
    EXPECT_EQ(layer.opacity(), 1.0);
    EXPECT_EQ(layer.blendMode(), 0);
    EXPECT_EQ(layer.layerRotation(), 0.0);
    // Dirty without a setter having run: a new layer counts as changed from its construction.
    EXPECT_TRUE(layer.isDirty());
    EXPECT_EQ(layer.cacheImageScale(), 1.0);
    EXPECT_FALSE(layer.suppressLayerChanges());
    EXPECT_EQ(layer.colorSpace().model(), gfx::ColorSpace::deviceRGB().model());
    EXPECT_EQ(layer.layerClassName(), QStringLiteral("IFLayer"));
}

TEST(IFLayer, OpacityIsRoundedToHundredthsAndTheSameValueChangesNothing)
{
    // Each given value goes to the nearest hundredth, and a half goes up: 0.456 is 45.6 hundredths
    // and becomes 46, while 0.125 is 12.5 and becomes 13, not the even 12. 0.285 has no exact
    // binary form, so multiplying by 100 can land just under 28.5; it must still give 0.29.
    const struct {
        double given, stored;
    } cases[] = {{0.456, 0.46}, {0.125, 0.13}, {0.285, 0.29}, {0.0, 0.0}, {0.5, 0.5}};
    for (const auto& c : cases) {
        IFLayer layer({100, 100});
        RecordingLayerDelegate owner;
        layer.setDelegate(&owner);
        layer.setOpacity(c.given);
        EXPECT_DOUBLE_EQ(layer.opacity(), c.stored) << c.given;
        // The notices are counted after the first set, so the check below asks only whether the
        // second set added one.
        const qsizetype notices = owner.calls.size();
        // Passes back what the layer holds, not c.given, so the setter sees an equal value whether
        // it compares before or after rounding.
        layer.setOpacity(layer.opacity());
        EXPECT_EQ(owner.calls.size(), notices) << "the stored value again is no change";
    }
}

TEST(IFLayer, RotationKeepsTheRemainderAndPassesNoChangeOn)
{
    // The remainder of a division by 360 keeps the sign of the given angle: -400 becomes -40 and
    // not 320, and -30 stays. 359.5 is under a full turn and is not folded to -0.5.
    const struct {
        double given, stored;
    } cases[] = {{370, 10}, {-30, -30}, {-400, -40}, {720, 0}, {359.5, 359.5}};
    for (const auto& c : cases) {
        IFLayer layer({100, 100});
        RecordingLayerDelegate owner;
        layer.setDelegate(&owner);
        owner.calls.clear();
        QSignalSpy announced(&layer, &IFLayer::layerRotationChanged);
        layer.setLayerRotation(c.given);
        EXPECT_DOUBLE_EQ(layer.layerRotation(), c.stored) << c.given;
        EXPECT_TRUE(owner.calls.isEmpty()) << "no layerDidChange for a rotation";
        // 720 leaves 0, which is what a new layer already holds, so no signal is due. The
        // comparison is thus made with the remainder and not with the angle given.
        EXPECT_EQ(announced.count(), c.stored == 0 ? 0 : 1) << c.given;
    }
}

TEST(IFLayer, SetVisibleAlwaysSendsAChange)
{
    IFLayer layer({100, 100});
    RecordingLayerDelegate owner;
    layer.setDelegate(&owner);
    // The layer is visible already, so both calls set the value it has. Unlike opacity, this
    // setter does not compare first, and two calls give two notices.
    layer.setVisible(true);
    layer.setVisible(true);
    EXPECT_EQ(owner.calls, QStringList({"layerDidChange", "layerDidChange"}));
}

TEST(IFLayer, ChangesGoToTheDelegateElseTheParent)
{
    // A delegate that answers stops the change.
    {
        AnsweringParent parent({100, 100});
        IFLayer layer({100, 100});
        RecordingLayerDelegate owner;
        layer.setParentLayer(&parent);
        layer.setDelegate(&owner);
        // Cleared once both delegate and parent are in place, so that just the notice of
        // setBlendMode is looked at.
        owner.calls.clear();
        parent.childChanges = 0;
        layer.setBlendMode(3);
        EXPECT_EQ(owner.calls, QStringList({"layerDidChange"}));
        EXPECT_EQ(parent.childChanges, 0);
    }
    // A delegate that does not answer lets it go to a parent that answers.
    {
        AnsweringParent parent({100, 100});
        IFLayer layer({100, 100});
        RecordingLayerDelegate silent;
        // The recording delegate still gets the call but reports it as unanswered, which is what
        // lets the change travel further.
        silent.answers = false;
        layer.setDelegate(&silent);
        layer.setParentLayer(&parent);
        parent.childChanges = 0;
        layer.setBlendMode(3);
        EXPECT_EQ(parent.childChanges, 1);
    }
    // A parent that does not answer passes it on through its own layerChanged to its owner.
    {
        IFLayer stack({100, 100});
        RecordingLayerDelegate stackOwner;
        stack.setDelegate(&stackOwner);
        IFLayer layer({100, 100});
        // A plain IFLayer as parent does not answer for its children. The child's change therefore
        // becomes a change of the stack itself, and the stack's delegate hears of it although the
        // child has no delegate.
        layer.setParentLayer(&stack);
        stackOwner.calls.clear();
        layer.setBlendMode(14);
        EXPECT_EQ(stackOwner.calls, QStringList({"layerDidChange"}));
        EXPECT_TRUE(stack.isDirty());
    }
    // With neither, nothing is sent, but the layer is dirty.
    {
        IFLayer layer({100, 100});
        layer.setBlendMode(1);
        EXPECT_TRUE(layer.isDirty());
    }
}

TEST(IFLayer, SuppressedChangesArriveAsOneAtTheEnd)
{
    IFLayer layer({100, 100});
    RecordingLayerDelegate owner;
    layer.setDelegate(&owner);
    owner.calls.clear();
    // While suppression is on, the setters still store their values but send nothing. Turning it
    // off sends one notice for the three changes below, so every switch-on needs its switch-off
    // before an owner hears of them.
    layer.setSuppressLayerChanges(true);
    layer.setVisible(false);
    layer.setOpacity(0.3);
    layer.setBlendMode(2);
    EXPECT_TRUE(owner.calls.isEmpty());
    layer.setSuppressLayerChanges(false);
    EXPECT_EQ(owner.calls, QStringList({"layerDidChange"}));
    // Setting a delegate turns suppression off with the same one notice.
    layer.setSuppressLayerChanges(true);
    owner.calls.clear();
    // The same delegate is given again, and that is enough: suppression ends and the held-back
    // notice goes out. Code that swaps delegates during a suppressed batch ends the batch.
    layer.setDelegate(&owner);
    EXPECT_EQ(owner.calls, QStringList({"layerDidChange"}));
    EXPECT_FALSE(layer.suppressLayerChanges());
}

TEST(IFLayer, FrameSettersAnnounceAndPassOnAsTheirKindsAsk)
{
    IFLayer layer({400, 300});
    RecordingLayerDelegate owner;
    layer.setDelegate(&owner);
    owner.calls.clear();
    QSignalSpy x(&layer, &IFLayer::layerXChanged);
    QSignalSpy width(&layer, &IFLayer::layerWidthChanged);
    // Each coordinate has its own signal, but the frame as a whole passes on one layerDidChange,
    // not four.
    layer.setFrame({10, 20, 30, 40});
    EXPECT_EQ(x.count(), 1);
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(owner.calls.size(), 1);

    // Origin and size alone: no notice of any kind.
    owner.calls.clear();
    // The position is added to the origin: (1, 2) plus (10, 10) gives (11, 12), and the size (3,
    // 4) is taken as it is. Callers of these three must send any notice themselves.
    layer.setLayerOrigin({1, 2});
    layer.setLayerSize({3, 4});
    layer.setRelativePosition({10, 10});
    EXPECT_EQ(layer.layerFrame(), Rect(11, 12, 3, 4));
    EXPECT_TRUE(owner.calls.isEmpty());
    // Still the 1 from setFrame, so moving the origin did not announce x.
    EXPECT_EQ(x.count(), 1);

    // The single-coordinate setters do pass a change on, one each. The other two values stay: y is
    // still 12 and the width still 3.
    layer.setLayerX(50);
    layer.setLayerHeight(60);
    EXPECT_EQ(layer.layerFrame(), Rect(50, 12, 3, 60));
    EXPECT_EQ(owner.calls.size(), 2);

    QSignalSpy contentWidth(&layer, &IFLayer::contentWidthChanged);
    // The third notice since the list was last cleared, after those of x and height.
    layer.setContentSize({800, 600});
    EXPECT_EQ(contentWidth.count(), 1);
    EXPECT_FLOAT_EQ(layer.contentWidth(), 800.0f);
    EXPECT_EQ(owner.calls.size(), 3);
}

TEST(IFLayer, TranslatedAndVisibleFrames)
{
    IFLayer layer({200, 100});
    layer.setFrame({40, 30, 300, 50});
    // The offset is subtracted: (40 - 10, 30 - 10) gives the translated origin (30, 20). The size
    // is not touched, and in the base class the mask origin follows the same rule.
    layer.setLayerOriginOffset({10, 10});
    EXPECT_EQ(layer.layerTranslatedOrigin(), Point(30, 20));
    EXPECT_EQ(layer.layerMaskTranslatedOrigin(), Point(30, 20));
    EXPECT_EQ(layer.layerTranslatedFrame(), Rect(30, 20, 300, 50));

    // The visible part is the overlap of the frame with the content area, which starts at (0, 0).
    // In the first case the frame runs from x 40 to 340 and the content ends at 200, which leaves
    // a width of 160; 30 to 80 fits within the height of 100.
    const struct {
        Size content;
        Rect frame, visible;
    } cases[] = {
        {{200, 100}, {40, 30, 300, 50}, {40, 30, 160, 50}},   // sticks out on the right
        {{0, 0}, {40, 30, 300, 50}, {40, 30, 300, 50}},       // no content size: the whole frame
        {{200, 100}, {500, 500, 10, 10}, {0, 0, 0, 0}},       // wholly outside: nothing, at the origin
        {{200, 100}, {10, 10, 0, 0}, {10, 10, 0, 0}},         // a zero frame: no area, where it is
    };
    for (const auto& c : cases) {
        IFLayer l(c.content);
        l.setFrame(c.frame);
        const Rect visible = l.layerVisibleFrame();
        EXPECT_EQ(visible, c.visible) << foundation::toString(c.frame).toStdString();
        // In Core Graphics the overlap of two separate rectangles is a null rectangle with an
        // infinite origin. The layer must give plain zeros instead, as infinities would spread
        // through later arithmetic.
        EXPECT_TRUE(std::isfinite(visible.origin.x) && std::isfinite(visible.origin.y));
    }
}

TEST(IFLayer, HitTestTurnsTheOutlineAboutItsCentre)
{
    // The point is turned back about the frame's centre and then compared with the unturned frame.
    // For (50, 60) at 90 degrees the centre is (50, 25), the distance (0, 35) becomes (±35, 0),
    // and x 15 or 85 is inside. For (90, 25) the distance (40, 0) becomes (0, ±40), and y -15 or
    // 65 is outside. Either sense of turning gives the same answers here.
    const struct {
        Rect frame;
        double rotation;
        Point point;
        bool inside;
    } cases[] = {
        {{0, 0, 100, 50}, 90, {50, 60}, true},
        {{0, 0, 100, 50}, 90, {90, 25}, false},
        {{0, 0, 100, 50}, 0, {90, 25}, true},
        {{0, 0, 100, 50}, 0, {0, 0}, true},       // minimum edges inside
        {{0, 0, 100, 50}, 0, {100, 25}, false},   // maximum edges outside
        {{0, 0, 100, 50}, 45, {50, 25}, true},    // the centre stays put
        {{0, 0, 0, 0}, 0, {0, 0}, false},         // an empty frame holds nothing
        {{0, 0, 0, 50}, 30, {0, 10}, false},
    };
    for (const auto& c : cases) {
        IFLayer layer({200, 200});
        layer.setFrame(c.frame);
        layer.setLayerRotation(c.rotation);
        EXPECT_EQ(layer.containsPoint(c.point), c.inside)
            << c.rotation << " " << c.point.x << "," << c.point.y;
    }
}

TEST(IFLayer, DictionaryRoundTripThroughTheClassNamed)
{
    IFLayer original({640, 480});
    original.setVisible(false);
    original.setLabel(QStringLiteral("Sky"));
    original.setFrame({12, 34, 300, 200});
    original.setLayerRotation(-30);
    original.setBlendMode(3);
    // Stored as 0.46 already, so the dictionary gets the rounded value and the reading below
    // expects 0.46.
    original.setOpacity(0.456);
    const QVariantMap saved = original.layerAttributes();

    EXPECT_EQ(saved.value(IFLayer::kLayerClassKey).toString(), QStringLiteral("IFLayer"));
    // The stored kinds belong to the format, not just the numbers: reals are written as float, the
    // blend mode as a 64-bit integer and the frame as a string. Changing a setter's C++ type must
    // not change them.
    EXPECT_EQ(saved.value(IFLayer::kLayerOpacity).typeId(), QMetaType::Float);
    EXPECT_EQ(saved.value(IFLayer::kLayerRotation).typeId(), QMetaType::Float);
    EXPECT_EQ(saved.value(IFLayer::kLayerBlendMode).typeId(), QMetaType::LongLong);
    EXPECT_EQ(saved.value(IFLayer::kLayerFrame).toString(), QStringLiteral("{{12, 34}, {300, 200}}"));

    std::unique_ptr<IFLayer> restored = IFLayerClassRegistry::layerWithAttributes(saved, {640, 480});
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->layerClassName(), QStringLiteral("IFLayer"));
    EXPECT_FALSE(restored->isVisible());
    EXPECT_EQ(restored->label(), QStringLiteral("Sky"));
    EXPECT_EQ(restored->layerFrame(), Rect(12, 34, 300, 200));
    EXPECT_DOUBLE_EQ(restored->layerRotation(), -30);
    EXPECT_EQ(restored->blendMode(), 3);
    // 0.46 as a float widens to about 0.46000001, which would fail this comparison. It passes
    // because the value is rounded to hundredths again on reading.
    EXPECT_DOUBLE_EQ(restored->opacity(), 0.46);
    // Compares the whole dictionary, so a key that is written but not read back shows up even if
    // no line above names it.
    EXPECT_EQ(restored->layerAttributes(), saved);
}

TEST(IFLayer, AbsentAndDamagedKeysKeepTheCurrentValues)
{
    IFLayer layer({640, 480});
    layer.setLabel(QStringLiteral("Kept"));
    layer.setFrame({1, 2, 3, 4});
    // The label key is left out on purpose: absent means keep, so a partial dictionary can be laid
    // over an existing layer.
    layer.setLayerAttributes({
        {IFLayer::kLayerFrame, QStringLiteral("{{0, 0}, {0, 0}}")},   // the zero rectangle is ignored
        {IFLayer::kLayerOpacity, QStringLiteral("half")},             // the wrong kind counts as absent
        {IFLayer::kLayerBlendMode, 5.9},                              // the fraction is dropped
    });
    EXPECT_EQ(layer.label(), QStringLiteral("Kept"));
    EXPECT_EQ(layer.layerFrame(), Rect(1, 2, 3, 4));
    // Text that is not a number leaves the opacity at 1.0. A plain conversion would have given 0
    // and made the layer vanish.
    EXPECT_EQ(layer.opacity(), 1.0);
    // 5.9 becomes 5, not 6: the mode is cut, while opacity is rounded.
    EXPECT_EQ(layer.blendMode(), 5);

    IFLayer unlabelled({10, 10});
    // A null label writes no key at all, which matches the reading rule that an absent label
    // changes nothing.
    EXPECT_FALSE(unlabelled.layerAttributes().contains(IFLayer::kLayerLabel));
}

TEST(IFLayer, ReCreationOnlyMakesClassesOnTheList)
{
    testsupport::LogCapture log;
    // The fallback class is on the list only if the code that registers it is linked into this
    // test program, so the test asks first and accepts both situations.
    const bool fallbackBuilt = IFLayerClassRegistry::isLayerClass(IFLayerClassRegistry::kFallbackLayerClass);
    const QVariantMap cases[] = {
        {},                                                             // no class name
        {{IFLayer::kLayerClassKey, QStringLiteral("QObject")}},         // a class outside the layer family
        {{IFLayer::kLayerClassKey, QStringLiteral("IFLayerNoSuchKind")}},
        {{IFLayer::kLayerClassKey, 42}},                                // not a name at all
    };
    for (const QVariantMap& dictionary : cases) {
        log.clear();
        std::unique_ptr<IFLayer> layer = IFLayerClassRegistry::layerWithAttributes(dictionary, {100, 100});
        if (fallbackBuilt) {
            // The fallback is an image-mask layer; without a picture file it is not valid and is
            // dropped (tests/Canvora/IFLayerImageMaskTest.cpp re-creates one that has a file).
            EXPECT_FALSE(layer);
        } else {
            EXPECT_FALSE(layer);
            // Without the fallback class, a failed re-creation leaves exactly one message in the
            // log. The log is cleared for each dictionary, so messages do not add up.
            EXPECT_EQ(log.captured().size(), 1);
        }
    }
    // A layer that is not valid after reading is dropped.
    EXPECT_FALSE(IFLayerClassRegistry::layerWithAttributes({{IFLayer::kLayerClassKey, QStringLiteral("IFLayerTestInvalid")}},
                                                           {100, 100}));
}

TEST(IFLayer, MarkerIsMadeOnceAndReadBack)
{
    IFLayer layer({400, 300});
    layer.setFrame({10.5, 20, 100, 50});
    auto guides = std::make_shared<IFSelectionGuides>();
    layer.setSelectionGuides(guides);
    FakeCanvasView view;
    SelectionMarker* marker = layer.selectionMarkerWithView(view);
    ASSERT_TRUE(marker);
    // The second call hands out the same marker, and the view has been asked once. Tools can
    // therefore hold on to the pointer between calls.
    EXPECT_EQ(layer.selectionMarkerWithView(view), marker);
    ASSERT_EQ(view.made.size(), 1u);
    EXPECT_EQ(view.made[0], SelectionMarkerKind::Image);
    auto* fake = static_cast<FakeMarker*>(marker);
    // The frame spans x 10.5 to 110.5 and is widened to whole pixels: 10 to 111, a width of 101. y
    // and height are whole and stay.
    EXPECT_EQ(fake->selected, Rect(10, 20, 101, 50));
    // The content area less a margin of 20 on each side: 400 - 40 is 360 and 300 - 40 is 260.
    EXPECT_EQ(fake->outerBounds, Rect(20, 20, 360, 260));
    EXPECT_EQ(fake->guides, guides);

    fake->selected = {5, 6, 70, 80};
    // From marker to layer: the layer takes the rectangle the marker holds. The call to
    // setFrameOrigin below goes the other way and moves the marker with the layer.
    layer.selectionMarkerChanged(marker);
    EXPECT_EQ(layer.layerFrame(), Rect(5, 6, 70, 80));
    layer.setFrameOrigin({7, 8});
    EXPECT_EQ(fake->selected.origin, Point(7, 8));
    // A null marker means the selection is gone, and the frame becomes the empty rectangle instead
    // of keeping its last value.
    layer.selectionMarkerChanged(nullptr);
    EXPECT_EQ(layer.layerFrame(), Rect());

    // Content smaller than the margins gives a marker without bounds.
    IFLayer small({30, 30});
    // 30 less two margins of 20 is -10, so no rectangle is left and the bounds are the empty one
    // rather than one of negative size.
    auto* smallMarker = static_cast<FakeMarker*>(small.selectionMarkerWithView(view));
    EXPECT_EQ(smallMarker->outerBounds, Rect());
}

TEST(IFLayer, LiveUpdatesGoToTheParentFirstThenTheDelegate)
{
    // The overrides record and do nothing else, so the list shows exactly when the child calls its
    // parent.
    struct RecordingParent : IFLayer {
        using IFLayer::IFLayer;
        QStringList* calls = nullptr;
        void selectionWillStartLiveUpdate() override { *calls << QStringLiteral("parent will"); }
        void selectionDidEndLiveUpdate() override { *calls << QStringLiteral("parent did"); }
    };
    // Parent and owner write to one shared list. Two lists would show that both were called, but
    // not in which order.
    QStringList calls;
    RecordingParent parent({100, 100});
    parent.calls = &calls;
    IFLayer layer({100, 100});
    layer.setParentLayer(&parent);
    struct Owner : IFLayerDelegate {
        QStringList* calls = nullptr;
        // The comma operator appends to the list first and then yields true, the delegate's
        // answer.
        bool layerWillStartLiveUpdate(IFLayer&) override { return *calls << QStringLiteral("owner will"), true; }
        bool layerDidEndLiveUpdate(IFLayer&) override { return *calls << QStringLiteral("owner did"), true; }
    } owner;
    owner.calls = &calls;
    layer.setDelegate(&owner);
    layer.selectionWillStartLiveUpdate();
    layer.selectionDidEndLiveUpdate();
    // The parent comes first at the end as well as at the start; the two halves are not mirrored
    // like nested calls.
    EXPECT_EQ(calls, QStringList({"parent will", "owner will", "parent did", "owner did"}));
}

TEST(IFLayer, ThumbnailComesFromTheDelegateWhenStale)
{
    IFLayer layer({100, 100});
    RecordingLayerDelegate owner;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    owner.thumbnail = red;
    layer.setDelegate(&owner);
    EXPECT_TRUE(layer.thumbnailImage().isNull()) << "not stale: the kept (none) is returned";
    // Only a stale thumbnail makes the layer ask its delegate. The read that follows fetches the
    // picture, keeps it and clears the flag, so reading is not free of side effects.
    layer.setThumbnailDirty(true);
    EXPECT_EQ(layer.thumbnailImage(), red);
    EXPECT_FALSE(layer.isThumbnailDirty());
}

TEST(IFLayer, BaseAnswersNoBitmapOfItsOwn)
{
    IFLayer layer({100, 100});
    EXPECT_TRUE(layer.CGImageCopyWithScale(1.0f).isNull());
    EXPECT_TRUE(layer.CGImageCopy().isNull());
    // A render state comes back even from the base class and is dereferenced here unchecked; it is
    // the image inside it that is null.
    EXPECT_TRUE(layer.renderStateWithScale(0.5f)->CGImageCopy().isNull());
    EXPECT_TRUE(IFLayer::createNSImageFromCGImage(gfx::Image(), {0, 10}).isNull());
    // With a usable size a null image still gives a picture of 128 × 96, whereas a width of 0
    // above gives a null one. The size decides, not the source image.
    EXPECT_EQ(IFLayer::createNSImageFromCGImage(gfx::Image(), {128, 96}).size(), QSize(128, 96));
}

TEST(IFLayer, BitmapContextsHaveTheRowsAndAlphaOfTheirSpace)
{
    // Rows are packed without padding: 100 pixels × 4 channels × 2 bytes is 800 for 16-bit RGB,
    // and 100 × 1 × 1 is 100 for 8-bit gray. Gray contexts carry no alpha channel.
    const struct {
        gfx::ColorSpace space;
        int bits;
        size_t bytesPerRow;
        bool alpha;
    } cases[] = {
        {gfx::ColorSpace::deviceRGB(), 16, 800, true},
        {gfx::ColorSpace::deviceRGB(), 8, 400, true},
        {gfx::ColorSpace::genericGray(), 8, 100, false},
        {gfx::ColorSpace::genericGray(), 16, 200, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<gfx::Context> context = CGContextCreateBitmapContextWithSize(c.space, 100, 10, c.bits);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->bytesPerRow(), c.bytesPerRow);
        EXPECT_EQ(context->hasAlpha(), c.alpha);
    }
    // A mask context is gray with one byte per pixel, hence 100 bytes for a width of 100.
    std::unique_ptr<gfx::Context> mask = CGContextCreateMaskContextWithSize(100, 7);
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->isGray());
    EXPECT_EQ(mask->bytesPerRow(), 100u);
    // A zero width or height gives a null pointer, not an empty context, so callers have to test
    // the result.
    EXPECT_FALSE(CGContextCreateBitmapContextWithSize(gfx::ColorSpace::deviceRGB(), 0, 10, 8));
    EXPECT_FALSE(CGContextCreateMaskContextWithSize(10, 0));
}
