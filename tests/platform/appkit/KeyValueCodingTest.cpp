/*
 * Checks reading, writing and observing values by dotted key paths over QObject properties and
 * nested maps, and the registry of named value transformers. A path is resolved key by key: an
 * object answers through its properties and a map through its entries. A missing value in the
 * middle ends the walk quietly, while an undefined key is logged, so many checks look at both the
 * result and the log. The transformer registry is shared by the process, so each test takes its
 * names out again.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <vector>

#include "LogCapture.h"
#include "appkit/KeyValueCoding.h"

using namespace appkit;

namespace {

// The inner object of the paths, reached through Border's stroke property.
class Stroke : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
public:
    double width() const { return m_width; }
    void setWidth(double width)
    {
        // Setting the same width again emits nothing, so observers see real changes only.
        if (width == m_width)
            return;
        m_width = width;
        Q_EMIT widthChanged();
    }
Q_SIGNALS:
    void widthChanged();

private:
    double m_width = 1;
};

// Offers one property of each sort a path can meet: text, a float that needs conversion, an
// object, a map and a constant without setter or signal.
class Border : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(Stroke* stroke READ stroke WRITE setStroke NOTIFY strokeChanged)
    Q_PROPERTY(QVariantMap attributes READ attributes WRITE setAttributes NOTIFY attributesChanged)
    Q_PROPERTY(int kind READ kind CONSTANT)
public:
    QString name() const { return m_name; }
    void setName(const QString& name)
    {
        m_name = name;
        Q_EMIT nameChanged(name);
    }
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity)
    {
        // Stored first, so that an observer reading during the signal gets the new value.
        m_opacity = opacity;
        Q_EMIT opacityChanged();
    }
    Stroke* stroke() const { return m_stroke; }
    void setStroke(Stroke* stroke)
    {
        m_stroke = stroke;
        Q_EMIT strokeChanged();
    }
    QVariantMap attributes() const { return m_attributes; }
    void setAttributes(const QVariantMap& attributes)
    {
        m_attributes = attributes;
        Q_EMIT attributesChanged();
    }
    int kind() const { return 4; }
Q_SIGNALS:
    void nameChanged(const QString& name);  // a signal with an argument still notifies
    void opacityChanged();
    void strokeChanged();
    void attributesChanged();

private:
    QString m_name = QStringLiteral("Outer");
    float m_opacity = 1;
    // A plain pointer that Border does not own; the tests keep the strokes alive and may set it to
    // null.
    Stroke* m_stroke = nullptr;
    // A map inside a map, so that attributes.Color.Red takes two steps past the property.
    QVariantMap m_attributes{{QStringLiteral("Color"), QVariantMap{{QStringLiteral("Red"), 1.0f}}}};
};

TEST(KeyValueCoding, ReadsAlongKeyPaths)
{
    Border border;
    Stroke stroke;
    stroke.setWidth(3);
    border.setStroke(&stroke);
    // A dynamic property, not declared in the class, is read like a declared one.
    border.setProperty("dynamicLabel", QStringLiteral("label"));

    // Each row gives a path, the value it must yield and whether reading it must log. A missing
    // map entry is simply none, whereas an undefined property or an empty key is an error.
    struct Case {
        const char* path;
        QVariant expected;
        bool logged;
    } cases[] = {
        {"name", QStringLiteral("Outer"), false},
        {"kind", 4, false},
        {"stroke.width", 3.0, false},
        {"attributes.Color.Red", 1.0f, false},
        {"attributes.Missing", QVariant(), false},
        {"attributes.Missing.Deeper", QVariant(), false},
        {"dynamicLabel", QStringLiteral("label"), false},
        {"undefinedKey", QVariant(), true},
        {"stroke.undefinedKey", QVariant(), true},
        {"name.length", QVariant(), true},  // a string has no keys
        {"stroke..width", QVariant(), true},
        {"", QVariant(), true},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so that one row's messages do not count for the next.
        testsupport::LogCapture log;
        const QVariant value = valueForKeyPath(&border, QLatin1String(c.path));
        EXPECT_EQ(value, c.expected) << c.path;
        // Compared separately because QVariant can hold numbers of different types equal, so a
        // float returned as a double could pass the check above.
        EXPECT_EQ(value.typeId(), c.expected.typeId()) << c.path;
        EXPECT_EQ(!log.captured().isEmpty(), c.logged) << c.path;
    }

    // A null object along the path reads as none, quietly.
    border.setStroke(nullptr);
    testsupport::LogCapture log;
    EXPECT_FALSE(valueForKeyPath(&border, QStringLiteral("stroke.width")).isValid());
    EXPECT_FALSE(valueForKey(nullptr, QStringLiteral("name")).isValid());
    EXPECT_TRUE(log.captured().isEmpty());
}

// Writes along a path must convert, refuse or remove as each row says, and a refused write must
// leave the old value.
TEST(KeyValueCoding, WritesThroughSettersAndRefusesWhatItCannot)
{
    Border border;
    Stroke stroke;
    border.setStroke(&stroke);
    Stroke replacement;
    replacement.setWidth(7);
    // A plain QObject, used to show that an object property takes only objects of its own class.
    QObject notAStroke;

    struct Case {
        const char* path;
        QVariant value;
        bool ok;
        const char* readBack;
        QVariant expected;
    } cases[] = {
        {"name", QStringLiteral("Inner"), true, "name", QStringLiteral("Inner")},
        {"opacity", 0.25, true, "opacity", 0.25f},  // converted to the property's type
        {"stroke.width", qint64(5), true, "stroke.width", 5.0},
        {"attributes.Color.Green", 0.5f, true, "attributes.Color.Green", 0.5f},
        {"attributes.Color.Red", QVariant(), true, "attributes.Color.Red", QVariant()},  // none removes the entry
        {"attributes.Missing.Deeper", 1, false, "attributes.Missing", QVariant()},
        {"undefinedKey", 1, false, "undefinedKey", QVariant()},
        {"kind", 7, false, "kind", 4},
        {"opacity", QStringLiteral("not a number"), false, "opacity", 0.25f},
        {"name.length", 3, false, "name", QStringLiteral("Inner")},
        {"stroke", QVariant::fromValue(&notAStroke), false, "stroke.width", 5.0},  // wrong class of object
        {"stroke", QVariant::fromValue<QObject*>(&replacement), true, "stroke.width", 7.0},
    };
    // The rows share one border, so their order matters: the refused text leaves the opacity of
    // 0.25 set earlier, and the refused object leaves the stroke with width 5.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(setValueForKeyPath(&border, QLatin1String(c.path), c.value), c.ok) << c.path;
        // The write below a missing map entry is refused too, but its log is left unchecked.
        if (!c.ok && QByteArray(c.path) != "attributes.Missing.Deeper") {
            EXPECT_FALSE(log.captured().isEmpty()) << c.path;
        }
        testsupport::LogCapture quiet;
        // Reads back after failures as well, which shows that a refused write changed nothing.
        EXPECT_EQ(valueForKeyPath(&border, QLatin1String(c.readBack)), c.expected) << c.path;
    }
    // Writing none deleted Red instead of storing an empty entry, so Green alone remains.
    EXPECT_EQ(border.attributes().value(QStringLiteral("Color")).toMap().keys(), QStringList{QStringLiteral("Green")});

    border.setStroke(nullptr);
    testsupport::LogCapture log;
    EXPECT_FALSE(setValueForKeyPath(&border, QStringLiteral("stroke.width"), 2));
    EXPECT_TRUE(log.captured().isEmpty()) << "a write to nothing is not an error";
}

// An observation reports the value at the end of the path, whichever object along it changes.
TEST(KeyValueCoding, ObservationFollowsThePathUntilRemoved)
{
    Border border;
    Stroke first, second;
    first.setWidth(1);
    second.setWidth(10);
    border.setStroke(&first);

    std::vector<QVariant> seen;
    // The current width of 1 is not reported on registration; the first value seen is the 2 set
    // below.
    KeyValueObservation observation = observeValueForKeyPath(&border, QStringLiteral("stroke.width"), [&](const QVariant& v) { seen.push_back(v); });
    ASSERT_TRUE(observation.isActive());

    first.setWidth(2);
    border.setStroke(&second);  // the path now leads to the second stroke
    first.setWidth(3);          // no longer on the path
    second.setWidth(11);
    border.setStroke(nullptr);
    // Five changes give four values: 2, then 10 from the switch of strokes, 11, and an invalid
    // value for the null stroke. The 3 is absent because the first stroke had left the path.
    EXPECT_EQ(seen, (std::vector<QVariant>{2.0, 10.0, 11.0, QVariant()}));

    observation.remove();
    EXPECT_FALSE(observation.isActive());
    border.setStroke(&second);
    // Still four, since the removed observation no longer reports the stroke put back.
    EXPECT_EQ(seen.size(), 4u);

    // Entries of a map property change with the map.
    QVariant red;
    KeyValueObservation colour = observeValueForKeyPath(&border, QStringLiteral("attributes.Color.Red"), [&](const QVariant& v) { red = v; });
    // The write reaches the nested entry but is announced by the signal of the whole attributes
    // property.
    ASSERT_TRUE(setValueForKeyPath(&border, QStringLiteral("attributes.Color.Red"), 0.5f));
    EXPECT_EQ(red, QVariant(0.5f));

    // A signal with arguments notifies too; a key without NOTIFY signal cannot be observed.
    QString lastName;
    KeyValueObservation names = observeValueForKeyPath(&border, QStringLiteral("name"), [&](const QVariant& v) { lastName = v.toString(); });
    border.setName(QStringLiteral("Renamed"));
    EXPECT_EQ(lastName, QStringLiteral("Renamed"));
    // kind can be read but never announces a change, so the observation comes back inactive.
    EXPECT_FALSE(observeValueForKeyPath(&border, QStringLiteral("kind"), [](const QVariant&) {}).isActive());
    EXPECT_FALSE(observeValueForKeyPath(&border, QStringLiteral("undefinedKey"), [](const QVariant&) {}).isActive());
}

// Overrides the forward direction only. Negation is its own inverse, and the inherited reverse
// turns -2.5 back into 2.5.
class Negate : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override { return -value.toDouble(); }
};

// Display only: 0.5 becomes 50, and the reverse is declared unavailable.
class Percentage : public ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override { return value.toDouble() * 100; }
    bool allowsReverseTransformation() const override { return false; }
};

TEST(ValueTransformer, RegistryByName)
{
    setValueTransformer(QStringLiteral("NegateTransformer"), std::make_shared<Negate>());
    setValueTransformer(QStringLiteral("PercentageTransformer"), std::make_shared<Percentage>());
    const auto negate = valueTransformerForName(QStringLiteral("NegateTransformer"));
    ASSERT_TRUE(negate);
    EXPECT_EQ(negate->transformedValue(2.5), QVariant(-2.5));
    EXPECT_EQ(negate->reverseTransformedValue(-2.5), QVariant(2.5));

    const auto percentage = valueTransformerForName(QStringLiteral("PercentageTransformer"));
    EXPECT_EQ(percentage->transformedValue(0.5), QVariant(50.0));
    testsupport::LogCapture log;
    // Asking for the forbidden reverse gives an invalid value and a log entry, not a guess.
    EXPECT_FALSE(percentage->reverseTransformedValue(50.0).isValid());
    EXPECT_FALSE(log.captured().isEmpty());

    // An unknown name gives a null pointer, so callers have to test the result before using it.
    EXPECT_FALSE(valueTransformerForName(QStringLiteral("Unknown")));
    setValueTransformer(QStringLiteral("PercentageTransformer"), nullptr);
    EXPECT_FALSE(valueTransformerForName(QStringLiteral("PercentageTransformer")));
    setValueTransformer(QStringLiteral("NegateTransformer"), nullptr);
}

// Four threads register and look up names at once, so the registry has to guard its own state.
TEST(ValueTransformer, RegistrationFromManyThreads)
{
    std::vector<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop changes it while the thread is already running.
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < 100; ++i) {
                // i % 10 makes each thread register its ten names ten times over. The thread
                // number in the name keeps the threads from sharing a key, though they share the
                // registry.
                const QString name = QStringLiteral("T%1-%2").arg(t).arg(i % 10);
                setValueTransformer(name, std::make_shared<Negate>());
                valueTransformerForName(name);
            }
        }));
        threads.back()->start();
    }
    for (QThread* thread : threads) {
        // The thread must have finished before it is deleted; destroying a running QThread aborts
        // the program.
        thread->wait();
        delete thread;
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("T%1-%2").arg(t).arg(i);
            // All forty names must have survived the parallel writes; each is removed once it has
            // been checked.
            EXPECT_TRUE(valueTransformerForName(name)) << qPrintable(name);
            setValueTransformer(name, nullptr);
        }
    }
}

}  // namespace

#include "KeyValueCodingTest.moc"
