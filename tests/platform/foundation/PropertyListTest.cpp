/*
 * Checks that QVariant values survive being written as XML property lists and read back, that the
 * binary form is read too, and that bad data, odd files and unwritable values are refused. The XML
 * cases feed the writer's output straight to the reader, so they exercise both sides together.
 * Binary files come from a small builder working with numbered objects: add the children first,
 * pass their numbers to the containers, then build with the number of the top object. Refusals
 * show as an invalid or empty result together with a captured log line or a problem text.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "LogCapture.h"
#include "foundation/PropertyList.h"

using namespace foundation;

namespace {

// Builds binary property lists byte by byte, so tests can make well-formed files as well as
// hostile ones (cycles, deep nesting, shared subtrees) that no writer would produce.
class BinaryPlistBuilder {
public:
    // Marker 0x13 announces an integer of 2^3 = 8 bytes. Negative values go out in two's
    // complement, so -42 ends in the byte D6 after seven bytes of FF.
    int integer(qint64 value) { return add(QByteArray(1, char(0x13)) + bigEndian(quint64(value), 8)); }
    int real32(float value)
    {
        // The bits are copied into an integer because bigEndian() shifts integers; a plain cast
        // would convert the number and lose its float pattern.
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        return add(QByteArray(1, char(0x22)) + bigEndian(bits, 4));
    }
    int real64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        // Marker 0x23 means a real of 2^3 = 8 bytes, against 0x22 for 4 bytes. That width is what
        // lets a reader tell a double from a float.
        return add(QByteArray(1, char(0x23)) + bigEndian(bits, 8));
    }
    int boolean(bool value) { return add(QByteArray(1, char(value ? 0x09 : 0x08))); }
    int ascii(const QByteArray& text) { return add(marker(0x5, text.size()) + text); }
    int data(const QByteArray& bytes) { return add(marker(0x4, bytes.size()) + bytes); }
    // The array stores only the numbers of its items, so one object can appear many times and in
    // several containers.
    int array(const std::vector<int>& items) { return add(marker(0xA, qsizetype(items.size())) + refs(items)); }
    int dict(const std::vector<int>& keys, const std::vector<int>& values)
    {
        // All key references come first, then all value references, and the count is the number of
        // pairs. Both vectors must have the same length, with each key at the index of its value.
        return add(marker(0xD, qsizetype(keys.size())) + refs(keys) + refs(values));
    }
    // Reserves an object number now and fills it later (for self-references).
    int reserve() { return add({}); }
    // The object must be a number already handed out by this builder, as the vector is indexed
    // without a bounds check.
    void set(int object, const QByteArray& bytes) { m_objects[size_t(object)] = bytes; }
    // Encodes an array without adding it, so that set() can put the bytes into a reserved slot.
    QByteArray arrayBytes(const std::vector<int>& items) const { return marker(0xA, qsizetype(items.size())) + refs(items); }

    // Lays out header, objects, offset table and trailer, in that order. For a lone integer the
    // object starts at byte 8, the table at 8 + 9 = 17 and the trailer at 21.
    QByteArray build(int top) const
    {
        QByteArray out("bplist00");
        std::vector<quint32> offsets;
        for (const QByteArray& object : m_objects) {
            // Taken before the object is appended, so it is the object's distance from the start
            // of the file, header included.
            offsets.push_back(quint32(out.size()));
            out += object;
        }
        // Must be read before the loop below makes the output longer, or it would point past the
        // start of the table.
        const quint64 tableOffset = quint64(out.size());
        for (quint32 offset : offsets)
            out += bigEndian(offset, 4);
        // The trailer is 32 bytes: these six, the two sizes and three 8-byte numbers. Readers
        // locate it from the end of the file, so nothing may follow it.
        out += QByteArray(6, '\0');
        // Both sizes must match the 4 bytes that the table loop above and refs() write for each
        // number.
        out += char(4);  // offset size
        out += char(4);  // reference size
        out += bigEndian(m_objects.size(), 8) + bigEndian(quint64(top), 8) + bigEndian(tableOffset, 8);
        return out;
    }

private:
    static QByteArray bigEndian(quint64 value, int bytes)
    {
        QByteArray out(bytes, '\0');
        // Fills from the last byte backwards, taking the lowest eight bits each time; bits that do
        // not fit are dropped. 0x0102 in 4 bytes gives 00 00 01 02.
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xFF);
        return out;
    }
    static QByteArray marker(int type, qsizetype count)
    {
        // Counts up to 14 fit in the low half of the marker byte; 15 there says that an integer
        // with the real count follows. An array of 2 starts with A2, one of 20 with AF 12 00 00 00
        // 14, where 12 marks a 4-byte integer.
        if (count < 15)
            return QByteArray(1, char((type << 4) | int(count)));
        return QByteArray(1, char((type << 4) | 0xF)) + char(0x12) + bigEndian(quint64(count), 4);
    }
    static QByteArray refs(const std::vector<int>& items)
    {
        QByteArray out;
        for (int item : items)
            out += bigEndian(quint64(item), 4);
        return out;
    }
    int add(const QByteArray& bytes)
    {
        // Objects are only appended, so the index returned here stays the object's number in the
        // built file.
        m_objects.push_back(bytes);
        return int(m_objects.size() - 1);
    }
    // Encoded objects, indexed by object number; build() writes them and their offsets in this
    // order.
    std::vector<QByteArray> m_objects;
};

// The depth counts arrays only: depth 2 gives an array inside an array, holding the integer 1.
QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + QByteArray("<array>").repeated(depth)
        + "<integer>1</integer>" + QByteArray("</array>").repeated(depth) + "</plist>";
}

// Works from the inside out, because each array needs the number of the one it holds. The integer
// is object 0, the arrays are 1 to depth, and the last one made is the top.
QByteArray nestedBinary(int depth)
{
    BinaryPlistBuilder builder;
    int inner = builder.integer(1);
    for (int i = 0; i < depth; ++i)
        inner = builder.array({inner});
    return builder.build(inner);
}

// Puts the value under one dictionary key, so scalars and containers take the same path. If
// writing or reading fails, the lookup gives an invalid QVariant and the caller's type check
// reports it.
QVariant roundTrip(const QVariant& value)
{
    const QByteArray xml = xmlDataFromPropertyList(QVariantMap{{QStringLiteral("v"), value}});
    return propertyListFromData(xml).toMap().value(QStringLiteral("v"));
}

TEST(PropertyList, RoundTripKeepsEachKindApart)
{
    const QDateTime date(QDate(2024, 2, 29), QTime(13, 45, 7), Qt::UTC);
    // Core Foundation's reference date is the start of 2001 in UTC. This moment lies 366 days and
    // one second earlier, so as a count of seconds it is -31622401.
    const QDateTime before2001(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // Written and expected values differ where the format has fewer types than QVariant: an int
    // returns as qint64, a QStringList as a QVariantList. The doubles here are numbers a float
    // cannot hold exactly; 1 + 1e-12, for one, would round to 1, as floats just above 1 are about
    // 1.2e-7 apart.
    struct Case {
        const char* name;
        QVariant written;
        int expectedType;
        QVariant expected;
    } cases[] = {
        {"float", QVariant(0.1f), QMetaType::Float, QVariant(0.1f)},
        {"float that is whole", QVariant(2.0f), QMetaType::Float, QVariant(2.0f)},
        {"negative float", QVariant(-1234.5678f), QMetaType::Float, QVariant(-1234.5678f)},
        {"double", QVariant(0.1), QMetaType::Double, QVariant(0.1)},
        {"double beyond float range", QVariant(1e300), QMetaType::Double, QVariant(1e300)},
        {"double below float resolution", QVariant(1.0 + 1e-12), QMetaType::Double, QVariant(1.0 + 1e-12)},
        {"integer from int", QVariant(7), QMetaType::LongLong, QVariant(qint64(7))},
        {"negative integer", QVariant(qint64(-5)), QMetaType::LongLong, QVariant(qint64(-5))},
        {"largest integer", QVariant(std::numeric_limits<qint64>::max()), QMetaType::LongLong, QVariant(std::numeric_limits<qint64>::max())},
        {"smallest integer", QVariant(std::numeric_limits<qint64>::min()), QMetaType::LongLong, QVariant(std::numeric_limits<qint64>::min())},
        {"true", QVariant(true), QMetaType::Bool, QVariant(true)},
        {"false", QVariant(false), QMetaType::Bool, QVariant(false)},
        {"string with markup and accents", QVariant(QStringLiteral("a<&>\"é 🙂")), QMetaType::QString, QVariant(QStringLiteral("a<&>\"é 🙂"))},
        {"empty string", QVariant(QString()), QMetaType::QString, QVariant(QString(""))},
        {"data", QVariant(QByteArray("\x00\xff\x10z", 4)), QMetaType::QByteArray, QVariant(QByteArray("\x00\xff\x10z", 4))},
        {"date", QVariant(date), QMetaType::QDateTime, QVariant(date)},
        {"date before the reference", QVariant(before2001), QMetaType::QDateTime, QVariant(before2001)},
        {"string list", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), QMetaType::QVariantList,
         QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")})},
        {"empty array", QVariant(QVariantList{}), QMetaType::QVariantList, QVariant(QVariantList{})},
        {"empty dictionary", QVariant(QVariantMap{}), QMetaType::QVariantMap, QVariant(QVariantMap{})},
    };
    for (const Case& c : cases) {
        const QVariant read = roundTrip(c.written);
        // The type needs its own check because QVariant compares numbers of different types by
        // value, so a double 2 would pass for a float 2.
        EXPECT_EQ(read.typeId(), c.expectedType) << c.name << ": read as " << read.typeName();
        EXPECT_EQ(read, c.expected) << c.name;
    }
}

TEST(PropertyList, NestedContainersKeepTheirKinds)
{
    const QVariantMap written{
        {QStringLiteral("Border"), QVariantMap{{QStringLiteral("Width"), 12.5f}, {QStringLiteral("Enabled"), true}}},
        {QStringLiteral("Items"), QVariantList{qint64(1), 2.25, QStringLiteral("three"), QVariantList{false}}},
    };
    const QVariantMap read = propertyListFromData(xmlDataFromPropertyList(written)).toMap();
    // QVariantMap keeps its keys sorted, so both lists have the same order however the entries
    // were written.
    ASSERT_EQ(read.keys(), written.keys());
    const QVariantMap border = read.value(QStringLiteral("Border")).toMap();
    EXPECT_EQ(border.value(QStringLiteral("Width")).typeId(), QMetaType::Float);
    EXPECT_EQ(border.value(QStringLiteral("Enabled")).typeId(), QMetaType::Bool);
    const QVariantList items = read.value(QStringLiteral("Items")).toList();
    // Has to hold before the indexing below, which must not go past the end of the list.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(items[1].typeId(), QMetaType::Float);  // 2.25 is a single-precision value: read as an equal float
    EXPECT_EQ(items[1].toDouble(), 2.25);
    EXPECT_EQ(items[3].toList().value(0).typeId(), QMetaType::Bool);
}

// The 750 milliseconds are dropped, not rounded: 10:00:00.750 reads back as 10:00:00, where
// rounding would give 10:00:01.
TEST(PropertyList, DatesAreWrittenToTheWholeSecond)
{
    const QDateTime withMilliseconds(QDate(2020, 5, 1), QTime(10, 0, 0, 750), Qt::UTC);
    const QDateTime read = roundTrip(withMilliseconds).toDateTime();
    EXPECT_EQ(read, QDateTime(QDate(2020, 5, 1), QTime(10, 0, 0), Qt::UTC));
    // QDateTime equality compares the moment only, so a result given in local time would pass the
    // check above.
    EXPECT_EQ(read.timeSpec(), Qt::UTC);
}

TEST(PropertyList, ReadsTheBinaryForm)
{
    BinaryPlistBuilder b;
    // The key at each index belongs to the value at the same index below, so a new key needs its
    // value in the same place.
    const int keys[] = {b.ascii("Count"), b.ascii("Opacity"), b.ascii("Ratio"), b.ascii("On"), b.ascii("Name"), b.ascii("Bytes"),
                        b.ascii("List"), b.ascii("Repeated")};
    const int shared = b.ascii("same");
    const int values[] = {b.integer(-42), b.real32(0.3f), b.real64(0.3), b.boolean(true), b.ascii("Frame"), b.data("\x01\x02"),
                          b.array({b.integer(1), b.boolean(false)}), b.array(std::vector<int>(20, shared))};
    const int root = b.dict(std::vector<int>(std::begin(keys), std::end(keys)), std::vector<int>(std::begin(values), std::end(values)));
    const QVariantMap read = propertyListFromData(b.build(root)).toMap();

    EXPECT_EQ(read.value(QStringLiteral("Count")), QVariant(qint64(-42)));
    EXPECT_EQ(read.value(QStringLiteral("Count")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(read.value(QStringLiteral("Opacity")).typeId(), QMetaType::Float);
    EXPECT_EQ(read.value(QStringLiteral("Opacity")).toFloat(), 0.3f);
    // 0.3f and 0.3 are different numbers, so a real read at the wrong width would fail on its
    // value as well as on its type.
    EXPECT_EQ(read.value(QStringLiteral("Ratio")).typeId(), QMetaType::Double);
    EXPECT_EQ(read.value(QStringLiteral("Ratio")).toDouble(), 0.3);
    EXPECT_EQ(read.value(QStringLiteral("On")), QVariant(true));
    EXPECT_EQ(read.value(QStringLiteral("On")).typeId(), QMetaType::Bool);
    EXPECT_EQ(read.value(QStringLiteral("Name")), QVariant(QStringLiteral("Frame")));
    EXPECT_EQ(read.value(QStringLiteral("Bytes")), QVariant(QByteArray("\x01\x02")));
    EXPECT_EQ(read.value(QStringLiteral("List")), QVariant(QVariantList{qint64(1), false}));
    // One object referred to twenty times (a count past the one-nibble form) reads as twenty values.
    const QVariantList repeated = read.value(QStringLiteral("Repeated")).toList();
    EXPECT_EQ(repeated.size(), 20);
    EXPECT_EQ(repeated.count(QVariant(QStringLiteral("same"))), 20);
}

// Exactly kPropertyListMaximumDepth arrays around a scalar are accepted in both forms. With the
// cases one level deeper in the next test, this pins the limit to the level.
TEST(PropertyList, NestingUpToTheLimitIsRead)
{
    EXPECT_TRUE(propertyListFromData(nestedXml(kPropertyListMaximumDepth)).isValid());
    EXPECT_TRUE(propertyListFromData(nestedBinary(kPropertyListMaximumDepth)).isValid());
}

// Each case is read twice: without a problem string it must log one line, with one it must fill
// the string and log nothing.
TEST(PropertyList, HostileAndBrokenDataIsRefusedWithALogLine)
{
    BinaryPlistBuilder cyclic;
    const int self = cyclic.reserve();
    // The array is object 0 and lists object 0 as its item, so following references would never
    // end.
    cyclic.set(self, cyclic.arrayBytes({self}));

    // Thirty levels of arrays that each hold the level below twice: tiny on disk, 2^30 values expanded.
    BinaryPlistBuilder shared;
    // Each level adds one 9-byte object that names the level below twice. The built file is only
    // 443 bytes, yet walking every reference would reach 1,073,741,824 integers.
    int level = shared.integer(0);
    for (int i = 0; i < 30; ++i)
        level = shared.array({level, level});

    BinaryPlistBuilder outOfRange;
    // The file has a single object, number 0, so reference 7 has no entry in the offset table.
    const int list = outOfRange.array({7});
    QByteArray badReference = outOfRange.build(list);

    // Keys must be strings without NUL characters (libplist aborts on such a key).
    BinaryPlistBuilder nulKey;
    // The length 3 is given because a QByteArray made from the bare literal would stop at the NUL
    // and hold just "a".
    const int nulKeyRoot = nulKey.dict({nulKey.ascii(QByteArray("a\0b", 3))}, {nulKey.integer(1)});
    BinaryPlistBuilder numberKey;
    const int numberKeyRoot = numberKey.dict({numberKey.integer(5)}, {numberKey.integer(1)});

    // A mutated file on which libplist itself asserts and aborts the process.
    const QByteArray abortsTheParser = QByteArray::fromHex(
        "62706c6973743030d3010305020406516110016362223f0000005163a50708090a0b5568656c6c6f0933401400000000000043616263d10c0d516b5176"
        "080f1113151a1c2228293236393b0000000000000101000000000000000e0000000000000000000000000000003d");

    QByteArray badTrailer = nestedBinary(1);
    // The trailer starts 32 bytes before the end, and its offset size follows the six zero bytes
    // that build() writes. With a size of 0 the table entries have no width to read.
    badTrailer[badTrailer.size() - 32 + 6] = char(0);  // offset size 0

    // Used twice: half of it is the truncated case, and the whole of it is the input accepted at
    // the end.
    const QByteArray validXml = xmlDataFromPropertyList(QVariantMap{{QStringLiteral("a"), 1}});

    // The last case keeps 20 bytes: the header, the 9-byte integer and 3 bytes of the first array,
    // which is less than a trailer needs.
    struct Case {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a property list", QByteArray("hello, world")},
        {"truncated XML", validXml.left(validXml.size() / 2)},
        {"XML nested past the limit", nestedXml(kPropertyListMaximumDepth + 1)},
        {"binary nested past the limit", nestedBinary(kPropertyListMaximumDepth + 1)},
        {"binary array that contains itself", cyclic.build(self)},
        {"binary shared subtrees expanding past the value limit", shared.build(level)},
        {"binary reference past the object table", badReference},
        {"binary with a broken trailer", badTrailer},
        {"binary dictionary key holding a NUL character", nulKey.build(nulKeyRoot)},
        {"binary dictionary key that is a number", numberKey.build(numberKeyRoot)},
        {"binary that made the parser abort", abortsTheParser},
        {"binary cut short", nestedBinary(3).left(20)},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(propertyListFromData(c.data).isValid()) << c.name;
        // Exactly one line, so reporting the same refusal at two levels would fail here.
        ASSERT_EQ(log.captured().size(), 1) << c.name;
        // Asked for the problem, the reader hands it over instead of logging it.
        log.clear();
        QString problem;
        EXPECT_FALSE(propertyListFromData(c.data, &problem).isValid()) << c.name;
        EXPECT_TRUE(log.captured().isEmpty()) << c.name;
        EXPECT_FALSE(problem.isEmpty()) << c.name;
    }
    // Starts non-empty to show that a successful read clears the text, so one string can serve
    // several reads.
    QString problem = QStringLiteral("stale");
    EXPECT_TRUE(propertyListFromData(validXml, &problem).isValid());
    EXPECT_TRUE(problem.isEmpty());
}

TEST(PropertyList, FilesOverTheSizeLimitAreNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xmlDataFromPropertyList(QVariantList{1}));
    ASSERT_TRUE(file.resize(kPropertyListMaximumFileSize + 1));  // sparse: no real 64 MiB written
    // Closes before reading, so that no written data is still held in the QFile's buffer.
    file.close();
    testsupport::LogCapture log;
    EXPECT_FALSE(readPropertyListFile(path).isValid());
    EXPECT_EQ(log.captured().size(), 1);
    log.clear();
    QString problem;
    EXPECT_FALSE(readPropertyListFile(path, &problem).isValid());
    // The problem text has to name the file, because nothing is logged when the caller asks for
    // the text.
    EXPECT_TRUE(problem.contains(path));
    EXPECT_TRUE(log.captured().isEmpty());
}

TEST(PropertyList, OnlyRegularFilesAreRead)
{
    // A pipe would block the reader for ever; a folder is no property list either.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.plist"));
    // Mode 0600 lets the owner read the pipe, so permissions are not the reason for the refusal.
    // Nothing ever writes to it, so an ordinary blocking open would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path()}) {
        testsupport::LogCapture log;
        EXPECT_FALSE(readPropertyListFile(path).isValid()) << qPrintable(path);
        EXPECT_FALSE(log.captured().isEmpty()) << qPrintable(path);
    }
}

// A missing file gives the same invalid result as a refused one; the empty log is what tells them
// apart.
TEST(PropertyList, MissingFileReadsNoneQuietly)
{
    QTemporaryDir dir;
    testsupport::LogCapture log;
    EXPECT_FALSE(readPropertyListFile(dir.filePath(QStringLiteral("absent.plist"))).isValid());
    EXPECT_TRUE(log.captured().isEmpty());
}

// Both writers must refuse each value: no XML bytes from one, false and no new file from the
// other.
TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused)
{
    QVariant deep = QVariantList{1};
    // The list is one level deep before the loop, which adds kPropertyListMaximumDepth + 1 more.
    // Were the constant 3, the result would be 5 levels deep.
    for (int i = 0; i < kPropertyListMaximumDepth + 1; ++i)
        deep = QVariantList{deep};
    struct Case {
        const char* name;
        QVariant value;
    } cases[] = {
        {"a point", QVariant(QPoint(1, 2))},
        {"a string with a NUL character, which XML cannot carry", QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
        {"a key with a NUL character", QVariant(QVariantMap{{QStringLiteral("k") + QChar(0), 1}})},
        {"a null value inside a dictionary", QVariant(QVariantMap{{QStringLiteral("k"), QVariant()}})},
        {"an unsigned integer past the signed range", QVariant(std::numeric_limits<quint64>::max())},
        {"a date past the format's range", QVariant(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC))},
        {"nesting past the limit", deep},
    };
    // The cases share one folder and one path that must stay absent throughout; a file left by one
    // case would fail the following ones too.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_TRUE(xmlDataFromPropertyList(c.value).isEmpty()) << c.name;
        EXPECT_FALSE(writePropertyListFile(c.value, dir.filePath(QStringLiteral("x.plist")))) << c.name;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.plist")))) << c.name;
        EXPECT_FALSE(log.captured().isEmpty()) << c.name;
    }
}

TEST(PropertyList, WriteReplacesTheFileAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Presets.plist"));
    ASSERT_TRUE(writePropertyListFile(QVariantList{1, 2}, path));
    ASSERT_TRUE(writePropertyListFile(QVariantList{QStringLiteral("new")}, path));
    EXPECT_EQ(readPropertyListFile(path), QVariant(QVariantList{QStringLiteral("new")}));
    // Lists hidden files as well, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Presets.plist")});
}

// Includes folders and hidden entries but not the dot entries, so a test can compare the whole
// content of a folder with an exact list.
QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(PropertyList, FailedWriteLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Presets.plist"));
    ASSERT_TRUE(writePropertyListFile(QVariantList{QStringLiteral("old")}, path));
    QFile oldFile(path);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = oldFile.readAll();
    // The same QFile is opened again after the failed write, and QFile refuses to open while it is
    // still open.
    oldFile.close();

    // Disk full, simulated by a file size limit the process may not exceed (it binds root too).
    QVariantList large;
    // 2000 strings of 38 characters make 76,000 bytes of text alone, far past the 4096 allowed
    // below.
    for (int i = 0; i < 2000; ++i)
        large << QStringLiteral("a long enough string to pass the limit");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowers only the soft limit; the hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead, so this has to come before the limit is set.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = true;
    {
        testsupport::LogCapture log;
        written = writePropertyListFile(large, path);
        // An EXPECT, not an ASSERT: leaving the test here would skip the restoring below and keep
        // the limit for every later test in the process.
        EXPECT_FALSE(log.captured().isEmpty());
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);

    // Opens by path again, so it reads whatever file now has that name, including one moved into
    // place.
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldFile.readAll(), oldBytes);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("Presets.plist")}) << "no temporary file is left behind";

    // A destination whose folder is a regular file cannot be written either.
    testsupport::LogCapture log;
    EXPECT_FALSE(writePropertyListFile(QVariantList{}, path + QStringLiteral("/inside.plist")));
    // The file is still open and was read to its end above, so the position must go back to the
    // start.
    ASSERT_TRUE(oldFile.seek(0));
    EXPECT_EQ(oldFile.readAll(), oldBytes);
}

TEST(PropertyList, ReplacedFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Private.plist"));
    ASSERT_TRUE(writePropertyListFile(QVariantList{}, path));
    // Owner-only access differs from what a new file gets under a common umask such as 022, which
    // lets group and others read. Without this step, kept and default permissions could look
    // alike.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(writePropertyListFile(QVariantList{1}, path));
    const QFile::Permissions permissions = QFile::permissions(path);
    EXPECT_TRUE(permissions.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

}  // namespace
