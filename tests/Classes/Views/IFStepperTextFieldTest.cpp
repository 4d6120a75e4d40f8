/*
 * These tests check a text field with a step arrow at each end: how it formats its number, how it
 * steps, and how mouse and wheel gestures become steps and messages. The first tests set up a
 * field or cell and call it directly. The gesture tests share a fixture that feeds hand-made
 * events to the handlers and moves time with a manual clock, so repeat and end-of-scroll delays
 * are exact. A gesture is reported to the target as willStart, the actions, then didEnd, while a
 * step also writes a bound model first.
 */
#include "IFStepperTextField.h"

#include "ControlTestSupport.h"
#include "LogCapture.h"

#include "IFUnitFormatter.h"
#include "IFValueTransformers.h"
#include "PercentageTransformer.h"
#include "UnitTransformer.h"

#include "appkit/BindingMarker.h"
#include "foundation/ManualClock.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using appkit::InputEvent;
constexpr qint64 kNotFound = IFStepperTextFieldCell::kNotFound;

// Feeds input events straight to the field's handlers (window coordinates = the field's own).
class TestField : public IFStepperTextField {
public:
    using IFStepperTextField::mouseDown;
    using IFStepperTextField::mouseDragged;
    using IFStepperTextField::mouseExited;
    using IFStepperTextField::mouseMoved;
    using IFStepperTextField::mouseUp;
    using IFStepperTextField::resetCursorRects;
    using IFStepperTextField::scrollWheel;
};

// A zero-based index, the number of items as the maximum, and the text the two should give.
struct IndexCase {
    double maximum;
    qint64 value;
    const char* text;
};

TEST(IFStepperTextField, IndexModeTexts)
{
    // The index is shown counted from one, so 2 of 5 reads "3/5". An index that is not found reads
    // as 0, and a maximum of 0 leaves nothing to count and gives "N/A".
    for (const IndexCase& c : {IndexCase{1, 0, "1/1"}, IndexCase{1, kNotFound, "0/1"}, IndexCase{0, kNotFound, "N/A"},
                               IndexCase{5, 2, "3/5"}}) {
        IFStepperTextField field;
        // A new field starts in index mode; tests of other modes must switch it off.
        EXPECT_TRUE(field.lessThenMax());
        field.setMaxValue(c.maximum);
        field.setObjectValue(c.value);
        EXPECT_EQ(field.stringValue(), QString::fromUtf8(c.text)) << c.maximum << " " << c.value;
    }
    // The not-found index read back as a double is still not found.
    IFStepperTextField field;
    // A double cannot hold every 64-bit integer exactly, so this guards against the marker being
    // lost on the way. The maximum is not set here, and the text shows that it starts at 1.
    field.setObjectValue(double(kNotFound));
    EXPECT_EQ(field.stringValue(), QStringLiteral("0/1"));
}

// One step from a starting value, with the limits and mode it runs under and the value it should
// end on.
struct StepCase {
    const char* name;
    bool indexMode;
    quint64 type;
    double minimum, maximum, increment, from;
    bool up;
    double expected;
};

TEST(IFStepperTextField, SteppingClampsAndWraps)
{
    // In index mode a maximum of 3 allows 0 to 2, so 2 stays put. Plain steps are held only at the
    // limit they move towards: from -5 a step up gives -4, although the minimum is 0. Degrees
    // wrap, with 360 counting as 0: 360 goes up to 1 and 0 goes down to 359, but 359 still reaches
    // 360.
    const StepCase cases[] = {
        {"index top", true, IFStepperTypePlain, 0, 3, 1, 2, true, 2},
        {"up at max", false, IFStepperTypePlain, 0, 10, 1, 10, true, 10},
        {"down at min", false, IFStepperTypePlain, 0, 10, 1, 0, false, 0},
        {"no lower clamp up", false, IFStepperTypePlain, 0, 10, 1, -5, true, -4},
        {"degree wrap up", false, IFStepperTypeDegrees, 0, 360, 1, 360, true, 1},
        {"degree wrap down", false, IFStepperTypeDegrees, 0, 360, 1, 0, false, 359},
        {"degree to 360", false, IFStepperTypeDegrees, 0, 360, 1, 359, true, 360},
    };
    for (const StepCase& c : cases) {
        IFStepperTextField field;
        field.setLessThenMax(c.indexMode);
        field.setStepperType(c.type);
        field.setMinValue(c.minimum);
        field.setMaxValue(c.maximum);
        field.setIncrement(c.increment);
        field.setDoubleValue(c.from);
        // The answer is true even where the limit swallows the step and the value does not change.
        EXPECT_TRUE(c.up ? field.cell().incrementAction() : field.cell().decrementAction()) << c.name;
        EXPECT_DOUBLE_EQ(field.doubleValue(), c.expected) << c.name;
    }
}

TEST(IFStepperTextField, NotFoundIndexStepsUpToTheFirstOnly)
{
    IFStepperTextField field;
    field.setMaxValue(3);
    field.setObjectValue(kNotFound);
    // There is nothing below "not found", so the step is refused and the marker is kept. It is
    // compared as an integer, to be exact.
    EXPECT_FALSE(field.cell().decrementAction());
    EXPECT_EQ(field.cell().integerValue(), kNotFound);
    // A step up from "not found" lands on the first index, 0, and does not add 1 to the marker.
    EXPECT_TRUE(field.cell().incrementAction());
    EXPECT_DOUBLE_EQ(field.doubleValue(), 0);
    field.setMaxValue(0);
    field.setObjectValue(kNotFound);
    // With a maximum of 0 there is no first index to go to.
    EXPECT_FALSE(field.cell().incrementAction());
}

TEST(IFStepperTextField, KindTexts)
{
    IFStepperTextField field;
    field.setLessThenMax(false);
    field.setStepperType(IFStepperTypePercent);
    field.setDoubleValue(0.1234);
    // The increment decides the decimals, just enough to show one step: 0.0005 is 0.05 % and needs
    // two, 0.001 and 0.005 need one, and 0.01 is a whole percent and needs none.
    const std::pair<double, const char*> percents[] = {{0.0005, "12.34 %"}, {0.001, "12.3 %"}, {0.005, "12.3 %"}, {0.01, "12 %"}};
    for (const auto& [increment, text] : percents) {
        // The value is not set again, so the text must follow a change of increment by itself.
        field.setIncrement(increment);
        EXPECT_EQ(field.stringValue(), QString::fromUtf8(text)) << increment;
    }
    field.setStepperType(IFStepperTypeDegrees);
    field.setDoubleValue(12.25);
    field.setIncrement(0.5);
    EXPECT_EQ(field.stringValue(), QStringLiteral("12.25\u00B0"));
    field.setIncrement(1);
    EXPECT_EQ(field.stringValue(), QStringLiteral("12\u00B0"));
    field.setStepperType(IFStepperTypePoints);
    EXPECT_EQ(field.stringValue(), QStringLiteral("12 pt"));
    field.setIncrement(0);
    // An increment of 0 would make the arrows useless; it is replaced by 1.
    EXPECT_DOUBLE_EQ(field.increment(), 1);
}

// Returns a shared pointer so that a test can keep its copy and change the unit after the field or
// cell has been given the transformer.
std::shared_ptr<UnitTransformer> unitTransformer(quint64 unit, float dpi)
{
    auto transformer = std::make_shared<UnitTransformer>();
    transformer->setUnitType(unit);
    transformer->setDPI(dpi);
    return transformer;
}

TEST(IFStepperTextField, ValueIsShownThroughTheTransformerAndTheFormatter)
{
    IFStepperTextFieldCell cell;
    cell.setLessThenMax(false);
    cell.setObjectValue(300.0);
    const auto transformer = unitTransformer(IFUnitPixels, 300);
    cell.setValueTransformer(transformer);
    // At pixels the transformer hands the number back; the kind shows it without a unit.
    EXPECT_EQ(cell.stringValue(), QStringLiteral("300"));
    cell.setFormatter(std::make_shared<IFUnitFormatter>(IFUnitPixels));
    EXPECT_EQ(cell.stringValue(), QStringLiteral("300 px"));
    // Any other unit answers text, shown as it is.
    transformer->setUnitType(IFUnitCentimeters);
    // At 300 dots per inch, 300 pixels are one inch, which is 2.54 cm or 25.4 mm. The pixel
    // formatter is still set but adds nothing to text.
    EXPECT_EQ(cell.stringValue(), QStringLiteral("2.54cm"));
    transformer->setUnitType(IFUnitMillimeters);
    EXPECT_EQ(cell.stringValue(), QStringLiteral("25.4mm"));
    cell.setValueTransformer(std::make_shared<PercentageTransformer>());
    cell.setObjectValue(0.256);
    // 0.256 is 25.6 percent, rounded to a whole number.
    EXPECT_EQ(cell.stringValue(), QStringLiteral("26 %"));
}

TEST(IFStepperTextField, LayoutOfArrowsAndText)
{
    IFStepperTextField field;
    const foundation::Rect frame{0, 0, 80, 22};
    // The arrows are 13 square and 2 in from the sides, so the right one starts at 80 - 2 - 13 =
    // 65.
    EXPECT_EQ(field.cell().leftButtonRectForBounds(frame), (foundation::Rect{2, 5, 13, 13}));
    EXPECT_EQ(field.cell().rightButtonRectForBounds(frame), (foundation::Rect{65, 5, 13, 13}));
    // The text gets the width less both arrows: 80 - 26 = 54. For a width of 20 that would be -6,
    // and it stops at 0.
    EXPECT_EQ(field.cell().titleRectForBounds(frame).size.width, 54);
    EXPECT_EQ(field.cell().titleRectForBounds({0, 0, 20, 22}).size.width, 0);
}

// A field 100 wide at value 10 with a recording target. Its left arrow spans x from 2 to 15 and
// its right one from 85 to 98, so the tests use 5 or 8 and 90 for the arrows and 50 for the text.
class StepperGesture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the field is created, so that its timers run on the manual clock.
        foundation::TimerService::setShared(&clock);
        field = std::make_unique<TestField>();
        field->resize(100, 22);
        field->setLessThenMax(false);
        field->setMaxValue(100);
        field->setIncrement(1);
        field->setDoubleValue(10);
        field->setTarget(&recorder);
        field->setAction("changed");
        recorder.model = &model;
    }
    void TearDown() override
    {
        // Destroyed while the clock is still the shared service, as the field may have a timer
        // running.
        field.reset();
        foundation::TimerService::setShared(nullptr);
    }
    // Position and movement are set separately: the position says what is under the mouse, the
    // deltas how far it moved. A test can therefore drag by any amount without changing the
    // position.
    static InputEvent mouse(InputEvent::Type type, double x, double y, double dx = 0, double dy = 0)
    {
        InputEvent event = InputEvent::mouse(type, {x, y});
        event.deltaX = dx;
        event.deltaY = dy;
        return event;
    }
    static InputEvent wheel(double dy)
    {
        InputEvent event;
        event.type = InputEvent::Type::ScrollWheel;
        event.scrollingDeltaY = dy;
        return event;
    }

    foundation::ManualClock clock;
    ControlRecorder recorder;
    ControlModel model;
    std::unique_ptr<TestField> field;
};

TEST_F(StepperGesture, DragOverTheTextStepsByWholePoints)
{
    field->setCanScrollAdjust(true);
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 50, 11, 3.7, 0.5));
    // The press itself already counts as movement: 3.7 across gives 3 whole steps and 0.5 down
    // gives none, so 10 becomes 13.
    EXPECT_DOUBLE_EQ(field->doubleValue(), 13);
    // Vertical movement downwards steps down; it keeps adjusting outside the text.
    field->mouseDragged(mouse(InputEvent::Type::LeftMouseDragged, 5, 11, 0, 2));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 11);
    field->mouseDragged(mouse(InputEvent::Type::LeftMouseDragged, 50, 11, 0.6, 0));
    // The 0.7 left over from the press is not carried along; with this 0.6 it would have made
    // another step.
    EXPECT_DOUBLE_EQ(field->doubleValue(), 11);
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 50, 11));
    // One action for each step and not for each event: 3 up and 2 down make five, between a single
    // pair.
    EXPECT_EQ(recorder.messages, (QStringList{"willStart", "action", "action", "action", "action", "action", "didEnd"}));
    EXPECT_FALSE(field->cell().trackingDragAdjust());
}

TEST_F(StepperGesture, ClickOnAnArrowStepsOnceAtRelease)
{
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 90, 11));
    // The press only arms the arrow; a quick click takes its one step at release.
    EXPECT_DOUBLE_EQ(field->doubleValue(), 10);
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 90, 11));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 11);
    // Held: a step every 0.075 s after 0.4 s, and one at release.
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 5, 11));
    // Steps fall at 0.4, 0.475 and 0.55 s, which takes 11 down to 8.
    clock.advance(0.4 + 2 * 0.075);
    EXPECT_DOUBLE_EQ(field->doubleValue(), 8);
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 5, 11));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 7);
    // Sliding off before release makes no final step.
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 90, 11));
    field->mouseDragged(mouse(InputEvent::Type::LeftMouseDragged, 50, 11));
    // A whole second passes off the arrow without a repeat step.
    clock.advance(1);
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 50, 11));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 7);
}

TEST_F(StepperGesture, DisabledClickSendsOnlyTheLiveUpdatePair)
{
    field->setEnabledCell(false);
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 90, 11));
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 90, 11));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 10);
    // The target still learns of the click, but no action goes out because nothing stepped.
    EXPECT_EQ(recorder.messages, (QStringList{"willStart", "didEnd"}));
}

TEST_F(StepperGesture, WheelBurstIsOneLiveUpdateEndingAfterTheLastEvent)
{
    field->setCanScrollAdjust(true);
    for (int i = 0; i < 5; ++i) {
        field->scrollWheel(wheel(1));
        // The pause of 0.5 s is shorter than the 0.75 s of quiet that ends a burst, so each event
        // extends the same live update.
        clock.advance(0.5);
    }
    EXPECT_DOUBLE_EQ(field->doubleValue(), 15);
    EXPECT_EQ(recorder.messages.count("willStart"), 1);
    EXPECT_EQ(recorder.messages.count("didEnd"), 0);
    // 0.5 s have passed since the last event, so this makes 0.749 s and the update is still open.
    // The next 0.001 s completes 0.75 s and closes it.
    clock.advance(0.249);
    EXPECT_EQ(recorder.messages.count("didEnd"), 0);
    clock.advance(0.001);
    EXPECT_EQ(recorder.messages.count("didEnd"), 1);
    EXPECT_EQ(recorder.messages.first(), QStringLiteral("willStart"));
    EXPECT_EQ(recorder.messages.last(), QStringLiteral("didEnd"));
    EXPECT_FALSE(field->inLiveUpdate());
}

TEST_F(StepperGesture, WheelWithoutScrollAdjustStillSendsThePair)
{
    field->scrollWheel(wheel(3));
    clock.advance(0.75);
    // The wheel leaves the value alone until scroll adjusting is switched on.
    EXPECT_DOUBLE_EQ(field->doubleValue(), 10);
    EXPECT_EQ(recorder.messages, (QStringList{"willStart", "didEnd"}));
}

TEST_F(StepperGesture, TargetWithoutLiveUpdateGetsOnlyActions)
{
    ActionOnlyTarget target;
    field->setTarget(&target);
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 90, 11));
    // This target has no live-update methods, so the field must not claim to be in an update that
    // nobody was told about.
    EXPECT_FALSE(field->inLiveUpdate());
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 90, 11));
    EXPECT_EQ(target.actions, 1);
}

TEST_F(StepperGesture, BindingIsWrittenBeforeTheAction)
{
    model.setValue(4.0);
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 4);
    field->cell().incrementAction();
    EXPECT_DOUBLE_EQ(model.value().toDouble(), 5);
    ASSERT_EQ(recorder.modelValueAtAction.size(), 1);
    // The recorder read the model as the action arrived and found 5, not the old 4, so the write
    // came first.
    EXPECT_DOUBLE_EQ(recorder.modelValueAtAction.first().toDouble(), 5);
    model.setValue(9.0);
    EXPECT_DOUBLE_EQ(field->doubleValue(), 9);
    field->unbind(QStringLiteral("value"));
    field->cell().incrementAction();
    // After unbinding, the field steps on by itself and the model keeps its 9.
    EXPECT_DOUBLE_EQ(model.value().toDouble(), 9);
}

TEST_F(StepperGesture, BoundMaximumIgnoresMarkers)
{
    model.setLimit(7.0);
    field->bind(QStringLiteral("maxValue"), &model, QStringLiteral("limit"));
    EXPECT_DOUBLE_EQ(field->maxValue(), 7);
    model.setLimit(appkit::markerValue(appkit::BindingMarker::NoSelection));
    EXPECT_DOUBLE_EQ(field->maxValue(), 7);
    model.setLimit(12.0);
    EXPECT_DOUBLE_EQ(field->maxValue(), 12);
    // Set away from 0 first, so that the reset by nil can be seen.
    field->setMinValue(3);
    field->setNilValueForKey(QStringLiteral("minValue"));
    EXPECT_DOUBLE_EQ(field->minValue(), 0);
    field->setNilValueForKey(QStringLiteral("maxValue"));
    // Nil resets the minimum to 0 but leaves the maximum as it was; a maximum of 0 would leave no
    // room to step.
    EXPECT_DOUBLE_EQ(field->maxValue(), 12);
}

TEST_F(StepperGesture, InfoActionFollowsEveryStep)
{
    field->cell().setInfoButtonAction("info");
    field->cell().incrementAction();
    // The info action comes second, so its receiver sees the state after the main action has run.
    EXPECT_EQ(recorder.messages, (QStringList{"action", "info"}));
}

TEST_F(StepperGesture, HoverMarksTheArrowUnderTheMouse)
{
    field->mouseMoved(mouse(InputEvent::Type::MouseMoved, 5, 11));
    EXPECT_TRUE(field->cell().mouseHoveredInLeftButton());
    field->mouseMoved(mouse(InputEvent::Type::MouseMoved, 90, 11));
    // Only one arrow is marked at a time: reaching the right one clears the left.
    EXPECT_FALSE(field->cell().mouseHoveredInLeftButton());
    EXPECT_TRUE(field->cell().mouseHoveredInRightButton());
    field->mouseExited(mouse(InputEvent::Type::MouseExited, 120, 11));
    EXPECT_FALSE(field->cell().mouseHoveredInRightButton());
    // When the cursor rectangles are rebuilt (as after a resize) the areas follow the new bounds.
    field->resize(200, 22);
    field->invalidateCursorRects();
    field->mouseMoved(mouse(InputEvent::Type::MouseMoved, 190, 11));
    // At a width of 200 the right arrow starts at 185, so x = 190 is on it; with the old areas it
    // would miss.
    EXPECT_TRUE(field->cell().mouseHoveredInRightButton());
    // A disabled field shows no hover.
    field->setEnabledCell(false);
    field->mouseMoved(mouse(InputEvent::Type::MouseMoved, 5, 11));
    EXPECT_FALSE(field->cell().mouseHoveredInLeftButton());
}

TEST_F(StepperGesture, HoverAreasAreReplacedWhenRebuilt)
{
    field->resetCursorRects();
    field->resize(200, 22);
    field->resetCursorRects();
    // Two areas and not four: the second rebuild drops those of the first. The right one moves to
    // 200 - 2 - 13 = 185.
    ASSERT_EQ(field->hoverAreas().size(), 2u);
    EXPECT_EQ(field->hoverAreas()[1], (foundation::Rect{185, 5, 13, 13}));
}

// Goes through real Qt mouse events, where the other gestures call the handlers directly, so it
// also covers the translation from one to the other.
TEST_F(StepperGesture, QtClickOnTheRightArrowSteps)
{
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(field.get()));
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, QPoint(90, 11));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 11);
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 10);
}

// An inspector's length field: bound through the shared unit transformer, its numbers in pixels.
TEST_F(StepperGesture, BoundValueIsShownThroughTheNamedTransformer)
{
    const QString name = QLatin1String(IFValueTransformers::kUnitTransformerName);
    const auto transformer = unitTransformer(IFUnitPixels, 300);
    // Registered by name for the whole process, so the test has to take it out again at its end.
    appkit::setValueTransformer(name, transformer);
    field->setMaxValue(10000);
    field->setFormatter(std::make_shared<IFUnitFormatter>(IFUnitPixels));
    model.setValue(12.0);
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"), name);
    EXPECT_EQ(field->stringValue(), QStringLiteral("12 px"));
    // A step writes the model's own unit and shows the new value the same way.
    field->mouseDown(mouse(InputEvent::Type::LeftMouseDown, 90, 11));
    field->mouseUp(mouse(InputEvent::Type::LeftMouseUp, 90, 11));
    EXPECT_DOUBLE_EQ(model.value().toDouble(), 13);
    EXPECT_EQ(field->stringValue(), QStringLiteral("13 px"));
    // Another unit is shown as soon as the shared transformer takes it; the model stays in pixels.
    transformer->setUnitType(IFUnitCentimeters);
    // 13 pixels at 300 dots per inch are 13 / 300 * 2.54 = 0.11 cm. The text changes although
    // neither the field nor the model was touched.
    EXPECT_EQ(field->stringValue(), QStringLiteral("0.11cm"));
    EXPECT_DOUBLE_EQ(model.value().toDouble(), 13);
    // Unbound, the number is shown as it is again.
    field->unbind(QStringLiteral("value"));
    // Unbinding drops the transformer, but the field keeps its own formatter, hence "px" and not
    // centimetres.
    EXPECT_EQ(field->stringValue(), QStringLiteral("13 px"));
    // A name that is not registered is logged, and the value shown without a transformer.
    testsupport::LogCapture log;
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"), QStringLiteral("NoSuchTransformer"));
    EXPECT_EQ(field->stringValue(), QStringLiteral("13 px"));
    EXPECT_EQ(log.captured().filter(QStringLiteral("no value transformer named NoSuchTransformer")).size(), 1);
    // Removes the shared entry, so that later tests do not find this transformer under the name.
    appkit::setValueTransformer(name, nullptr);
}

// The field is not typed into: a click on its text opens no editor and takes no keyboard focus.
TEST_F(StepperGesture, AClickOnTheTextTypesNothing)
{
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(field.get()));
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, QPoint(50, 11));
    EXPECT_FALSE(field->hasFocus());
    // An open editor would be a child widget, so an empty list shows that there is none.
    EXPECT_TRUE(field->findChildren<QWidget*>().isEmpty());
    QTest::keyClicks(field.get(), QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(field->doubleValue(), 10);
    field->setCanScrollAdjust(true);
    // Scroll adjusting lets the mouse change the number; it does not make the text editable.
    EXPECT_FALSE(field->cell().isEditable());
}

TEST_F(StepperGesture, DrawsAWhiteCapsuleWithGreyOutline)
{
    field->setDoubleValue(42);
    const QImage image = field->grab().toImage();
    // The pixel positions below count on one image pixel per point, so a scaled grab stops the
    // test here.
    ASSERT_EQ(image.width(), 100);
    // Inside the capsule near the top edge: white fill; the left end's corner: outside.
    EXPECT_EQ(image.pixelColor(50, 3), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::white));
    // The text "42" leaves dark pixels in the middle.
    int dark = 0;
    // Counts dark pixels in a block 30 wide and 14 high around the centre, clear of both arrows.
    // The low threshold of 5 keeps the check independent of the font.
    for (int x = 35; x < 65; ++x)
        for (int y = 4; y < 18; ++y)
            dark += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 5);
}

}  // namespace
