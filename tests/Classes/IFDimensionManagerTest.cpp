/*
 * Exercises a store of size presets that reads a user's list from a property-list file and falls
 * back to a factory list. Most tests use a fixture that puts both files in a temporary folder; a
 * test arranges the files first, then makes a store, because the list is read on the first request
 * and held until a successful save drops it. Presets are shared pointers, so pointer equality
 * shows that the held list was handed out again, while equal identifiers with different pointers
 * show a reload. Later tests cover look-ups, merging and menus on presets set in memory, then the
 * bundled list and the shared store.
 */
#include <gtest/gtest.h>

#include "IFDimensionManager.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

#include "LogCapture.h"
#include "VorudOdazivKeys.h"
#include "appkit/widgets/MenuBuilder.h"
#include "color/NamedColorSpaces.h"
#include "foundation/Folders.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"

namespace {

// Sets the original profile explicitly because the colour space takes part in matching by
// attributes; presets built here differ only in what a test passes or changes afterwards.
std::shared_ptr<Dimension> preset(double w, double h, quint64 units = Dimension::Pixels, qint64 sizeTo = Dimension::SizeExact)
{
    auto d = std::make_shared<Dimension>(w, h, units);
    d->setSizeTo(sizeTo);
    d->setColorSpaceProfile(CSProfile::profileOriginal());
    return d;
}

// Keeps the order of the presets, so a whole saved file can be compared with a list in one
// equality check.
QVariantList dictionaries(const QList<std::shared_ptr<Dimension>>& presets)
{
    QVariantList list;
    for (const auto& d : presets)
        list << d->dictionary();
    return list;
}

// Used to compare lists across a reload, where the presets are new objects and comparing pointers
// would fail.
QStringList ids(const QList<std::shared_ptr<Dimension>>& presets)
{
    QStringList result;
    for (const auto& d : presets)
        result << d->dimensionID();
    return result;
}

// A file that can't be opened gives the same empty result as an empty file, so compare with
// non-empty bytes when the file has to exist.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the store's change notifications while it lives.
struct ChangeCount {
    // The callback captures this object's address, so the counter must stay where it was built.
    // Passing the store as the sender limits the count to that store's posts. `count` is declared
    // before `token`, so it is already zero when the observer is registered.
    explicit ChangeCount(const IFDimensionManager* store)
        : token(foundation::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(kDimensionPresetsDidChangeNotification), store, [this](const foundation::Notification&) { ++count; }))
    {
    }
    // Without this, a later post would call a lambda that writes to a destroyed counter.
    ~ChangeCount() { foundation::NotificationCenter::defaultCenter().removeObserver(token); }
    int count = 0;
    quint64 token;
};

// A store over files in a temporary folder: the user list in "Support/Orvelle", a factory list of its own.
class StoreTest : public ::testing::Test {
protected:
    // Writes just the factory list: neither the user list nor its folder exists until a test or a
    // save creates them. None of the five presets is original-size, which is why a load from this
    // list ends up with six.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        userList = m_folder.path() + QStringLiteral("/Support/Orvelle/DimensionPresets.plist");
        factoryList = m_folder.path() + QStringLiteral("/Factory/DimensionPresets.plist");
        factory = {preset(1920, 1200), preset(1280, 800), preset(800, 800, Dimension::Pixels, Dimension::SizeFitWithin),
                   preset(10, 8, Dimension::Inches), preset(8, 6, Dimension::Inches, Dimension::SizeFitWithin)};
        writeList(factoryList, dictionaries(factory));
    }
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked as
    // failed but runs on.
    void writeList(const QString& path, const QVariantList& list)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(foundation::writePropertyListFile(list, path));
    }
    // Takes raw bytes so that tests can plant content no property-list writer would produce. The
    // file is closed when `file` goes out of scope, so the bytes are on disk before a store reads
    // them.
    void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Each store starts with no list in memory, so a second one made in the same test reads the
    // files afresh.
    std::unique_ptr<IFDimensionManager> makeStore() { return std::make_unique<IFDimensionManager>(userList, factoryList); }
    QString folder() const { return m_folder.path(); }

    QString userList, factoryList;
    // The presets behind the factory file, kept so that tests can compare identifiers with what
    // was loaded.
    QList<std::shared_ptr<Dimension>> factory;

private:
    // Deletes the folder and all files in it with the fixture, so no test sees another's lists.
    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(StoreTest, WithoutAUserListTheFactoryListIsLoadedAndSavingCreatesTheFolder)
{
    auto store = makeStore();
    const auto loaded = store->availableDimensions();
    // The factory presets, then an original-size preset since none of them is one.
    ASSERT_EQ(loaded.size(), factory.size() + 1);
    EXPECT_EQ(ids(loaded).mid(0, factory.size()), ids(factory));
    EXPECT_TRUE(loaded.last()->useOriginalSize());
    EXPECT_EQ(loaded.last()->dimensionWithDPI(72), foundation::Size(0, 0));
    EXPECT_DOUBLE_EQ(loaded.last()->outputQuality(), 0.9);
    // The list handed out is the loaded one: the same presets on each request.
    EXPECT_EQ(store->availableDimensions(), loaded);
    EXPECT_FALSE(QFileInfo::exists(userList));

    // Registered after the load, so the count covers the save alone.
    ChangeCount changes(store.get());
    // Edits the store's own preset through the shared pointer; the saved file must then hold 2048
    // instead of 1920.
    loaded[0]->setWidth(2048);
    ASSERT_TRUE(store->saveDimensionArray(loaded));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(foundation::readPropertyListFile(userList).toList(), dictionaries(loaded));
    // The save dropped the list: the next request reads the file into new presets with the same identifiers.
    const auto reloaded = store->availableDimensions();
    EXPECT_EQ(ids(reloaded), ids(loaded));
    EXPECT_NE(reloaded[0], loaded[0]);
    EXPECT_EQ(reloaded[0]->width(), 2048);
}

TEST_F(StoreTest, AShortUserListIsTheUsersOwn)
{
    const QList<std::shared_ptr<Dimension>> mine = {preset(640, 480), preset(0, 0, Dimension::Pixels, Dimension::SizeOriginal),
                                                    preset(6, 4, Dimension::Inches), preset(300, 300)};
    writeList(userList, dictionaries(mine));
    auto store = makeStore();
    const auto loaded = store->availableDimensions();
    EXPECT_EQ(ids(loaded), ids(mine));  // four entries kept, no original-size preset added

    // Index 2 is the 6 by 4 inch preset; finding the new value at index 2 of the file shows that
    // saving keeps the order.
    loaded[2]->setDpi(300);
    ASSERT_TRUE(store->saveDimensionArray(loaded));
    const QVariantList saved = foundation::readPropertyListFile(userList).toList();
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved[2].toMap().value(kDimensionDPI), QVariant(qint64(300)));
    EXPECT_EQ(ids(store->availableDimensions()), ids(mine));
}

TEST_F(StoreTest, AnUnreadableUserListIsKeptAside)
{
    // Cut off inside a key element, so parsing has to fail.
    const QByteArray damaged("<?xml version=\"1.0\"?><plist><array><dict><key>Dimension");
    writeBytes(userList, damaged);
    // Something already has the name it would be kept under: it takes the next.
    const QString firstAside = QFileInfo(userList).absolutePath() + QStringLiteral("/DimensionPresets (unreadable).plist");
    writeBytes(firstAside, "older");

    testsupport::LogCapture log;
    auto store = makeStore();
    const auto loaded = store->availableDimensions();
    EXPECT_EQ(ids(loaded).mid(0, factory.size()), ids(factory));
    const QString kept = QFileInfo(userList).absolutePath() + QStringLiteral("/DimensionPresets (unreadable) (1).plist");
    EXPECT_EQ(contents(kept), damaged);
    EXPECT_EQ(contents(firstAside), QByteArray("older"));
    // The damaged file is moved, not copied, which leaves its name free for the next save.
    EXPECT_FALSE(QFileInfo::exists(userList));
    EXPECT_EQ(log.captured().filter(QStringLiteral("kept aside as ") + kept).size(), 1) << log.captured().join('\n').toStdString();

    // A list that is not an array is not a list of presets either.
    writeBytes(userList, foundation::xmlDataFromPropertyList(QVariantMap{{QStringLiteral("a"), 1}}));
    // A new store is needed because the first one still holds its loaded list and would not look
    // at the file again.
    auto other = makeStore();
    EXPECT_EQ(ids(other->availableDimensions()).mid(0, factory.size()), ids(factory));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(userList).absolutePath() + QStringLiteral("/DimensionPresets (unreadable) (2).plist")));
}

TEST_F(StoreTest, EntriesWithoutIdentifiersGetNewOnesWrittenAtOnce)
{
    QVariantList list = dictionaries({preset(640, 480), preset(320, 240), preset(0, 0, Dimension::Pixels, Dimension::SizeOriginal)});
    QVariantMap first = list[0].toMap(), second = list[1].toMap();
    // One entry lacks the key and the next has an empty value; both count as missing an
    // identifier.
    first.remove(QString::fromLatin1(kDimensionID));
    second.insert(QString::fromLatin1(kDimensionID), QString());
    list[0] = first;
    list[1] = second;
    // Not a dictionary, so it is skipped: four entries in the file give three presets.
    list.append(QStringLiteral("not a preset"));
    writeList(userList, list);

    testsupport::LogCapture log;
    auto store = makeStore();
    ChangeCount changes(store.get());
    const auto loaded = store->availableDimensions();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_TRUE(loaded[0]->hasDimensionID());
    EXPECT_TRUE(loaded[1]->hasDimensionID());
    EXPECT_NE(loaded[0]->dimensionID(), loaded[1]->dimensionID());
    EXPECT_EQ(log.captured(), QStringList(QStringLiteral("Dimension presets were missing DimIDs, save the new presets.")));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(foundation::readPropertyListFile(userList).toList(), dictionaries(loaded));
    // The automatic save dropped the list, so this request reads the file again. The same
    // identifiers and a log still at one line show that the new ones were stored and not generated
    // a second time.
    EXPECT_EQ(ids(store->availableDimensions()), ids(loaded));
    EXPECT_EQ(log.captured().size(), 1);
}

TEST_F(StoreTest, NothingReadableLeavesNoPresets)
{
    // With neither list readable the result is empty; the original-size preset that completes a
    // factory list isn't added on its own.
    QFile::remove(factoryList);
    auto store = makeStore();
    EXPECT_TRUE(store->availableDimensions().isEmpty());
    EXPECT_EQ(store->dimensionWithSize(0, 0), nullptr);
}

TEST_F(StoreTest, AFailedSaveKeepsTheListAndPostsNothing)
{
    // A plain file in the folder's place makes creating the folder fail, whatever permissions the
    // test runs with.
    writeBytes(folder() + QStringLiteral("/Support/Orvelle"), "a file where the folder should be");
    testsupport::LogCapture log;
    auto store = makeStore();
    const auto loaded = store->availableDimensions();
    ChangeCount changes(store.get());
    EXPECT_FALSE(store->saveDimensionArray(loaded));
    EXPECT_EQ(changes.count, 0);
    // Pointer equality: after a failed save the same presets are still held, so edits made to them
    // would not be lost.
    EXPECT_EQ(store->availableDimensions(), loaded);
}

TEST_F(StoreTest, LookUps)
{
    auto store = makeStore();
    const auto a = preset(1920, 1200), b = preset(1920, 1200), c = preset(800, 600);
    // Makes b differ from a in something other than size, and puts it first in sort order although
    // a is given first.
    b->setImageFormat(Dimension::FormatOriginal);
    store->setDimensions({a, b, c});

    EXPECT_EQ(store->dimensionWithDimensionID(c->dimensionID()), c);
    EXPECT_EQ(store->dimensionWithDimensionID(QStringLiteral("Dim:0")), nullptr);
    // Whole-number parts; of two matches the one that sorts first.
    EXPECT_EQ(store->dimensionWithSize(1920.7, 1200.2), b);
    // The fraction is cut, not rounded: 1920.7 found the 1920 preset above, whereas rounding would
    // give 1921, which matches nothing.
    EXPECT_EQ(store->dimensionWithSize(1921, 1200), nullptr);

    // An older size dictionary without a colour-space name matches a preset with the original profile.
    QVariantMap older = preset(800, 600)->dictionary();
    older.remove(QString::fromLatin1(kDimensionColorSpaceName));
    // Removed so that the match has to come from the attributes and not from the identifier.
    older.remove(QString::fromLatin1(kDimensionID));
    EXPECT_EQ(store->dimensionIDWithAttributes(older), c->dimensionID());
    EXPECT_TRUE(store->dimensionIDWithAttributes({}).isEmpty());
    // Same size as c but another colour space, which is enough to prevent a match.
    auto srgb = preset(800, 600);
    srgb->setColorSpaceProfile(CSProfile::profileWithColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kSRGB)));
    EXPECT_TRUE(store->dimensionIDWithAttributes(srgb->dictionary()).isEmpty());

    // Merging adds only what matches nothing, and saves nothing.
    store->addUniqueDimensionsFromArray({older, srgb->dictionary(), QStringLiteral("x")});
    const auto merged = store->availableDimensions();
    // Three presets were set and one is added: `older` matches c, the string is not a dictionary,
    // and only the sRGB entry is new.
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged.last()->dimensionID(), srgb->dimensionID());
    EXPECT_FALSE(QFileInfo::exists(userList));

    const auto ratio = preset(3, 2, Dimension::Pixels, Dimension::SizeRatio);
    const auto fit = preset(500, 500, Dimension::Pixels, Dimension::SizeFitWithin);
    const auto original = preset(0, 0, Dimension::Pixels, Dimension::SizeOriginal);
    // Of the four size modes here, only exact and ratio come back as layout presets; fit-within
    // and original are left out.
    store->setDimensions({fit, a, original, ratio});
    EXPECT_EQ(store->layoutDimensions(), (QList<std::shared_ptr<Dimension>>{a, ratio}));
}

TEST_F(StoreTest, SizeMenus)
{
    auto store = makeStore();
    const auto exact = preset(1000, 1000), fit = preset(800, 600, Dimension::Pixels, Dimension::SizeFitWithin),
               inches = preset(10, 8, Dimension::Inches);
    // Given in the reverse of menu order, so the expected rows below depend on the store's
    // sorting.
    store->setDimensions({inches, fit, exact});
    const foundation::Menu menu = store->dimensionMenu(QStringLiteral("chooseSize"));

    // Preset rows are tagged 1, 2, 3 by their place in sorted order, not by their row: the fit
    // preset is row 2 with tag 2, the inch preset row 4 with tag 3. A separator marks the change
    // from pixels to inches, and another precedes the last row.
    const struct {
        const char* title;
        qint64 tag;
        bool separator, enabled;
        std::shared_ptr<Dimension> preset;
    } expected[] = {
        {"1000 x 1000", 1, false, true, exact},
        {"Fit Within (No Cropping)", 0, false, false, nullptr},
        {"Fit within 800 x 600", 2, false, true, fit},
        {"", 0, true, false, nullptr},
        {"10.0 in x 8.0 in", 3, false, true, inches},
        {"", 0, true, false, nullptr},
        {"Customize...", 0, false, true, nullptr},
    };
    ASSERT_EQ(menu.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const foundation::MenuItem& item = menu.items[i];
        const auto& e = expected[i];
        EXPECT_EQ(item.title, QString::fromLatin1(e.title)) << i;
        EXPECT_EQ(item.separator, e.separator) << i;
        EXPECT_EQ(item.enabled, e.enabled) << i;
        // Tag, preset, indentation and action are checked for preset rows only; headers and
        // separators carry no preset.
        if (e.preset) {
            EXPECT_EQ(item.tag, e.tag) << i;
            EXPECT_EQ(item.representedObject.value<std::shared_ptr<Dimension>>(), e.preset) << i;
            EXPECT_EQ(item.indentationLevel, 1);
            EXPECT_EQ(item.action, QStringLiteral("chooseSize"));
        }
    }
    EXPECT_EQ(menu.items.back().tag, IFDimensionManager::kCustomizeTag);
    EXPECT_EQ(menu.items.back().action, QStringLiteral("chooseSize"));
    // Row 1 is the "Fit Within" header, a disabled label that must not trigger anything.
    EXPECT_TRUE(menu.items[1].action.isEmpty());

    // Without "Customize...", and a mode that returns in another unit gets its own header.
    const foundation::Menu plain = IFDimensionManager::dimensionMenuWithDimensions(
        {fit, preset(8, 6, Dimension::Inches, Dimension::SizeFitWithin), exact, inches}, QStringLiteral("chooseSize"));
    QStringList titles;
    for (const auto& item : plain.items)
        titles << (item.separator ? QStringLiteral("-") : item.title);
    // Pixels come before inches and exact before fit within each unit. The fit header appears
    // twice because it belongs to its unit's group, and no separator trails the list.
    EXPECT_EQ(titles, (QStringList{"1000 x 1000", "Fit Within (No Cropping)", "Fit within 800 x 600", "-", "10.0 in x 8.0 in",
                                   "Fit Within (No Cropping)", "8.0 in x 6.0 in"}));

    // The appkit layer shows the data as a menu and hands back the chosen preset.
    const foundation::MenuItem* chosen = nullptr;
    std::unique_ptr<QMenu> qmenu(appkit::MenuBuilder::makeMenu(menu, nullptr, [&chosen](const foundation::MenuItem& item) {
        chosen = &item;
    }));
    const QList<QAction*> actions = qmenu->actions();
    // One action per menu item, separators included, so the indexes below are the rows of the
    // table above.
    ASSERT_EQ(actions.size(), 7);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_FALSE(actions[1]->isEnabled());
    // The indentation level becomes a text prefix in the shown menu.
    EXPECT_EQ(actions[2]->text(), appkit::MenuBuilder::indentation(1) + QStringLiteral("Fit within 800 x 600"));
    EXPECT_EQ(actions[6]->property("tag").toLongLong(), 0);
    actions[2]->trigger();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->tag, 2);
    EXPECT_EQ(chosen->representedObject.value<std::shared_ptr<Dimension>>(), fit);
}

TEST(IFDimensionManagerFactory, TheBundledListIsAUsableDefault)
{
    QTemporaryDir folder;
    IFDimensionManager store(folder.path() + QStringLiteral("/DimensionPresets.plist"));
    // Reads the bundled list without the store, giving an independent count to compare with.
    const QVariantList bundled = [] {
        QFile file(QString::fromLatin1(IFDimensionManager::kFactoryListPath));
        return file.open(QIODevice::ReadOnly) ? foundation::propertyListFromData(file.readAll()).toList() : QVariantList();
    }();
    ASSERT_GE(bundled.size(), IFDimensionManager::kMinimumFactoryEntries);
    testsupport::LogCapture log;
    const auto loaded = store.availableDimensions();
    EXPECT_EQ(loaded.size(), bundled.size());  // it has identifiers and an original-size preset of its own
    EXPECT_TRUE(log.captured().isEmpty()) << log.captured().join('\n').toStdString();
    const QStringList loadedIDs = ids(loaded);
    // A set collapses duplicates, so equal sizes mean that no two presets share an identifier.
    EXPECT_EQ(QSet<QString>(loadedIDs.begin(), loadedIDs.end()).size(), loaded.size());
    // Loading a complete factory list must not create a user list; missing identifiers would have
    // caused a save.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/DimensionPresets.plist")));
}

TEST(IFDimensionManagerShared, TheSharedStoreLivesInTheProductFolder)
{
    // Checks the path and requests no presets: a load could rename or rewrite files in the real
    // product folder.
    EXPECT_EQ(IFDimensionManager::sharedDimensionManager().userListPath(),
              foundation::productFolder() + QStringLiteral("/DimensionPresets.plist"));
    EXPECT_EQ(&IFDimensionManager::sharedDimensionManager(), &IFDimensionManager::sharedDimensionManager());
}
