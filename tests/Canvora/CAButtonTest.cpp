/*
 * Checks a single layer button: the shadow, effects and animations that go with each highlight
 * state, and how enabling, selecting, firing and a bound model property move it between states.
 * ButtonFixture gives each test a fresh 25 by 31 button with instant animations. FlipModel is the
 * bound object, with two boolean properties so that a binding can be moved from one to the other.
 * Selection shows as state 1, a press as 2, and disabling as 5 together with a lower opacity.
 */
#include "CAButton.h"

#include <QObject>
#include <QVector4D>

#include <gtest/gtest.h>

namespace {

// A model with one boolean key, as the inspectors bind the flip buttons.
class FlipModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool flipped READ flipped WRITE setFlipped NOTIFY flippedChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
public:
    bool flipped() const { return m_flipped; }
    // Emits on every call, also when the value stays the same, so a test gets a notification from
    // each write.
    void setFlipped(bool on)
    {
        m_flipped = on;
        Q_EMIT flippedChanged();
    }
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool on)
    {
        m_mirrored = on;
        Q_EMIT mirroredChanged();
    }
Q_SIGNALS:
    // These are the NOTIFY signals of the two properties, which lets an observer that knows just a
    // property's name find its signal through the meta-object.
    void flippedChanged();
    void mirroredChanged();

private:
    bool m_flipped = false;
    bool m_mirrored = false;
};

struct ButtonFixture : ::testing::Test {
    void SetUp() override { appkit::Layer::setInstantAnimations(true); }
    void TearDown() override { appkit::Layer::setInstantAnimations(false); }

    // A null image is enough, as no test here looks at the icon's pixels.
    std::shared_ptr<CAButton> button = CAButton::make(foundation::Size(25, 31), QImage(), "Button1");
    appkit::InputEvent click = appkit::InputEvent::mouse(appkit::InputEvent::Type::LeftMouseUp, {5, 5});
};

TEST_F(ButtonFixture, AtCreationTheButtonIsAnEnabledMomentaryButtonWithABlueShadowColour)
{
    EXPECT_EQ(button->bounds(), foundation::Rect(0, 0, 25, 31));
    EXPECT_EQ(button->name(), "Button1");
    EXPECT_EQ(button->contentsGravity(), appkit::Layer::Gravity::Center);
    EXPECT_EQ(button->valueForKey("shadowColor").value<QColor>(), QColor::fromRgbF(0.11f, 0.34f, 0.85f, 1));
    // The shadow has its colour from the start but draws nothing until a state raises the opacity.
    EXPECT_FLOAT_EQ(button->shadowOpacity(), 0);
    EXPECT_EQ(button->buttonType(), CAButton::Momentary);
    EXPECT_EQ(button->highlightState(), 0u);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isSelected());
    EXPECT_FALSE(button->actionForKey("position").has_value());
    EXPECT_FALSE(button->actionForKey("bounds").has_value());
    // An image that can't be loaded gives no button at all, so callers of this maker have to test
    // the result.
    EXPECT_FALSE(CAButton::makeWithImagePath(foundation::Size(25, 31), "/nonexistent/icon.png", "B"));
}

TEST_F(ButtonFixture, EachHighlightStateSetsItsShadowEffectsAndAnimations)
{
    struct Case {
        unsigned state;
        QColor shadowColor;
        float shadowOpacity;
        // A negative radius means the state's radius is not checked.
        double shadowRadius;
        // Name of the single effect the state installs; empty means that the button must have
        // none.
        QString effect;
        QStringList animations;
    };
    // The colour set at creation; states 0, 3 and 5 are expected to show it too.
    const QColor blueShadow = QColor::fromRgbF(0.11f, 0.34f, 0.85f, 1);
    const Case cases[] = {
        {0, blueShadow, 0, -1, {}, {}},
        {1, QColor::fromRgbF(0.12f, 0.5f, 1.0f, 1), 1, 1.5, "colormatrix", {}},
        {2, Qt::white, 0, 8, "Bloom", {"Throbbing"}},
        {3, blueShadow, 1, 5, "Colormatrix", {"ThrobbingColor", "ThrobbingShadow"}},
        {4, Qt::white, 0.75f, 1.0, {}, {}},
        {5, blueShadow, 0, -1, "colorcontrol", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A new button per case, so nothing left by the state before can satisfy or spoil a check.
        auto b = CAButton::make(foundation::Size(25, 31), QImage(), "B");
        b->setHighlightState(c.state);
        EXPECT_EQ(b->highlightState(), c.state);
        EXPECT_EQ(b->valueForKey("shadowColor").value<QColor>(), c.shadowColor);
        EXPECT_FLOAT_EQ(b->shadowOpacity(), c.shadowOpacity);
        if (c.shadowRadius >= 0) {
            EXPECT_DOUBLE_EQ(b->valueForKey("shadowRadius").toDouble(), c.shadowRadius);
        }
        if (c.effect.isEmpty()) {
            EXPECT_TRUE(b->effects().empty());
        } else {
            // Has to be an ASSERT, since indexing the first effect of an empty list below would be
            // undefined.
            ASSERT_EQ(b->effects().size(), 1u);
            EXPECT_EQ(b->effects()[0].name, c.effect);
        }
        QStringList keys = b->animationKeys();
        // The order of the keys is not part of the check, so they are sorted to match the
        // alphabetical lists in the table.
        keys.sort();
        EXPECT_EQ(keys, c.animations);
    }

    // The colour of state 1 turns the icon white; state 3 throbs its bias vector.
    button->setHighlightState(1);
    EXPECT_EQ(button->effectNamed("colormatrix")->parameters.value("inputBiasVector").value<QVector4D>(),
              QVector4D(1, 1, 1, 0));
    button->setHighlightState(3);
    // The path reaches the effect by its name, and case counts: state 3 calls its effect
    // "Colormatrix", state 1 "colormatrix". Renaming the effect without the path would leave the
    // throb with nothing to drive.
    EXPECT_EQ(button->animationForKey("ThrobbingColor")->keyPath, "filters.Colormatrix.inputBiasVector");
    EXPECT_TRUE(button->animationForKey("ThrobbingColor")->repeatsForever());
    EXPECT_TRUE(button->animationForKey("ThrobbingColor")->autoreverses);
    EXPECT_DOUBLE_EQ(button->animationForKey("ThrobbingColor")->duration, 0.8);
    // A value above 5 is kept and changes nothing else.
    button->setHighlightState(7);
    EXPECT_EQ(button->highlightState(), 7u);
    // Coming from state 3, both throbs are gone, so old animations are dropped even for a value
    // that sets up none of its own.
    EXPECT_TRUE(button->animationKeys().isEmpty());
}

TEST_F(ButtonFixture, LeavingThePressedAndPulseStatesRemovesTheirAnimations)
{
    button->setHighlightState(2);
    // Goes straight from pressed to pulse, without passing state 0, so the change itself has to
    // take the press animation away.
    button->setHighlightState(3);
    EXPECT_FALSE(button->animationForKey("Throbbing"));
    // White at alpha 0 draws nothing, so no tint of the press is left over.
    EXPECT_EQ(button->backgroundColor(), QColor::fromRgbF(1, 1, 1, 0));
    button->setHighlightState(0);
    EXPECT_FALSE(button->animationForKey("ThrobbingColor"));
    EXPECT_FALSE(button->animationForKey("ThrobbingShadow"));
}

TEST_F(ButtonFixture, DisablingDimsTheButtonUntilItIsEnabledAgain)
{
    button->setEnabled(false);
    EXPECT_FLOAT_EQ(button->opacity(), 0.4f);
    EXPECT_EQ(button->highlightState(), 5u);
    EXPECT_FALSE(button->isSelectable());
    button->setHighlightState(0);
    EXPECT_FLOAT_EQ(button->opacity(), 0.4f);  // only enabling raises it
    button->setEnabled(true);
    EXPECT_FLOAT_EQ(button->opacity(), 1.0f);
    EXPECT_EQ(button->highlightState(), 0u);
}

TEST_F(ButtonFixture, SelectingTheSameValueLeavesTheHighlightAlone)
{
    button->setHighlightState(2);
    // The button is already unselected, so this must do nothing; resetting the highlight here
    // would cut short the throb of a press in progress.
    button->setSelected(false);
    EXPECT_EQ(button->highlightState(), 2u);
    EXPECT_TRUE(button->animationForKey("Throbbing"));
    // A real change of value does replace the pressed state, with 1 for selected.
    button->setSelected(true);
    EXPECT_EQ(button->highlightState(), 1u);
}

TEST_F(ButtonFixture, FiringAMomentaryButtonUnselectsItAndRunsTheAction)
{
    QObject target;
    int fired = 0;
    CAButton* sender = nullptr;
    button->setSelected(true);
    EXPECT_TRUE(button->actionWithEvent(click));  // no target: nothing runs, still an answer
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->highlightState(), 0u);

    button->setSelected(true);
    // The handler receives the button by reference, so its address can be compared with the one
    // that was clicked.
    button->setAction(
        [&](QObject&, CAButton& from) {
            ++fired;
            sender = &from;
        },
        &target);
    EXPECT_TRUE(button->actionWithEvent(click));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sender, button.get());
    EXPECT_FALSE(button->isSelected());
}

TEST_F(ButtonFixture, AToggleFlipsAndWritesItsBoundModel)
{
    FlipModel model;
    button->setButtonType(CAButton::Toggle);
    button->bind(CAButton::kValueBinding, &model, "flipped");
    // One click flips the selection, sets the highlight to match and writes the new value to the
    // model; the second click takes all three back.
    button->actionWithEvent(click);
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->highlightState(), 1u);
    EXPECT_TRUE(model.flipped());
    button->actionWithEvent(click);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->highlightState(), 0u);
    EXPECT_FALSE(model.flipped());

    // The model leads too.
    model.setFlipped(true);
    // The other direction: the model's change alone, without a click, updates both selection and
    // highlight.
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->highlightState(), 1u);
}

TEST_F(ButtonFixture, BindingAgainReplacesTheBindingAndAMomentaryButtonIgnoresTheModel)
{
    FlipModel model;
    button->setButtonType(CAButton::Toggle);
    button->bind(CAButton::kValueBinding, &model, "flipped");
    // Binding the same name a second time drops the first property, so the change to "flipped"
    // below must go unheard.
    button->bind(CAButton::kValueBinding, &model, "mirrored");
    model.setFlipped(true);
    EXPECT_FALSE(button->isSelected());
    model.setMirrored(true);
    EXPECT_TRUE(button->isSelected());

    auto momentary = CAButton::make(foundation::Size(25, 30), QImage(), "M");
    momentary->bind(CAButton::kValueBinding, &model, "flipped");
    // The value is already true from above, so it is lowered first to give the momentary button a
    // real change to true to ignore.
    model.setFlipped(false);
    model.setFlipped(true);
    EXPECT_FALSE(momentary->isSelected());

    button->unbind(CAButton::kValueBinding);
    EXPECT_EQ(button->observedObjectForValue(), nullptr);
    model.setMirrored(false);
    // Unbinding keeps the last selection: the button stays selected although "mirrored" has gone
    // to false.
    EXPECT_TRUE(button->isSelected());
}

TEST_F(ButtonFixture, ADisabledBoundToggleStillFollowsTheModel)
{
    FlipModel model;
    button->setButtonType(CAButton::Toggle);
    button->bind(CAButton::kValueBinding, &model, "flipped");
    button->setEnabled(false);
    model.setFlipped(true);
    EXPECT_TRUE(button->isSelected());
    // Disabling had set state 5, and the model's change writes 1 over it.
    EXPECT_EQ(button->highlightState(), 1u);
    model.setFlipped(false);
    // Going back to false gives 0, not the 5 of a disabled button, so the highlight alone can't
    // tell whether a bound button is enabled.
    EXPECT_EQ(button->highlightState(), 0u);
}

}  // namespace

#include "CAButtonTest.moc"
