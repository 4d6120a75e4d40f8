/*
 * Drives a spin box and a line edit bound to an array controller's selection and checks that
 * values travel both ways. Typing in a widget has to reach the selected stroke, and a change of
 * selection has to reach the widget. The strokes announce changes through Qt signals, and they are
 * declared before the controller and the widgets, so they are destroyed last.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "appkit/ArrayController.h"
#include "appkit/Binding.h"

using namespace appkit;

namespace {

class Stroke : public QObject {
    Q_OBJECT
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    int width() const { return m_width; }
    void setWidth(int width)
    {
        if (width == m_width)
            return;
        m_width = width;
        Q_EMIT widthChanged();
    }
    QString name() const { return m_name; }
    void setName(const QString& name)
    {
        m_name = name;
        Q_EMIT nameChanged();
    }
Q_SIGNALS:
    void widthChanged();
    void nameChanged();

private:
    int m_width = 3;
    QString m_name;
};

TEST(WidgetBinding, ASpinBoxAndALineEditFollowTheSelectionBothWays)
{
    Stroke a, b;
    b.setWidth(8);
    ArrayController strokes;
    strokes.setContent({&a, &b});
    QSpinBox spin;
    spin.setRange(0, 100);
    QLineEdit name;
    BindingOptions options;
    options.multipleValuesPlaceholder = QStringLiteral("Multiple values");
    Binding::bind(&spin, "value", &strokes, QStringLiteral("selection.width"));
    Binding::bind(&name, "text", &strokes, QStringLiteral("selection.name"), options);
    EXPECT_EQ(spin.value(), 3);

    spin.setFocus();
    // Selecting the old text makes the typed digits replace the 3; otherwise they would be
    // inserted beside it.
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("17"));
    EXPECT_EQ(a.width(), 17);

    strokes.setSelectionIndex(1);
    EXPECT_EQ(spin.value(), 8);
    a.setName(QStringLiteral("inner"));
    b.setName(QStringLiteral("outer"));
    // The two names differ, so there is no single text to show: the placeholder appears, and the
    // field has to stay editable.
    strokes.setSelectionIndexes({0, 1});
    EXPECT_EQ(name.text(), QStringLiteral("Multiple values"));
    EXPECT_TRUE(name.isEnabled());
    name.setText(QStringLiteral("both"));   // textChanged writes to every selected stroke
    EXPECT_EQ(a.name(), QStringLiteral("both"));
    EXPECT_EQ(b.name(), QStringLiteral("both"));
}

}  // namespace

#include "WidgetBindingTest.moc"
