/*
 * Exercises the one preference store of the process: typed reads and writes, the dirty flag,
 * saving, binding to a domain, defaults for absent keys, and use from several threads. Fixture
 * tests run against a fake service whose calls and saved domains land in a log that the test can
 * read. The store outlives each test, so every fixture run installs the fake, binds a domain, and
 * afterwards unbinds and drops the fake. The last test goes without the fixture and saves to a
 * real preference file below a temporary folder.
 */
#include "IFUserDefaults.h"
#include "TestSupport.h"
#include "foundation/Log.h"

#include <QDateTime>
#include <QDir>
#include <QPointF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

// Kept apart from the fake because the store takes ownership of the service, while the test still
// needs to read the counts and steer failures.
struct ServiceLog {
    QMap<QString, QVariantMap> stored;
    int reads = 0;
    int replaces = 0;
    // Counts attempts, so a flush that fails is included.
    int flushes = 0;
    bool failFlush = false;
};

// Records what the store asks of the platform's preference service.
class FakeService final : public IFPreferencesService {
public:
    explicit FakeService(ServiceLog& log) : m_log(log) {}
    QVariantMap persistentDomainForName(const QString& name) override
    {
        ++m_log.reads;
        return m_log.stored.value(name);
    }
    // A replaced domain is only pending here. It reaches `stored` when a later flush succeeds, so
    // a test can tell a handed-over domain from a saved one.
    void setPersistentDomain(const QVariantMap& domain, const QString& name) override
    {
        ++m_log.replaces;
        m_pending = {name, domain};
    }
    bool synchronize() override
    {
        ++m_log.flushes;
        // On failure `stored` keeps its former content, as if the disk had not been touched.
        if (m_log.failFlush)
            return false;
        m_log.stored.insert(m_pending.first, m_pending.second);
        return true;
    }

private:
    ServiceLog& m_log;
    std::pair<QString, QVariantMap> m_pending;
};

// At namespace scope because the log sink is a plain function and cannot carry a fixture pointer.
// A test that uses it must clear it first.
QStringList logLines;
void captureLog(const QString& line)
{
    logLines << line;
}

class IFUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service goes in before the name, since binding a name loads that domain, and it has
        // to be loaded through the fake.
        store().setPreferencesService(std::make_unique<FakeService>(log));
        store().setPersistentDomainForName("org.orvelle.test");
    }
    void TearDown() override
    {
        // Unbinds first, then drops the fake. The fake refers to the fixture's `log`, so it must
        // be gone from the shared store before the fixture is destroyed.
        store().setPersistentDomainForName({});
        store().setPreferencesService(nullptr);
    }
    static IFUserDefaults& store() { return IFUserDefaults::standardUserDefaults(); }
    ServiceLog log;
};

}  // namespace

TEST_F(IFUserDefaultsTest, OneStorePerProcess)
{
    EXPECT_EQ(&IFUserDefaults::standardUserDefaults(), &store());
    store().setPluginHostApplication(IFPluginHostEdit);
    // The host setting is global like the store itself: Edit reads as 1 and Export as 0.
    EXPECT_EQ(store().pluginHostApplication(), 1u);
    store().setPluginHostApplication(IFPluginHostExport);
    EXPECT_EQ(store().pluginHostApplication(), 0u);
}

TEST_F(IFUserDefaultsTest, UnboundStoreReadsNothingAndIgnoresWrites)
{
    // An empty name undoes the binding made in SetUp. From here writes are dropped without marking
    // the store dirty, and synchronize reports false without reaching the service.
    store().setPersistentDomainForName({});
    store().setInteger(5, "A");
    store().setObject("x", "B");
    store().removeObjectForKey("A");
    EXPECT_FALSE(store().keyExists("A"));
    EXPECT_EQ(store().integerForKey("A"), 0);
    EXPECT_FALSE(store().objectForKey("B").isValid());
    EXPECT_FALSE(store().isDirty());
    EXPECT_FALSE(store().synchronize());
    // Both counters only grow, so a sum of zero means neither call was made.
    EXPECT_EQ(log.replaces + log.flushes, 0);
    EXPECT_TRUE(store().pluginIdentifier().isEmpty());
}

TEST_F(IFUserDefaultsTest, TypedReadsConvertStoredValues)
{
    // One stored value with the result expected from each of the three typed reads. The reads
    // differ on strings: "1e3" is 1000 as a float, but 1 as an integer because that parse stops at
    // the "e". "YES" is true yet 0 as a number, and ".5" is 0.5 as a float but false. Fractions
    // are cut toward zero (-2.75 gives -2), and an integer too large for 64 bits stops at the
    // maximum. Data, dates and lists read as zero and false.
    struct Case {
        QVariant stored;
        float asFloat;
        qint64 asInteger;
        bool asBool;
    };
    const Case cases[] = {
        {2.75f, 2.75f, 2, true},
        {-2.75, -2.75f, -2, true},
        {qint64(42), 42.f, 42, true},
        {false, 0.f, 0, false},
        {true, 1.f, 1, true},
        {"  3.75abc", 3.75f, 3, true},
        {"-12", -12.f, -12, true},
        {"+0.5", 0.5f, 0, false},
        {"1e3", 1000.f, 1, true},
        {"YES", 0.f, 0, true},
        {"no", 0.f, 0, false},
        {"true", 0.f, 0, true},
        {"0", 0.f, 0, false},
        {"007", 7.f, 7, true},
        {"-0", 0.f, 0, false},
        {"abc", 0.f, 0, false},
        {"   ", 0.f, 0, false},
        {".5", 0.5f, 0, false},
        {"99999999999999999999", 1e20f, std::numeric_limits<qint64>::max(), true},
        {QByteArray("12"), 0.f, 0, false},
        {QDateTime::currentDateTimeUtc(), 0.f, 0, false},
        {QVariantList{1}, 0.f, 0, false},
    };
    for (const Case& c : cases) {
        // The same key is overwritten in each round, so no case sees the value of an earlier one.
        store().setObject(c.stored, "K");
        EXPECT_FLOAT_EQ(store().floatForKey("K"), c.asFloat) << c.stored.toString().toStdString();
        EXPECT_EQ(store().integerForKey("K"), c.asInteger) << c.stored.toString().toStdString();
        EXPECT_EQ(store().boolForKey("K"), c.asBool) << c.stored.toString().toStdString();
    }
    // Only strings read as strings.
    store().setObject("text", "S");
    store().setInteger(3, "N");
    EXPECT_EQ(store().stringForKey("S"), "text");
    // Null, not merely empty: the number 3 is not turned into the string "3".
    EXPECT_TRUE(store().stringForKey("N").isNull());
    // Numbers are stored as numbers: booleans, integers and single-precision reals.
    store().setBool(true, "B");
    store().setFloat(0.1f, "F");
    EXPECT_EQ(store().objectForKey("B").typeId(), QMetaType::Bool);
    EXPECT_EQ(store().objectForKey("N").typeId(), QMetaType::LongLong);
    EXPECT_EQ(store().objectForKey("F").typeId(), QMetaType::Float);
}

TEST_F(IFUserDefaultsTest, StoredNoIsTellableFromAbsent)
{
    store().setBool(false, "Off");
    store().setInteger(0, "Zero");
    EXPECT_TRUE(store().keyExists("Off"));
    EXPECT_TRUE(store().keyExists("Zero"));
    EXPECT_FALSE(store().keyExists("Missing"));
    // boolForKey gives false for a stored false and for a missing key alike, so keyExists is the
    // call that separates them.
    EXPECT_FALSE(store().boolForKey("Off"));
    EXPECT_FALSE(store().boolForKey("Missing"));
}

TEST_F(IFUserDefaultsTest, RefusesValuesAPropertyListCannotHold)
{
    foundation::setLogSink(captureLog);
    logLines.clear();
    store().setObject("kept", "K");
    // Saves first so that the store is clean. Otherwise the later isDirty check could not show
    // that the refused values left no mark.
    ASSERT_TRUE(store().synchronize());
    // Refusal covers nested content too: a list is rejected for one bad element and a map for one
    // invalid value. An invalid date is refused although dates as such are accepted.
    const QVariant refused[] = {
        QVariant(),
        QVariant(QPointF(1, 2)),
        QVariant(QVariantList{1, QVariant(QPointF())}),
        QVariant(QVariantMap{{"a", QVariant()}}),
        QVariant(QDateTime()),
    };
    for (const QVariant& value : refused)
        store().setObject(value, "K");
    // The sink is removed before the checks, because a failing ASSERT leaves the test at once and
    // would keep it installed for later tests.
    foundation::setLogSink(nullptr);
    EXPECT_EQ(store().stringForKey("K"), "kept");
    EXPECT_FALSE(store().isDirty());
    // Exactly one line per refused value, also where the bad part is nested.
    ASSERT_EQ(logLines.size(), qsizetype(std::size(refused)));
    EXPECT_TRUE(logLines.first().contains("Object class is not compatible with NSUserDefaults!"));
    // Nested property-list values are fine.
    store().setObject(QVariantMap{{"a", QVariantList{1, "b", 2.5f, QByteArray("c")}}}, "Nested");
    EXPECT_TRUE(store().keyExists("Nested"));
}

TEST_F(IFUserDefaultsTest, FoldersAreStoredWithTheHomeFolderAbbreviated)
{
    const QString home = QDir::homePath();
    store().setURL(QUrl::fromLocalFile(home + "/Pictures/Frames"), "Inside");
    store().setURL(QUrl::fromLocalFile("/opt/frames"), "Outside");
    // An empty URL stores nothing, so the key does not come into being.
    store().setURL(QUrl(), "None");
    EXPECT_EQ(store().stringForKey("Inside"), "~/Pictures/Frames");
    // The "~" is expanded again on reading, so callers get the full path back.
    EXPECT_EQ(store().URLForKey("Inside"), QUrl::fromLocalFile(home + "/Pictures/Frames"));
    EXPECT_EQ(store().stringForKey("Outside"), "/opt/frames");
    EXPECT_EQ(store().URLForKey("Outside"), QUrl::fromLocalFile("/opt/frames"));
    EXPECT_FALSE(store().keyExists("None"));
    store().setInteger(1, "Number");
    EXPECT_TRUE(store().URLForKey("Number").isEmpty());
}

TEST_F(IFUserDefaultsTest, SynchronizeWritesOnlyAChangedDomain)
{
    // A clean store has nothing to save, which counts as success without any call to the service.
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.replaces + log.flushes, 0);

    store().setInteger(7, "LastCollageImportIndex");
    EXPECT_TRUE(store().isDirty());
    EXPECT_TRUE(store().synchronize());
    EXPECT_FALSE(store().isDirty());
    EXPECT_EQ(log.stored.value("org.orvelle.test").value("LastCollageImportIndex").toLongLong(), 7);
    // The second save in a row is a no-op, so the flush count stays at 1.
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.flushes, 1);

    // The same value stored again (a whole dictionary too) leaves the store clean; another value, or
    // the same number as another type, marks it.
    const QVariantMap look{{"Width", 640}, {"Layers", QVariantList{QVariantMap{{"Opacity", 0.5}}}}};
    store().setObject(look, "PreviousAttributes");
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.flushes, 2);
    store().setInteger(7, "LastCollageImportIndex");
    // Dictionaries are compared by content, so an equal copy is no change.
    store().setObject(QVariantMap(look), "PreviousAttributes");
    EXPECT_FALSE(store().isDirty());
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.flushes, 2);
    // The stored integer 7 becomes the real 7.0, then the integer 8. Each step counts as a change
    // and costs one flush, taking the count from 2 to 4.
    for (const QVariant& changed : {QVariant(7.0), QVariant(qint64(8))}) {
        store().setObject(changed, "LastCollageImportIndex");
        EXPECT_TRUE(store().isDirty()) << qPrintable(changed.toString());
        EXPECT_TRUE(store().synchronize());
    }
    EXPECT_EQ(log.flushes, 4);

    // Removing an absent key still marks the store, so the next synchronize writes.
    store().removeObjectForKey("NeverStored");
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.flushes, 5);

    // A failed flush keeps the store dirty; the next synchronize writes again.
    store().setBool(true, "StackImages");
    // This failed attempt and the retry below both count, so the total goes from 5 to 7.
    log.failFlush = true;
    EXPECT_FALSE(store().synchronize());
    EXPECT_TRUE(store().isDirty());
    // The failed save does not roll back the value in memory.
    EXPECT_TRUE(store().boolForKey("StackImages"));
    log.failFlush = false;
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.flushes, 7);
    EXPECT_TRUE(log.stored.value("org.orvelle.test").value("StackImages").toBool());
}

TEST_F(IFUserDefaultsTest, BindingDiscardsUnsavedChanges)
{
    // Placed straight into the saved domains, before the store binds to that name and loads it.
    log.stored.insert("org.orvelle.other", {{"EXIFFormat", "<FNumber>"}});
    store().setInteger(1, "Unsaved");
    store().setPersistentDomainForName("org.orvelle.other");
    EXPECT_EQ(store().pluginIdentifier(), "org.orvelle.other");
    EXPECT_FALSE(store().isDirty());
    EXPECT_EQ(store().stringForKey("EXIFFormat"), "<FNumber>");
    EXPECT_FALSE(store().keyExists("Unsaved"));

    store().setObject("<ISOSpeedRatings>", "EXIFFormat");
    // Binding to the name already bound reloads it as well, so the edit just made is lost.
    store().setPersistentDomainForName("org.orvelle.other");
    EXPECT_EQ(store().stringForKey("EXIFFormat"), "<FNumber>");
    // The discarded changes were never even handed to the service.
    EXPECT_EQ(log.replaces, 0);
}

TEST_F(IFUserDefaultsTest, AbsentValuesOfTheKeyTable)
{
    // Read from an empty domain, so each result is the key's fallback. A known key without a
    // fallback and an unknown key both give an invalid value.
    const std::pair<const char*, QVariant> cases[] = {
        {IFDefaultsKey::AccuratePreviewTimeout, 10.0f},
        {IFDefaultsKey::AntiAliasFontSize, 7.0f},
        {IFDefaultsKey::DefaultFileFormat, qint64(0)},
        {IFDefaultsKey::DefaultTiffCompression, qint64(1)},
        {IFDefaultsKey::GPSFormat, "<GPSPosition>"},
        {IFDefaultsKey::SUAutomaticUpdateCheck, true},
        {IFDefaultsKey::StackImages, true},
        {IFDefaultsKey::UseSoftwareRenderer, true},
        {IFDefaultsKey::SaveEditUsingImport, false},
        {IFDefaultsKey::EditWindowFrame, QVariant()},
        {IFDefaultsKey::DefaultPreset, QVariant()},
        {"NotAPreferenceKey", QVariant()},
    };
    for (const auto& [key, absent] : cases)
        EXPECT_EQ(store().valueOrAbsent(key), absent) << key;
    store().setBool(false, IFDefaultsKey::StackImages);
    // A stored false wins over the fallback true.
    EXPECT_EQ(store().valueOrAbsent(IFDefaultsKey::StackImages), false);

    QSet<QString> seen;
    for (const IFPreferenceKey& info : IFUserDefaults::keyTable()) {
        EXPECT_FALSE(seen.contains(info.key)) << info.key;
        seen.insert(info.key);
        // Compares addresses: the lookup must return the table's own entry, not an equal one.
        EXPECT_EQ(IFUserDefaults::keyInfo(info.key), &info);
    }
    // Must be changed together with the table whenever a key is added or removed.
    EXPECT_EQ(seen.size(), 43);
}

TEST_F(IFUserDefaultsTest, WorkerThreadsShareTheStore)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // The thread number is part of the key, so no other worker can overwrite the value
                // before it is read back. Four workers with 500 keys each give the 2000 entries
                // expected below.
                const QString key = QStringLiteral("T%1-%2").arg(t).arg(i);
                store().setInteger(i, key);
                EXPECT_EQ(store().integerForKey(key), i);
                // Each worker saves five times, at i = 0, 100, 200, 300 and 400, while others
                // write. The fake has no lock, so the store has to serialise its calls.
                if (i % 100 == 0)
                    store().synchronize();
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // Picks up what was written after the workers' last saves, and must come after the joins.
    EXPECT_TRUE(store().synchronize());
    EXPECT_EQ(log.stored.value("org.orvelle.test").size(), 2000);
}

TEST(IFUserDefaultsFile, DomainRoundTripsThroughItsPreferenceFile)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Null when the variable is unset, which the end of the test tells apart from set but empty.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    IFUserDefaults& store = IFUserDefaults::standardUserDefaults();
    // Without a service of its own the store uses the preference file below the configuration
    // folder, so the variable is redirected beforehand.
    store.setPreferencesService(nullptr);

    store.setPersistentDomainForName("org.orvelle.roundtrip");
    store.setFloat(0.1f, IFDefaultsKey::AccuratePreviewTimeout);
    store.setInteger(32773, IFDefaultsKey::DefaultTiffCompression);
    store.setBool(false, IFDefaultsKey::StackImages);
    store.setObject("<FNumber; Alt>", IFDefaultsKey::EXIFFormat);
    store.setObject(QVariantMap{{"Width", 640}}, IFDefaultsKey::PreviousAttributes);
    store.setObject(QByteArray("{\\rtf1}"), IFDefaultsKey::CopyrightNotice);
    EXPECT_TRUE(store.synchronize());
    EXPECT_TRUE(QFile::exists(config.path() + "/Orvelle/Preferences/org.orvelle.roundtrip.plist"));

    // Unbinding and binding again drops the values in memory, so the reads below come from the
    // file.
    store.setPersistentDomainForName({});
    store.setPersistentDomainForName("org.orvelle.roundtrip");
    // The real must come back with single precision: a double 0.1 would not equal 0.1f.
    EXPECT_EQ(store.objectForKey(IFDefaultsKey::AccuratePreviewTimeout), QVariant(0.1f));
    EXPECT_EQ(store.integerForKey(IFDefaultsKey::DefaultTiffCompression), 32773);
    EXPECT_TRUE(store.keyExists(IFDefaultsKey::StackImages));
    EXPECT_FALSE(store.boolForKey(IFDefaultsKey::StackImages));
    EXPECT_EQ(store.stringForKey(IFDefaultsKey::EXIFFormat), "<FNumber; Alt>");
    EXPECT_EQ(store.objectForKey(IFDefaultsKey::PreviousAttributes).toMap().value("Width").toInt(), 640);
    EXPECT_EQ(store.objectForKey(IFDefaultsKey::CopyrightNotice).toByteArray(), QByteArray("{\\rtf1}"));

    // A domain name that would leave the preferences folder is never written.
    store.setPersistentDomainForName("../escaped");
    store.setBool(true, "Written");
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(QFile::exists(config.path() + "/Orvelle/escaped.plist"));

    // Unbinds the shared store before the temporary folder disappears and the variable is put
    // back.
    store.setPersistentDomainForName({});
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}
