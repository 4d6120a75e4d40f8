// The mask base: its setters and announcements, the mask dictionary (the invert flag included),
// the geometry it asks of its delegate, its menu and its live-update bracket.
#include <gtest/gtest.h>

#include "CanvoraTestSupport.h"
#include "IFMask.h"
#include "IFMaskClassRegistry.h"
#include "LogCapture.h"

using canvoratest::RecordingMaskDelegate;
using foundation::Point;
using foundation::Rect;

TEST(IFMask, NewMaskHoldsTheInitialValues)
{
    IFMask mask;
    EXPECT_TRUE(mask.isEnabled());
    EXPECT_FALSE(mask.invertMask());
    EXPECT_EQ(mask.paintMode(), IFMask::kPaintOut);
    EXPECT_EQ(mask.opacity(), 1.0);
    EXPECT_EQ(mask.outputScale(), 0.0);
    EXPECT_EQ(mask.label(), QStringLiteral("IFMask"));
    // The base class draws nothing, so its output is a null image.
    EXPECT_TRUE(mask.outputImage().isNull());
    EXPECT_EQ(mask.selectionFrame(), Rect());
    // The selection frame is empty and so contains no point, not even its own origin.
    EXPECT_FALSE(mask.containsPoint({0, 0}));
}

TEST(IFMask, OpacityIsRoundedToHundredthsAndAlwaysAnnounced)
{
    const struct {
        // Halves go up: 0.125 becomes 0.13. The value 0.285 has no exact binary form and must
        // still become 0.29.
        double given, stored;
    } cases[] = {{0.456, 0.46}, {0.285, 0.29}, {0.125, 0.13}, {1.0, 1.0}};
    for (const auto& c : cases) {
        IFMask mask;
        RecordingMaskDelegate stack;
        mask.setDelegate(&stack);
        mask.setOpacity(c.given);
        // Sets the value the mask already holds. It is announced again, hence two calls, whereas
        // the switches keep quiet in that case.
        mask.setOpacity(mask.opacity());
        EXPECT_DOUBLE_EQ(mask.opacity(), c.stored) << c.given;
        EXPECT_EQ(stack.calls.size(), 2);
    }
}

TEST(IFMask, SwitchesAnnounceOnlyRealChanges)
{
    IFMask mask;
    RecordingMaskDelegate stack;
    mask.setDelegate(&stack);
    // These three calls repeat the initial values of a new mask, so none of them may be announced.
    mask.setEnabled(true);
    mask.setPaintOut(true);
    mask.setInvertMask(false);
    EXPECT_TRUE(stack.calls.isEmpty());
    // Each of these is a real change and gives one announcement. Paint in and paint out are two
    // views of one mode, so turning one on turns the other off.
    mask.setEnabled(false);
    mask.setPaintIn(true);
    mask.setInvertMask(true);
    EXPECT_EQ(stack.calls.size(), 3);
    EXPECT_TRUE(mask.paintIn());
    EXPECT_FALSE(mask.paintOut());
}

TEST(IFMask, MaskGreyFollowsPaintModeAndInvert)
{
    // The grey is 1 when exactly one of paint in and invert holds: paint in alone gives 1, and
    // paint in with invert gives 0. A mode that is neither, such as 7, gives 1 even when inverted.
    const struct {
        int mode;
        bool invert;
        double grey;
    } cases[] = {{IFMask::kPaintIn, false, 1}, {IFMask::kPaintOut, true, 1}, {IFMask::kPaintOut, false, 0},
                 {IFMask::kPaintIn, true, 0}, {7, true, 1}};
    for (const auto& c : cases) {
        IFMask mask;
        RecordingMaskDelegate stack;
        // Without a delegate each change made by the setters below would be logged.
        mask.setDelegate(&stack);
        mask.setPaintMode(c.mode);
        mask.setInvertMask(c.invert);
        EXPECT_EQ(mask.maskGrey(), c.grey) << c.mode << c.invert;
    }
}

TEST(IFMask, WithoutDelegateAChangeIsLogged)
{
    testsupport::LogCapture log;
    IFMask mask;
    mask.setOpacity(0.5);
    ASSERT_EQ(log.captured().size(), 1);
    // Only the beginning of the message is compared, which leaves the rest of its wording free.
    EXPECT_TRUE(log.captured()[0].startsWith(QStringLiteral("IFMask.maskChanged: no delegate or parent")));
}

TEST(IFMask, InvertFlagSurvivesSavingAndReading)
{
    // Every combination of the switches comes back as it was saved, the invert flag included.
    for (bool invert : {false, true}) {
        for (int mode : {IFMask::kPaintOut, IFMask::kPaintIn}) {
            RecordingMaskDelegate stack;
            IFMask saved;
            saved.setDelegate(&stack);
            saved.setInvertMask(invert);
            saved.setPaintMode(mode);
            // Enabled and opacity are moved off their initial values, so a reader that ignored the
            // dictionary would fail.
            saved.setEnabled(false);
            saved.setOpacity(0.25);
            const QVariantMap dictionary = saved.maskAttributes();
            EXPECT_EQ(dictionary.value(IFMask::kLayerMaskClassKey).toString(), QStringLiteral("IFMask"));
            // The opacity is saved as a float. The value 0.25 is exact in that type, so nothing is
            // lost on the way.
            EXPECT_EQ(dictionary.value(IFMask::kLayerMaskOpacity).typeId(), QMetaType::Float);

            IFMask read;
            read.setDelegate(&stack);
            read.setMaskAttributes(dictionary);
            EXPECT_EQ(read.invertMask(), invert);
            EXPECT_EQ(read.paintMode(), mode);
            EXPECT_FALSE(read.isEnabled());
            EXPECT_DOUBLE_EQ(read.opacity(), 0.25);
            // The grey follows from the mode and the invert flag together, so this confirms that
            // the pair has the same effect after reading.
            EXPECT_EQ(read.maskGrey(), saved.maskGrey());
        }
    }
    // A dictionary written without the flag leaves it as it is.
    RecordingMaskDelegate stack;
    IFMask inverted;
    inverted.setDelegate(&stack);
    inverted.setInvertMask(true);
    // A missing invert flag keeps the present value. Not every key behaves so: a shape mask's
    // missing angle becomes 0.
    inverted.setMaskAttributes({{IFMask::kLayerMaskEnabled, true}});
    EXPECT_TRUE(inverted.invertMask());
}

TEST(IFMask, GeometryIsAskedOfTheDelegateInOrder)
{
    // Each point is empty until the test fills it, and an empty optional means that the delegate
    // does not answer.
    struct Layer : IFMaskDelegate {
        std::optional<Point> translated, translation, origin;
        std::optional<Point> translatedOriginForMask() const override { return translated; }
        std::optional<Point> translationForMask() const override { return translation; }
        std::optional<Point> originForMask() const override { return origin; }
        std::optional<Rect> frameForMask() const override { return Rect(1, 2, 3, 4); }
    };
    Layer layer;
    IFMask mask;
    EXPECT_EQ(mask.layerTranslation(), Point(0, 0));
    EXPECT_EQ(mask.layerFrame(), Rect());
    mask.setDelegate(&layer);
    // A delegate that answers none of the questions gives the same zero translation as no
    // delegate.
    EXPECT_EQ(mask.layerTranslation(), Point(0, 0));
    // The points are filled from the last choice to the first, so each new answer must take over
    // from the one before: origin, then translation, then translated origin.
    layer.origin = Point(5, 5);
    EXPECT_EQ(mask.layerTranslation(), Point(5, 5));
    layer.translation = Point(6, 6);
    EXPECT_EQ(mask.layerTranslation(), Point(6, 6));
    layer.translated = Point(7, 7);
    EXPECT_EQ(mask.layerTranslation(), Point(7, 7));
    EXPECT_EQ(mask.layerFrame(), Rect(1, 2, 3, 4));
    EXPECT_EQ(mask.layerVisibleFrame(), Rect()) << "not answered";
}

TEST(IFMask, MenuDescribesTheSwitchesAndRunsThem)
{
    IFMask mask;
    RecordingMaskDelegate stack;
    mask.setDelegate(&stack);
    // Collects the titles in menu order, so that a whole menu can be compared at once.
    const auto titles = [](const foundation::Menu& menu) {
        QStringList result;
        for (const foundation::MenuItem& item : menu.items)
            result << item.title;
        return result;
    };
    foundation::Menu menu = mask.actionMenuForMask();
    EXPECT_TRUE(menu.title.isEmpty());
    // The switch items name what choosing them will do, so an enabled mask offers to disable
    // itself.
    EXPECT_EQ(titles(menu), QStringList({"Invert Mask", "Disable Mask", "Paint In"}));
    EXPECT_EQ(menu.items[0].representedObject.value<QObject*>(), &mask);
    // The items are run from a menu built beforehand. Its titles keep describing the old state,
    // which is why the menu is requested again below.
    for (const foundation::MenuItem& item : menu.items)
        EXPECT_TRUE(mask.performAction(item.action)) << item.action.toStdString();
    EXPECT_TRUE(mask.invertMask());
    EXPECT_FALSE(mask.isEnabled());
    EXPECT_TRUE(mask.paintIn());
    // The second and third titles have turned round with their switches, while the invert item
    // keeps its title in both states.
    EXPECT_EQ(titles(mask.actionMenuForMask()), QStringList({"Invert Mask", "Enabled Mask", "Paint Out"}));
    // An action the mask does not know is refused with false.
    EXPECT_FALSE(mask.performAction(QStringLiteral("deleteMask:")));
}

TEST(IFMask, LiveUpdateBracketSetsTheFlagAndAnnouncesNoChange)
{
    IFMask mask;
    RecordingMaskDelegate stack;
    mask.setDelegate(&stack);
    mask.selectionWillStartLiveUpdate();
    EXPECT_TRUE(mask.inLiveUpdate());
    mask.selectionDidEndLiveUpdate();
    EXPECT_FALSE(mask.inLiveUpdate());
    // The list is compared whole, so a maskDidChange between the two brackets would fail the test.
    EXPECT_EQ(stack.calls, QStringList({"maskWillStartLiveUpdate", "maskDidEndLiveUpdate"}));
}

TEST(IFMask, BaseClassesAreOnTheList)
{
    EXPECT_TRUE(IFMaskClassRegistry::isMaskClass(QStringLiteral("IFMask")));
    EXPECT_TRUE(IFMaskClassRegistry::isMaskClass(QStringLiteral("IFMaskStack")));
    // QObject is a real class, but only names on the list count as masks.
    EXPECT_FALSE(IFMaskClassRegistry::isMaskClass(QStringLiteral("QObject")));
    // For a name that is not on the list no mask is made and the result is empty. The stack needs
    // this when it restores, to leave out entries of other classes.
    EXPECT_FALSE(IFMaskClassRegistry::makeMask(QStringLiteral("IFLayer")));
}
