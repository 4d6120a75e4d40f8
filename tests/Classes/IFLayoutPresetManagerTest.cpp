// The layout preset store: loading from the user's file or the factory list with the generated
// grids, adding with a stable sort by cell count, replacing and removing with notices, saving, the
// menu with previews, and an unreadable user file moved aside instead of written over. Every store
// here works on files in a temporary folder.
#include "IFLayoutPresetManager.h"

#include "IFLayoutGridPreset.h"
#include "LogCapture.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A preset of `cells` side-by-side columns.
QVariantMap presetDictionary(const QString& name, int cells)
{
    QVariantList list;
    for (int i = 0; i < cells; ++i)
        list << QVariantMap{{"Offset", QStringLiteral("{%1, 0}").arg(double(i) / cells)},
                            {"Size", QStringLiteral("{%1, 1}").arg(1.0 / cells)}};
    return {{"PresetName", name}, {"ImageCells", list}};
}

struct Folders {
    QTemporaryDir dir;
    QString productFolder() const { return dir.filePath(QStringLiteral("Product")); }
    QString user() const { return productFolder() + QStringLiteral("/LayoutPresets.plist"); }
    QString factory() const { return dir.filePath(QStringLiteral("Resources")); }
    void writeFactory(const QVariantList& presets) const
    {
        QDir().mkpath(factory());
        ASSERT_TRUE(foundation::writePropertyListFile(presets, QDir(factory()).filePath("LayoutPresets.plist")));
    }
    void writeUser(const QByteArray& bytes) const
    {
        QDir().mkpath(productFolder());
        QFile file(user());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeUser(const QVariantList& presets) const
    {
        QDir().mkpath(productFolder());
        ASSERT_TRUE(foundation::writePropertyListFile(presets, user()));
    }
    QStringList productFiles() const { return QDir(productFolder()).entryList(QDir::Files, QDir::Name); }
};

QStringList names(IFLayoutPresetManager& store)
{
    QStringList result;
    for (const auto& preset : store.availableLayoutPresets())
        result << preset->presetName();
    return result;
}

std::vector<std::size_t> counts(IFLayoutPresetManager& store)
{
    std::vector<std::size_t> result;
    for (const auto& preset : store.availableLayoutPresets())
        result.push_back(preset->cellCount());
    return result;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct NoticeCounter {
    explicit NoticeCounter(IFLayoutPresetManager& store)
        : notices(0), observer(foundation::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(IFLayoutPresetManager::kLayoutPresetsDidChangeNotification), &store,
              [this](const foundation::Notification&) { ++notices; }))
    {
    }
    ~NoticeCounter() { foundation::NotificationCenter::defaultCenter().removeObserver(observer); }
    int notices;
    quint64 observer;
};

}  // namespace

TEST(IFLayoutPresetManager, WithoutAUserFileTheFactoryListThenTheGrids)
{
    Folders f;
    QVariantList factory;
    for (int i = 1; i <= 5; ++i)
        factory << presetDictionary(QStringLiteral("F%1").arg(i), 6 - i);
    f.writeFactory(factory);
    IFLayoutPresetManager store(f.user(), f.factory());
    // Nothing is loaded before the list is asked for.
    EXPECT_EQ(store.layoutPresetAtIndex(0), nullptr);
    EXPECT_FALSE(store.removeLayoutPresetAtIndex(0));
    EXPECT_EQ(names(store), (QStringList{"F1", "F2", "F3", "F4", "F5", "Grid 3 x 2", "Grid 3 x 3", "Grid 4 x 3", "Grid 4 x 4"}));
    // Not sorted at load.
    EXPECT_EQ(counts(store), (std::vector<std::size_t>{5, 4, 3, 2, 1, 6, 9, 12, 16}));
    // Loading writes nothing.
    EXPECT_FALSE(QFileInfo::exists(f.productFolder()));

    // A missing factory file gives the grids alone.
    IFLayoutPresetManager gridsOnly(f.user(), f.dir.filePath(QStringLiteral("Nowhere")));
    EXPECT_EQ(counts(gridsOnly), (std::vector<std::size_t>{6, 9, 12, 16}));

    // The factory list among the bundle resources reads, in front of the grids.
    IFLayoutPresetManager bundled(f.user(), QString::fromLatin1(IFLayoutPresetManager::kResourceFolder));
    const auto& presets = bundled.availableLayoutPresets();
    ASSERT_GT(presets.size(), 4u);
    for (std::size_t i = 0; i + 4 < presets.size(); ++i) {
        EXPECT_FALSE(presets[i]->presetName().isEmpty()) << i;
        EXPECT_GT(presets[i]->cellCount(), 0u) << i;
    }
}

TEST(IFLayoutPresetManager, AUserFileIsTheWholeList)
{
    Folders f;
    f.writeFactory({presetDictionary("Factory", 2)});
    f.writeUser(QVariantList{presetDictionary("Three", 3), presetDictionary("One", 1), presetDictionary("Other three", 3)});
    IFLayoutPresetManager store(f.user(), f.factory());
    EXPECT_EQ(names(store), (QStringList{"Three", "One", "Other three"}));
    EXPECT_EQ(store.layoutPresetWithCellCount(3)->presetName(), "Three");
    EXPECT_EQ(store.layoutPresetWithCellCount(1)->presetName(), "One");
    // No 2-cell preset: the last of the list.
    EXPECT_EQ(store.layoutPresetWithCellCount(2)->presetName(), "Other three");

    // A user file without presets: no grids either, and no preset to answer with.
    f.writeUser(QVariantList{});
    IFLayoutPresetManager empty(f.user(), f.factory());
    EXPECT_TRUE(empty.availableLayoutPresets().empty());
    EXPECT_EQ(empty.layoutPresetWithCellCount(2), nullptr);
}

TEST(IFLayoutPresetManager, SavingCreatesTheFolderAndWritesTheListInOrder)
{
    Folders f;
    f.writeFactory({presetDictionary("Factory", 2)});
    IFLayoutPresetManager store(f.user(), f.factory());
    ASSERT_TRUE(store.addLayoutPreset(std::make_shared<IFLayoutPreset>(presetDictionary("Mine", 1))));
    ASSERT_TRUE(store.saveLayoutPresets());
    const QVariantList saved = foundation::readPropertyListFile(f.user()).toList();
    ASSERT_EQ(saved.size(), 6);
    for (int i = 0; i < saved.size(); ++i)
        EXPECT_EQ(saved[i].toMap(), store.layoutPresetAtIndex(std::size_t(i))->presetDictionary()) << i;
    EXPECT_EQ(saved[0].toMap().value("PresetName"), QVariant("Mine"));
    EXPECT_EQ(f.productFiles(), QStringList{"LayoutPresets.plist"});

    // The saved file is the next store's whole list.
    IFLayoutPresetManager again(f.user(), f.factory());
    EXPECT_EQ(names(again), names(store));

    // No path, or a folder that cannot be made: nothing written, the list keeps its changes.
    EXPECT_FALSE(store.saveLayoutPresetsToURL(QString()));
    const QString blocker = f.dir.filePath(QStringLiteral("File"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    testsupport::LogCapture log;
    EXPECT_FALSE(store.saveLayoutPresetsToURL(blocker + QStringLiteral("/Sub/LayoutPresets.plist")));
    EXPECT_EQ(store.availableLayoutPresets().size(), 6u);
}

TEST(IFLayoutPresetManager, AddSortsByCellCountKeepingEqualCountsInOrder)
{
    struct Case {
        std::vector<int> before;
        int added;
        std::vector<std::size_t> after;
        QStringList order;
    } cases[] = {
        {{4, 6, 1}, 2, {1, 2, 4, 6}, {"P2", "added", "P0", "P1"}},
        // Equal counts keep the order they had, the new preset after its equals.
        {{4, 1, 4, 4, 1}, 4, {1, 1, 4, 4, 4, 4}, {"P1", "P4", "P0", "P2", "P3", "added"}},
        {{}, 3, {3}, {"added"}},
    };
    for (const Case& c : cases) {
        Folders f;
        QVariantList user;
        for (std::size_t i = 0; i < c.before.size(); ++i)
            user << presetDictionary(QStringLiteral("P%1").arg(i), c.before[i]);
        f.writeUser(user);
        IFLayoutPresetManager store(f.user(), f.factory());
        NoticeCounter counter(store);
        auto added = std::make_shared<IFLayoutPreset>(presetDictionary("added", c.added));
        EXPECT_TRUE(store.addLayoutPreset(added));
        EXPECT_EQ(counts(store), c.after);
        EXPECT_EQ(names(store), c.order);
        // The object itself, found by identity.
        EXPECT_EQ(store.indexOfLayoutPreset(added.get()), std::size_t(c.order.indexOf("added")));
        EXPECT_EQ(counter.notices, 1);
    }
}

TEST(IFLayoutPresetManager, ReplaceAndRemoveAnnounceOnlyWhatTheyChange)
{
    Folders f;
    f.writeUser(QVariantList{presetDictionary("A", 1), presetDictionary("B", 2), presetDictionary("C", 3)});
    IFLayoutPresetManager store(f.user(), f.factory());
    auto replacement = std::make_shared<IFLayoutPreset>(presetDictionary("R", 5));
    // Not loaded yet: nothing to replace, not found.
    EXPECT_FALSE(store.updateLayoutPresetAtIndex(0, replacement));
    EXPECT_EQ(store.indexOfLayoutPreset(replacement.get()), IFLayoutPreset::NotFound);

    store.availableLayoutPresets();
    NoticeCounter counter(store);
    EXPECT_FALSE(store.updateLayoutPresetAtIndex(3, replacement));
    EXPECT_FALSE(store.removeLayoutPresetAtIndex(3));
    EXPECT_EQ(counter.notices, 0);
    EXPECT_EQ(names(store), (QStringList{"A", "B", "C"}));

    // Replacing does not sort.
    EXPECT_TRUE(store.updateLayoutPresetAtIndex(0, replacement));
    EXPECT_EQ(names(store), (QStringList{"R", "B", "C"}));
    EXPECT_TRUE(store.removeLayoutPresetAtIndex(1));
    EXPECT_EQ(names(store), (QStringList{"R", "C"}));
    EXPECT_EQ(counter.notices, 2);

    // The canvas's editable copy of a stored preset is another object.
    IFLayoutCanvas canvas({640, 480});
    canvas.setLayoutPreset(*replacement);
    EXPECT_EQ(store.indexOfLayoutPreset(canvas.layoutPreset()), IFLayoutPreset::NotFound);
    EXPECT_EQ(store.indexOfLayoutPreset(replacement.get()), 0u);
}

TEST(IFLayoutPresetManager, MenuItemsCarryTheirPresetAndPreview)
{
    Folders f;
    f.writeFactory({presetDictionary("One", 1), presetDictionary("Two", 2)});
    IFLayoutPresetManager store(f.user(), f.factory());
    const foundation::Menu menu = store.layoutPresetMenuWithTarget(QStringLiteral("choosePreset"));
    EXPECT_TRUE(menu.title.isEmpty());
    ASSERT_EQ(menu.items.size(), 6u);
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const foundation::MenuItem& item = menu.items[i];
        EXPECT_EQ(item.tag, qint64(i + 1));
        EXPECT_TRUE(item.title.isEmpty());
        EXPECT_EQ(item.action, "choosePreset");
        EXPECT_EQ(item.representedObject.value<std::shared_ptr<IFLayoutPreset>>(), store.layoutPresetAtIndex(i));
        EXPECT_EQ(item.image.value<QImage>().size(), QSize(64, 48));
    }
    // Each preview shows its own preset: one cell has no divider down the middle, two cells do.
    const QImage one = menu.items[0].image.value<QImage>();
    const QImage two = menu.items[1].image.value<QImage>();
    EXPECT_NE(one.pixelColor(32, 24), two.pixelColor(32, 24));
    EXPECT_EQ(one.pixelColor(16, 24), two.pixelColor(16, 24));
    // A later menu shows the same pictures.
    const foundation::Menu later = store.layoutPresetMenuWithTarget(QStringLiteral("choosePreset"));
    EXPECT_EQ(later.items[1].image.value<QImage>(), two);
}

TEST(IFLayoutPresetManager, AnUnreadableUserFileIsMovedAsideNeverWrittenOver)
{
    const char* kept = IFLayoutPresetManager::kUnreadableFileName;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", "<?xml version=\"1.0\"?><plist><array><dict><key>PresetName</key>"},
        {"not a list", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PresetName</key><string>A</string></dict></plist>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        Folders f;
        f.writeFactory({presetDictionary("Factory", 2)});
        f.writeUser(c.bytes);
        testsupport::LogCapture log;
        IFLayoutPresetManager store(f.user(), f.factory());
        // As if the user had no list yet.
        EXPECT_EQ(store.availableLayoutPresets().size(), 5u) << c.what;
        EXPECT_EQ(log.captured().size(), 1) << c.what;
        EXPECT_EQ(f.productFiles(), QStringList{kept}) << c.what;
        EXPECT_EQ(contentsOf(QDir(f.productFolder()).filePath(kept)), c.bytes) << c.what;

        // Saving writes a readable list beside the file kept aside.
        EXPECT_TRUE(store.saveLayoutPresets()) << c.what;
        EXPECT_EQ(foundation::readPropertyListFile(f.user()).toList().size(), 5) << c.what;
        EXPECT_EQ(contentsOf(QDir(f.productFolder()).filePath(kept)), c.bytes) << c.what;
    }

    // A second damaged file never takes the place of the first one kept aside.
    testsupport::LogCapture log;
    Folders f;
    f.writeUser(QByteArray("first"));
    IFLayoutPresetManager(f.user(), f.factory()).availableLayoutPresets();
    f.writeUser(QByteArray("second"));
    IFLayoutPresetManager(f.user(), f.factory()).availableLayoutPresets();
    const QString secondKept = foundation::numberedFileName(QString::fromLatin1(kept), 1);
    EXPECT_EQ(f.productFiles().size(), 2);
    EXPECT_TRUE(f.productFiles().contains(secondKept));
    EXPECT_EQ(contentsOf(QDir(f.productFolder()).filePath(kept)), "first");
    EXPECT_EQ(contentsOf(QDir(f.productFolder()).filePath(secondKept)), "second");
}

TEST(IFLayoutPresetManager, AnUnreadableUserFileThatCannotBeMovedIsLeftAlone)
{
    // A folder that refuses changes (meaningless for a user who may write anywhere).
    if (geteuid() == 0)
        GTEST_SKIP() << "the super-user may change any folder";
    Folders f;
    f.writeFactory({presetDictionary("Factory", 2)});
    f.writeUser(QByteArray("damaged"));
    QFile::setPermissions(f.productFolder(), QFile::ReadOwner | QFile::ExeOwner);
    testsupport::LogCapture log;
    IFLayoutPresetManager store(f.user(), f.factory());
    EXPECT_TRUE(store.availableLayoutPresets().empty());
    QFile::setPermissions(f.productFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(store.addLayoutPreset(std::make_shared<IFLayoutPreset>(presetDictionary("New", 1))));
    EXPECT_FALSE(store.saveLayoutPresets());
    EXPECT_EQ(contentsOf(f.user()), "damaged");
    // Elsewhere it saves.
    EXPECT_TRUE(store.saveLayoutPresetsToURL(f.dir.filePath(QStringLiteral("Elsewhere.plist"))));
    EXPECT_FALSE(log.captured().isEmpty());
}
