// The attribute-table mechanism on a small class of its own: kinds, absent rules, read order,
// migration rows, row filters, and the generic checks every model class's test runs.
#include <gtest/gtest.h>

#include "AttributeTableChecks.h"
#include "IFAttributeTable.h"

namespace {

// Dictionary keys of the sample's rows, held as plain character arrays for the table; k() turns
// them into the QString keys that the dictionaries use.
inline constexpr char kSampleOn[] = "SampleOn";
inline constexpr char kSampleCount[] = "SampleCount";
inline constexpr char kSampleLevel[] = "SampleLevel";
inline constexpr char kSampleStyle[] = "SampleStyle";
inline constexpr char kSampleOutside[] = "SampleOutside";
inline constexpr char kSampleColor[] = "SampleColor";
inline constexpr char kSampleName[] = "SampleName";
inline constexpr char kSampleData[] = "SampleData";
inline constexpr char kSampleItems[] = "SampleItems";
// Older forms: the name under another key, and a switch that cleared the count.
inline constexpr char kSampleOlderName[] = "SampleTitle";
inline constexpr char kSampleCounting[] = "SampleCounting";

// A small model whose attributes are written and read through one table. Count and style start at
// values other than those a missing key gives them, 0 against 5 and 2 against 0, so a default that
// was applied can be told from a field left alone.
struct Sample {
    bool on = false;
    qint64 count = 0;
    double level = 1;
    qint64 style = 2;
    bool outside = false;
    QVariantMap color;
    QString name;
    QByteArray data;
    QVariantList items;
    // Filled by the readers of on, count, level and style, and never cleared, so a test of the
    // order needs a fresh object.
    QStringList readOrder;

    QVariantMap attributes() const { return IFAttributesFromTable(table(), *this); }
    void setAttributes(const QVariantMap& d) { IFApplyAttributesFromTable(table(), *this, d); }

    // A row gives key, kind, writer, read step, reader, rule for a missing key, fixed value, a
    // note and a change to the whole dictionary; trailing parts may be left out. Rows without a
    // writer are migrations, there for reading older forms.
    static const std::vector<IFAttributeKey<Sample>>& table()
    {
        namespace V = IFAttributeValues;
        using K = IFAttributeKind;
        using A = IFAttributeAbsent;
        using Value = const QVariant*;
        using Dict = const QVariantMap&;
        // Built once and shared by all samples, so rows must keep no state of their own: the
        // object to work on is passed to the writers and readers.
        static const std::vector<IFAttributeKey<Sample>> rows = {
            // A row of the five original fields: the reader sees a missing key as null.
            {kSampleOn, K::Boolean, [](const Sample& s) { return std::optional(V::boolean(s.on)); }, 10,
             [](Sample& s, Value v, Dict) {
                 s.readOrder.append(QStringLiteral("on"));
                 // Null means that the key was missing, and the current value then stays.
                 if (v)
                     s.on = v->toBool();
             }},
            {kSampleCount, K::Integer, [](const Sample& s) { return std::optional(V::integer(s.count)); }, 30,
             [](Sample& s, Value v, Dict) {
                 s.readOrder.append(QStringLiteral("count"));
                 // Needs no null test: with a Fixed rule the reader is handed the fixed value,
                 // here 5, when the key is missing.
                 s.count = v->toLongLong();
             },
             A::Fixed, qint64(5)},
            // Absent: the current level, held to 0…4.
            {kSampleLevel, K::Real, [](const Sample& s) { return std::optional(V::real(s.level)); }, 20,
             [](Sample& s, Value v, Dict) {
                 s.readOrder.append(QStringLiteral("level"));
                 // The limit holds for a missing key too: a level of 9 set directly on the field
                 // comes down to 4.
                 s.level = std::clamp(v ? v->toDouble() : s.level, 0.0, 4.0);
             }},
            {kSampleStyle, K::RealAsInteger, [](const Sample& s) { return std::optional(V::realAsInteger(s.style)); }, 10,
             [](Sample& s, Value v, Dict) {
                 s.readOrder.append(QStringLiteral("style"));
                 // Stored as a float but read as a whole number: 7 is written as 7.0, and a stored
                 // 2.9 is read as 2.
                 s.style = v->toLongLong();
             },
             A::Fixed, qint64(0)},
            {kSampleOutside, K::RealAsBoolean, [](const Sample& s) { return std::optional(V::realAsBoolean(s.outside)); },
             40, [](Sample& s, Value v, Dict) { s.outside = v->toBool(); }, A::Fixed, false},
            {kSampleColor, K::Color,
             [](const Sample& s) -> std::optional<QVariant> {
                 // An empty colour gives no value to write. As the rule for a missing key is
                 // Unchanged, reading a dictionary without a colour keeps the one the object has.
                 if (s.color.isEmpty())
                     return std::nullopt;
                 return QVariant(s.color);
             },
             40, [](Sample& s, Value v, Dict) { s.color = v->toMap(); }, A::Unchanged},
            {kSampleName, K::String, [](const Sample& s) { return std::optional(QVariant(s.name)); }, 40,
             [](Sample& s, Value v, Dict) { s.name = v->toString(); }, A::Fixed, QString()},
            {kSampleData, K::Data, [](const Sample& s) { return std::optional(QVariant(s.data)); }, 40,
             [](Sample& s, Value v, Dict) {
                 // Text is accepted here as well as bytes and is taken as UTF-8, so data stored as
                 // a string can still be read.
                 s.data = v->typeId() == QMetaType::QString ? v->toString().toUtf8() : v->toByteArray();
             },
             A::Unchanged},
            {kSampleItems, K::Array, [](const Sample& s) { return std::optional(QVariant(s.items)); }, 40,
             [](Sample& s, Value v, Dict) { s.items = v->toList(); }, A::Fixed, QVariantList()},
            {kSampleOlderName, K::String, nullptr, 0, nullptr, A::Unchanged, {}, "name under its older key",
             [](QVariantMap& d) {
                 // Works on the dictionary before the name row is read; afterwards would be too
                 // late, since a missing name has by then been read as the empty string.
                 const QVariant older = d.value(QString::fromLatin1(kSampleOlderName));
                 // Normalising gives nothing for a key that is missing or of the wrong type, such
                 // as the number 3 for a name, and only then does the older name step in. With no
                 // older name either, the dictionary is left as it is.
                 if (!IFAttributeValues::normalised(d.value(QString::fromLatin1(kSampleName)), IFAttributeKind::String))
                     if (older.isValid())
                         d.insert(QString::fromLatin1(kSampleName), older);
             }},
            {kSampleCounting, K::Boolean, nullptr, 31,
             [](Sample& s, Value v, Dict) {
                 // Runs at step 31, right after count's 30. Any earlier, the stored count would be
                 // read over the cleared one. The Unchanged rule means this reader is not called
                 // without the key, so it can use the value directly.
                 if (!v->toBool())
                     s.count = 0;
             },
             A::Unchanged, {}, "counting switched off clears the count"},
        };
        return rows;
    }
};

// Tells the generic checks how to make a default sample and how to move each field that the table
// writes off its starting value. A new row needs its field changed here too, since a field still
// at its default would look right even if its row lost it.
attributetable::Subject<Sample> sampleSubject()
{
    attributetable::Subject<Sample> subject;
    subject.make = [] { return std::make_unique<Sample>(); };
    subject.change = [](Sample& s) {
        s.on = true;
        s.count = 9;
        // 3.5, like the 0.5 below, is exact in a float, so it comes back equal after being stored
        // as one.
        s.level = 3.5;
        s.style = 7;
        s.outside = true;
        s.color = {{QStringLiteral("Red"), 0.5f}};
        s.name = QStringLiteral("named");
        s.data = "bytes";
        s.items = {1, 2};
    };
    return subject;
}

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

}  // namespace

TEST(IFAttributeTable, TheGenericChecksPassForAWellFormedTable)
{
    attributetable::expectTableDrivesAttributes(Sample::table(), sampleSubject());
}

TEST(IFAttributeTable, KindsDecideTheStoredForm)
{
    auto s = sampleSubject().changed();
    const QVariantMap written = s->attributes();
    EXPECT_EQ(written.value(k(kSampleStyle)), QVariant(7.0f));
    EXPECT_EQ(written.value(k(kSampleOutside)), QVariant(1.0f));
    EXPECT_EQ(written.value(k(kSampleLevel)), QVariant(3.5f));
    EXPECT_EQ(written.value(k(kSampleCount)), QVariant(qint64(9)));
    // Migration rows are never written.
    EXPECT_FALSE(written.contains(k(kSampleOlderName)));
    EXPECT_FALSE(written.contains(k(kSampleCounting)));

    // Each value comes in a form other than the field's own: a float for a whole number, a float
    // and an integer for switches, and text for bytes.
    Sample read;
    read.setAttributes({{k(kSampleStyle), 2.9f}, {k(kSampleOutside), 1.0f}, {k(kSampleOn), qint64(2)},
                        {k(kSampleData), QStringLiteral("older text")}});
    EXPECT_EQ(read.style, 2);  // the fraction is dropped
    EXPECT_TRUE(read.outside);
    EXPECT_TRUE(read.on);  // any non-zero number is YES
    EXPECT_EQ(read.data, QByteArray("older text"));
}

TEST(IFAttributeTable, AbsentKeysFollowTheirRows)
{
    auto s = sampleSubject().changed();
    s->level = 9;  // beyond the reader's limit
    s->setAttributes(QVariantMap());
    EXPECT_TRUE(s->on);                  // Reader: null, the reader keeps it
    EXPECT_EQ(s->count, 5);              // Fixed
    EXPECT_EQ(s->level, 4);              // Reader: the current value, clamped
    EXPECT_EQ(s->style, 0);              // Fixed
    EXPECT_FALSE(s->outside);            // Fixed
    EXPECT_FALSE(s->color.isEmpty());    // Unchanged
    EXPECT_TRUE(s->name.isEmpty());      // Fixed
    EXPECT_EQ(s->data, QByteArray("bytes"));  // Unchanged
    EXPECT_TRUE(s->items.isEmpty());     // Fixed
}

TEST(IFAttributeTable, RowsAreReadByStepThenInTableOrder)
{
    Sample s;
    s.setAttributes(QVariantMap());
    // On and style share step 10, so their place in the table decides between them. Level follows
    // at 20 and count last at 30, although count's row stands second in the table.
    EXPECT_EQ(s.readOrder, (QStringList{"on", "style", "level", "count"}));
}

TEST(IFAttributeTable, MigrationRowsReadOlderForms)
{
    Sample s;
    s.setAttributes({{k(kSampleOlderName), QStringLiteral("older")}});
    EXPECT_EQ(s.name, QStringLiteral("older"));
    s.setAttributes({{k(kSampleOlderName), QStringLiteral("older")}, {k(kSampleName), QStringLiteral("current")}});
    // With both keys present the current one wins, and the older one is ignored.
    EXPECT_EQ(s.name, QStringLiteral("current"));
    // A wrong-typed current key gives way to the older one.
    s.setAttributes({{k(kSampleOlderName), QStringLiteral("older")}, {k(kSampleName), 3}});
    EXPECT_EQ(s.name, QStringLiteral("older"));

    // A read migration runs at its step, after the count was read.
    s.setAttributes({{k(kSampleCount), 12}, {k(kSampleCounting), false}});
    // The 12 is read at step 30 and then cleared at step 31.
    EXPECT_EQ(s.count, 0);
    s.setAttributes({{k(kSampleCount), 12}, {k(kSampleCounting), true}});
    EXPECT_EQ(s.count, 12);
}

TEST(IFAttributeTable, AFilterLeavesRowsOutOfBothDirections)
{
    const IFAttributeRowFilter<Sample> withoutCount = [](const IFAttributeKey<Sample>& row) {
        // Wrapped in QByteArray so that the text of the keys is compared and not two addresses.
        return QByteArray(row.key) != kSampleCount;
    };
    auto s = sampleSubject().changed();
    const QVariantMap written = IFAttributesFromTable(Sample::table(), *s, withoutCount);
    EXPECT_FALSE(written.contains(k(kSampleCount)));
    EXPECT_TRUE(written.contains(k(kSampleLevel)));
    IFApplyAttributesFromTable(Sample::table(), *s, QVariantMap(), withoutCount);
    // Had the row been read, its fixed value would have made this 5.
    EXPECT_EQ(s->count, 9);  // not read: its absent value does not apply
    // Rows that pass the filter still follow their rules: style falls from 7 to its fixed 0.
    EXPECT_EQ(s->style, 0);
}
