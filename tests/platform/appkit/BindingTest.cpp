/*
 * Checks how Binding ties a property of a control to a key path of a model, and how
 * ArrayController keeps a list with a selection and can itself be the model. A value goes from the
 * observed path through a transformer or placeholder into a Field; a typed value goes back through
 * the reverse transform into the model's setter. Transformers are found by name in a registry
 * shared by the process, so the fixture registers them before its tests and removes them after.
 * Because the Q_OBJECT classes are declared in a source file, the generated moc file has to be
 * included at the end.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <cmath>
#include <memory>

#include "appkit/ArrayController.h"
#include "appkit/Binding.h"
#include "appkit/ValueTransformer.h"

using namespace appkit;

namespace {

// A model object whose setter rounds on entry, as the models' numeric setters do.
class Band : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
public:
    // The starting width is stored as given; only the setter rounds.
    explicit Band(double width = 0) : m_width(width) {}
    double width() const { return m_width; }
    void setWidth(double width)
    {
        // Rounding comes before the comparison, so writing 5.7 to a width of 6 counts as no
        // change.
        width = std::round(width);
        // An unchanged width emits nothing, which keeps a write that alters nothing from notifying
        // observers.
        if (width == m_width)
            return;
        // Stored before the signal, since observers read width() back while it is being emitted.
        m_width = width;
        Q_EMIT widthChanged();
    }
Q_SIGNALS:
    void widthChanged();

private:
    double m_width;
};

// An object without the key.
class Caption : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    QString text() const { return QStringLiteral("caption"); }
};

// A control as a binding sees it: a value property announced on change, and an enabled flag.
class Field : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
public:
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value)
    {
        // There is no equality check: the signal goes out even for the same value, and a listener
        // cannot tell typing from a programmatic write by the signal alone.
        m_value = value;
        Q_EMIT valueChanged();
    }
    bool isEnabled() const { return m_enabled; }
    // The enabled property has no NOTIFY signal, so the tests read it directly after each change.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // What typing does: the control changes its value and announces it.
    void type(const QVariant& value) { setValue(value); }
Q_SIGNALS:
    void valueChanged();

private:
    QVariant m_value;
    bool m_enabled = true;
};

// Pixels shown as tenths: 3 ↔ "30".
class TimesTen : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override
    {
        return value.isValid() ? QVariant(QString::number(value.toDouble() * 10)) : QVariant();
    }
    // "57" becomes 5.7. Text that is not a number parses as 0.
    QVariant reverseTransformedValue(const QVariant& value) const override { return value.toString().toDouble() / 10; }
};

// Negates for display, so a width of 3 is shown as -3, and declares that there is no way back.
class OneWay : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override { return -value.toDouble(); }
    bool allowsReverseTransformation() const override { return false; }
};

// Registers both transformers around each test, because BindingOptions refers to them by name
// only.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setValueTransformer(QStringLiteral("TimesTen"), std::make_shared<TimesTen>());
        setValueTransformer(QStringLiteral("OneWay"), std::make_shared<OneWay>());
    }
    void TearDown() override
    {
        // Registering nullptr takes the name out again, so later tests in the same process do not
        // find it.
        setValueTransformer(QStringLiteral("TimesTen"), nullptr);
        setValueTransformer(QStringLiteral("OneWay"), nullptr);
    }
};

// Follows one value both ways, including the correction the model makes to what was typed.
TEST_F(BindingTest, RoundTripThroughANamedTransformer)
{
    Band band(3);
    Field field;
    BindingOptions options;
    options.valueTransformerName = QStringLiteral("TimesTen");
    // Binding fills the field at once, before any change signal: 3 is shown as "30".
    ASSERT_NE(Binding::bind(&field, "value", &band, QStringLiteral("width"), options), nullptr);
    EXPECT_EQ(field.value(), QStringLiteral("30"));

    band.setWidth(4);
    EXPECT_EQ(field.value(), QStringLiteral("40"));

    // The typed text passes through the reverse transform to 5.7, the setter keeps 6, and the
    // forward transform of 6 is written back over the text.
    field.type(QStringLiteral("57"));
    EXPECT_EQ(band.width(), 6);                          // 5.7 rounded by the model
    EXPECT_EQ(field.value(), QStringLiteral("60"));      // the field shows what the model kept

    // After unbinding, the field keeps its last text while the model moves on to 9.
    Binding::unbind(&field, "value");
    band.setWidth(9);
    EXPECT_EQ(field.value(), QStringLiteral("60"));
    EXPECT_EQ(Binding::bindingFor(&field, "value"), nullptr);
}

TEST_F(BindingTest, AOneWayTransformerMakesTheBindingDisplayOnly)
{
    Band band(3);
    Field field;
    BindingOptions options;
    options.valueTransformerName = QStringLiteral("OneWay");
    Binding::bind(&field, "value", &band, QStringLiteral("width"), options);
    EXPECT_EQ(field.value().toDouble(), -3);
    // The typed 12 stays out of the model because the transformer allows no reverse
    // transformation.
    field.type(12);
    EXPECT_EQ(band.width(), 3);
}

// One field is bound to the whole selection, so its content depends on whether the selected
// objects agree, differ or lack the key.
TEST_F(BindingTest, EachMarkerShowsItsPlaceholderAndNothingToEditDisables)
{
    Band narrow(2), wide(8), alsoNarrow(2);
    Caption caption;
    ArrayController controller;
    // Has to come before the empty selection is set, since a controller that avoids one refuses it
    // while it has content.
    controller.setAvoidsEmptySelection(false);
    // Indexes used below: 0 has width 2, 1 has width 8, 2 has width 2 again, and 3 has no width at
    // all.
    controller.setContent({&narrow, &wide, &alsoNarrow, &caption});
    controller.setSelectionIndexes({});

    Field field;
    BindingOptions options;
    options.noSelectionPlaceholder = QStringLiteral("No Selection");
    options.multipleValuesPlaceholder = QStringLiteral("Multiple");
    options.notApplicablePlaceholder = QStringLiteral("N/A");
    Binding::bind(&field, "value", &controller, QStringLiteral("selection.width"), options);

    EXPECT_EQ(field.value(), QStringLiteral("No Selection"));
    // With nothing selected there is no object to write into, so the binding disables the field.
    EXPECT_FALSE(field.isEnabled());

    controller.setSelectionIndexes({0, 1});
    EXPECT_EQ(field.value(), QStringLiteral("Multiple"));
    // Differing values leave the field enabled, because typing can still give them all one value.
    EXPECT_TRUE(field.isEnabled());

    // Two objects that both answer 2 count as one value, so the number is shown and no
    // placeholder.
    controller.setSelectionIndexes({0, 2});
    EXPECT_EQ(field.value().toDouble(), 2);

    // One selected object without the key is enough for the not-applicable placeholder, even
    // though the other has a width.
    controller.setSelectionIndexes({0, 3});
    EXPECT_EQ(field.value(), QStringLiteral("N/A"));
    EXPECT_FALSE(field.isEnabled());

    // Typing into a multiple selection sets every selected object.
    controller.setSelectionIndexes({0, 1});
    field.type(5);
    EXPECT_EQ(narrow.width(), 5);
    EXPECT_EQ(wide.width(), 5);
    // Both widths are now 5, so the field shows the number instead of the placeholder.
    EXPECT_EQ(field.value().toDouble(), 5);

    // A selected object's change reaches the field.
    wide.setWidth(7);
    // The widths are 5 and 7, so a change in a single selected object brings the placeholder back.
    EXPECT_EQ(field.value(), QStringLiteral("Multiple"));
}

TEST_F(BindingTest, NoneShowsTheNullPlaceholderAndAMissingPropertyIsRefused)
{
    QObject model;
    model.setProperty("title", QVariant());
    Field field;
    BindingOptions options;
    options.nullPlaceholder = QStringLiteral("Untitled");
    Binding::bind(&field, "value", &model, QStringLiteral("title"), options);
    EXPECT_EQ(field.value(), QStringLiteral("Untitled"));
    // The refusal concerns the control's side: Field has no property of that name, so no binding
    // is made and null is returned.
    EXPECT_EQ(Binding::bind(&field, "noSuchProperty", &model, QStringLiteral("title")), nullptr);
}

// The binding survives the death of the object it observes and treats it like an empty selection.
TEST_F(BindingTest, AnObservedObjectThatGoesAwayLeavesTheControlAtNoSelection)
{
    auto band = std::make_unique<Band>(3);
    Field field;
    BindingOptions options;
    options.noSelectionPlaceholder = QStringLiteral("none");
    Binding* binding = Binding::bind(&field, "value", band.get(), QStringLiteral("width"), options);
    // Destroys the model while the binding still refers to it; the binding pointer stays usable
    // for the refresh that follows.
    band.reset();
    binding->refresh();
    EXPECT_EQ(field.value(), QStringLiteral("none"));
    field.type(4);   // nothing to write into, no crash
}

// Walks the selection through insertions and removals, checking it by index and by object.
TEST(ArrayController, InsertedObjectsAreSelectedAndRemovalKeepsASelection)
{
    Band a(1), b(2), c(3), d(4);
    ArrayController controller;
    controller.addObject(&a);
    controller.addObject(&b);
    controller.addObject(&c);
    // Each added object becomes the selection in place of the one before, so after three additions
    // only index 2 is selected.
    EXPECT_EQ(controller.selectionIndexes(), QList<int>{2});
    EXPECT_EQ(controller.valueForBindingKeyPath(QStringLiteral("@count")), 3);
    EXPECT_EQ(controller.valueForBindingKeyPath(QStringLiteral("arrangedObjects.@count")), 3);

    controller.insertObject(&d, 1);   // a d b c
    EXPECT_EQ(controller.selectedObjects(), QList<QObject*>{&d});
    EXPECT_EQ(controller.selectionIndex(), 1);

    // Removes the selected objects, here only d.
    controller.remove();              // a b c: the object now at index 1 is selected
    EXPECT_EQ(controller.selectedObjects(), QList<QObject*>{&b});

    // Index 2 is c. Once it is gone the list ends at index 1, so the selection falls back to b.
    controller.setSelectionIndex(2);
    controller.remove();              // a b: the last one
    EXPECT_EQ(controller.selectedObjects(), QList<QObject*>{&b});

    controller.setSelectionIndexes({0, 1});
    controller.remove();
    EXPECT_EQ(controller.count(), 0);
    // A controller that avoids an empty selection still ends with none here, as there is no
    // content left to select.
    EXPECT_TRUE(controller.selectionIndexes().isEmpty());
    EXPECT_FALSE(controller.canRemove());
}

TEST(ArrayController, SelectionIndexesAreCheckedAndAnEmptySelectionIsAvoided)
{
    Band a(1), b(2), c(3);
    ArrayController controller;
    controller.setContent({&a, &b, &c});
    EXPECT_EQ(controller.selectionIndexes(), QList<int>{0});     // new content, nothing kept: the first
    // With three objects the valid indexes are 0 to 2: 7 and -1 are dropped, the repeated 2 counts
    // once, and the rest is sorted to 1, 2.
    EXPECT_TRUE(controller.setSelectionIndexes({2, 7, -1, 2, 1}));
    EXPECT_EQ(controller.selectionIndexes(), (QList<int>{1, 2}));
    EXPECT_FALSE(controller.setSelectionIndexes({}));             // refused while content exists
    EXPECT_EQ(controller.selectionIndexes(), (QList<int>{1, 2}));
    EXPECT_EQ(controller.valueForBindingKeyPath(QStringLiteral("selectionIndexes")).value<QList<int>>(), (QList<int>{1, 2}));

    // The selection follows objects, not positions: b and c were selected, b is gone, and c moves
    // from index 2 to 0.
    controller.setContent({&c, &a});                               // c is kept, at its new index
    EXPECT_EQ(controller.selectedObjects(), QList<QObject*>{&c});
    EXPECT_EQ(controller.selectionIndexes(), QList<int>{0});

    controller.setAvoidsEmptySelection(false);
    EXPECT_TRUE(controller.setSelectionIndexes({}));
    // -1 stands for no selection, and from there neither a next nor a previous step is offered.
    EXPECT_EQ(controller.selectionIndex(), -1);
    EXPECT_FALSE(controller.canSelectNext());
    EXPECT_FALSE(controller.canSelectPrevious());
}

TEST(ArrayController, SelectNextAndPreviousStopAtTheEnds)
{
    Band a, b, c;
    ArrayController controller;
    controller.setContent({&a, &b, &c});
    int signals = 0;
    // Connected after setContent, so the automatic selection of the first object is not counted.
    QObject::connect(&controller, &ArrayController::selectionIndexesChanged, [&] { ++signals; });
    EXPECT_FALSE(controller.canSelectPrevious());
    controller.selectPrevious();
    EXPECT_EQ(signals, 0);
    controller.selectNext();
    controller.selectNext();
    EXPECT_EQ(controller.selectionIndex(), 2);
    EXPECT_FALSE(controller.canSelectNext());
    controller.selectNext();
    EXPECT_EQ(controller.selectionIndex(), 2);
    controller.selectPrevious();
    EXPECT_EQ(controller.selectionIndex(), 1);
    // Only real moves signal: 0 to 1, 1 to 2 and 2 to 1. The two attempts past the ends are
    // silent.
    EXPECT_EQ(signals, 3);
    EXPECT_TRUE(controller.valueForBindingKeyPath(QStringLiteral("canRemove")).toBool());
}

// The controller's derived keys, such as the count, notify like ordinary properties, so bound
// controls need no refresh call.
TEST(ArrayController, ControlsBoundToItsOwnKeysFollowIt)
{
    Band a, b;
    ArrayController controller;
    Field count, canRemove;
    Binding::bind(&count, "value", &controller, QStringLiteral("arrangedObjects.@count"));
    Binding::bind(&canRemove, "value", &controller, QStringLiteral("canRemove"));
    EXPECT_EQ(count.value(), 0);
    EXPECT_FALSE(canRemove.value().toBool());
    controller.addObject(&a);
    controller.addObject(&b);
    EXPECT_EQ(count.value(), 2);
    EXPECT_TRUE(canRemove.value().toBool());
}

}  // namespace

#include "BindingTest.moc"
