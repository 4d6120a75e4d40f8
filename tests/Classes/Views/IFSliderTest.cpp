/*
 * These tests drive a slider with simulated mouse events and bound model changes, then read back
 * the value, the knob and the messages its target received. The fixture installs a manual clock as
 * the shared timer service before it creates the slider, so animation moves only when a test
 * advances that clock. The model and the recorder are joined: the recorder notes the model's value
 * when an action arrives, which shows the order of write and send.
 */
#include "IFSlider.h"

#include "ControlTestSupport.h"

#include "appkit/BindingMarker.h"
#include "foundation/ManualClock.h"

#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exposes the knob's position as the current style draws it, so that mouse events hit the handle
// whatever the platform's look.
class TestSlider : public IFSlider {
public:
    QPoint knobCentre()
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
    }
};

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock must be the shared timer service before the slider exists, so that no glide
        // runs on real time.
        foundation::TimerService::setShared(&clock);
        slider = std::make_unique<TestSlider>();
        slider->resize(200, 24);
        slider->setMinValue(0);
        slider->setMaxValue(2);
        slider->setDoubleValue(0.5);
        slider->setTarget(&recorder);
        slider->setAction("changed");
        recorder.model = &model;
        slider->show();
        // A fatal failure here skips the test body, so no test sends mouse events to a window that
        // is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slider.get()));
    }
    void TearDown() override
    {
        // The slider goes first, while the shared service still points at a live clock.
        slider.reset();
        foundation::TimerService::setShared(nullptr);
    }

    foundation::ManualClock clock;
    ControlRecorder recorder;
    ControlModel model;
    std::unique_ptr<TestSlider> slider;
};

TEST_F(SliderTest, DoubleClickResetsTheModelWithoutAnAction)
{
    model.setValue(0.5);
    slider->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    slider->setDefaultValue(1.0);
    slider->setDoubleClickResetsValue(true);
    // Qt delivers a double click as a click followed by a double-click event.
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, slider->knobCentre());
    QTest::mouseDClick(slider.get(), Qt::LeftButton, {}, slider->knobCentre());
    EXPECT_DOUBLE_EQ(model.value().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 1.0);
    // The default 1.0 in the range 0 to 2 is (1 - 0) / (2 - 0) = 0.5, so the knob stands at half
    // of kPositions.
    EXPECT_EQ(slider->sliderPosition(), IFSlider::kPositions / 2);
    // The first click tracked (the live-update pair); the double click sent no action.
    EXPECT_EQ(recorder.messages, (QStringList{"willStart", "didEnd"}));
    EXPECT_FALSE(slider->inLiveUpdate());
}

TEST_F(SliderTest, DoubleClickWithoutResetSendsTheDoubleAction)
{
    slider->setDoubleAction("doubleClicked");
    QTest::mouseDClick(slider.get(), Qt::LeftButton, {}, slider->knobCentre());
    EXPECT_EQ(recorder.messages.count("double"), 1);
    EXPECT_EQ(recorder.messages.count("action"), 0);
    // The value stays as it was: with the reset not switched on, a double click on the knob is
    // only reported.
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.5);
}

TEST_F(SliderTest, DragIsBracketedByTheLiveUpdatePair)
{
    model.setValue(0.5);
    slider->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    // The point is taken once, because the knob moves during the drag and the offsets 40 and 80
    // are measured from where it started.
    const QPoint knob = slider->knobCentre();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, knob);
    QTest::mouseMove(slider.get(), knob + QPoint(40, 0));
    QTest::mouseMove(slider.get(), knob + QPoint(80, 0));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, knob + QPoint(80, 0));
    // Three is the least a drag can give: willStart, one action and didEnd. How many actions the
    // two moves produce is left open.
    ASSERT_GE(recorder.messages.size(), 3);
    EXPECT_EQ(recorder.messages.first(), QStringLiteral("willStart"));
    EXPECT_EQ(recorder.messages.last(), QStringLiteral("didEnd"));
    EXPECT_GE(recorder.messages.count("action"), 1);
    EXPECT_GT(slider->doubleValue(), 0.5);
    // Each action saw the model already written.
    EXPECT_DOUBLE_EQ(recorder.modelValueAtAction.last().toDouble(), slider->doubleValue());
}

TEST_F(SliderTest, AnimatedValueIsClampedAndGlides)
{
    slider->setDoubleValueWithAnimation(5, true);
    // The value jumps to the clamped end, 2, at once; only presentationValue travels there from
    // 0.5.
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 2);
    // At 0.17 s the knob is still on its way; at 0.37 s in total it has arrived and no timer is
    // left behind.
    clock.advance(0.17);
    EXPECT_GT(slider->presentationValue(), 0.5);
    EXPECT_LT(slider->presentationValue(), 2);
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(slider->presentationValue(), 2);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
    // Without animation the value is kept unclamped; the knob stops at the end.
    slider->setDoubleValueWithAnimation(5, false);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 5);
    EXPECT_DOUBLE_EQ(slider->presentationValue(), 2);
    // Values set from code send the target nothing, with or without animation.
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(SliderTest, ModelChangesMoveTheKnobWithAnimation)
{
    model.setValue(0.5);
    slider->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    model.setValue(1.5);
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 1.5);
    // The clock has not moved yet, so the knob is still drawn at the old 0.5 although the value is
    // already 1.5.
    EXPECT_DOUBLE_EQ(slider->presentationValue(), 0.5);
    clock.advance(IFSlider::kAnimationSeconds + 0.05);
    EXPECT_DOUBLE_EQ(slider->presentationValue(), 1.5);
}

TEST_F(SliderTest, DefaultValueBindingIgnoresMarkers)
{
    model.setLimit(0.75);
    slider->bind(QStringLiteral("defaultValue"), &model, QStringLiteral("limit"));
    EXPECT_DOUBLE_EQ(slider->defaultValue(), 0.75);
    // A marker tells about the selection and is no number, so the last real default, 0.75, is kept
    // until the next number arrives.
    model.setLimit(appkit::markerValue(appkit::BindingMarker::NoSelection));
    EXPECT_DOUBLE_EQ(slider->defaultValue(), 0.75);
    model.setLimit(appkit::markerValue(appkit::BindingMarker::NotApplicable));
    EXPECT_DOUBLE_EQ(slider->defaultValue(), 0.75);
    model.setLimit(1.25);
    EXPECT_DOUBLE_EQ(slider->defaultValue(), 1.25);
    // Nil is treated differently from a marker: it sets the default to 0.
    slider->setNilValueForKey(QStringLiteral("defaultValue"));
    EXPECT_DOUBLE_EQ(slider->defaultValue(), 0);
}

}  // namespace
