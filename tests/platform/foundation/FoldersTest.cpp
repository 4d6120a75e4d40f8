/*
 * Checks where the program keeps its data, preferences and temporary files, and how preference
 * files are read, written and renamed. The folder functions follow environment variables, so each
 * test first builds a FolderTree that points these into a temporary directory. Stored paths use a
 * "~/Library" form that expands to the current folders. The preference tests then work on plist
 * files below the redirected config folder, through both objects and static functions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "LogCapture.h"
#include "ScopedEnvironment.h"
#include "foundation/Folders.h"
#include "foundation/PreferenceDomain.h"

using namespace foundation;

namespace {

// A home, data and config folder of their own for each test.
struct FolderTree {
    // Members are destroyed in reverse order, so the environment object goes before the directory
    // its variables point into. Create a FolderTree before calling any folder function, or the
    // paths come from the real environment.
    QTemporaryDir root;
    testsupport::ScopedEnvironment environment;
    QString home() const { return root.path() + QStringLiteral("/home"); }
    FolderTree()
    {
        QDir().mkpath(home());
        environment.set("HOME", home());
        environment.set("XDG_DATA_HOME", root.path() + QStringLiteral("/data"));
        environment.set("XDG_CONFIG_HOME", root.path() + QStringLiteral("/config"));
        environment.set("TMPDIR", root.path() + QStringLiteral("/tmp"));
        QDir().mkpath(root.path() + QStringLiteral("/tmp"));
    }
};

TEST(Folders, XdgFoldersAndTheirDefaults)
{
    FolderTree tree;
    EXPECT_EQ(productFolder(), tree.root.path() + QStringLiteral("/data/Orvelle"));
    EXPECT_EQ(preferencesFolder(), tree.root.path() + QStringLiteral("/config/Orvelle/Preferences"));

    // Without XDG_DATA_HOME the default below the home folder applies. A relative XDG_CONFIG_HOME
    // counts as unset, as the XDG rules demand, so ".config" is used.
    tree.environment.unset("XDG_DATA_HOME");
    tree.environment.set("XDG_CONFIG_HOME", QStringLiteral("relative/ignored"));
    EXPECT_EQ(productFolder(), tree.home() + QStringLiteral("/.local/share/Orvelle"));
    EXPECT_EQ(preferencesFolder(), tree.home() + QStringLiteral("/.config/Orvelle/Preferences"));
    EXPECT_FALSE(picturesFolder().isEmpty());
}

// The Application Support prefix maps to the product folder, which lies outside the home folder
// here, and maps back when abbreviated. The prefix must end at a path separator or at the end of
// the text: the "Orvellex" case has the same leading letters, yet expands as an ordinary path
// below home.
TEST(Folders, StoredPathsExpandAndAbbreviate)
{
    FolderTree tree;
    const QString home = tree.home();
    const QString product = productFolder();
    struct Case {
        QString stored;
        QString expanded;
    } cases[] = {
        {QStringLiteral("~"), home},
        {QStringLiteral("~/Pictures/a.jpg"), home + QStringLiteral("/Pictures/a.jpg")},
        {QStringLiteral("~/Library/Application Support/Orvelle/Content/Textures/t.png"), product + QStringLiteral("/Content/Textures/t.png")},
        {QStringLiteral("~/Library/Application Support/Orvelle"), product},
        {QStringLiteral("~/Library/Application Support/Orvellex/a"), home + QStringLiteral("/Library/Application Support/Orvellex/a")},
        {QStringLiteral("~/Library/Preferences/com.example.edit.plist"), preferencesFolder() + QStringLiteral("/com.example.edit.plist")},
        {QStringLiteral("/etc/hosts"), QStringLiteral("/etc/hosts")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expandTildeInPath(c.stored), c.expanded) << qPrintable(c.stored);
        // Preference paths are checked in one direction only; nothing here fixes how they
        // abbreviate.
        if (!c.stored.startsWith(QLatin1String("~/Library/Preferences"))) {
            EXPECT_EQ(abbreviateTildeInPath(c.expanded), c.stored) << qPrintable(c.expanded);
        }
    }
    // Forms that are not ours are left alone.
    for (const char* unchanged : {"~other/file", "relative/path", ""})
        EXPECT_EQ(expandTildeInPath(QLatin1String(unchanged)), QLatin1String(unchanged));
    // This path begins with the same characters as home but names a sibling folder, so a plain
    // prefix test would shorten it wrongly.
    EXPECT_EQ(abbreviateTildeInPath(home + QStringLiteral("x/sibling")), home + QStringLiteral("x/sibling"));
    EXPECT_EQ(abbreviateTildeInPath(QStringLiteral("relative")), QStringLiteral("relative"));
}

// The folder is named after the effective user id and must have mode 0700. A folder already
// standing there is reused only if it passes the checks; otherwise the result is an empty string,
// which callers must handle. The steps below spoil one property at a time: permissions, owner,
// then file type.
TEST(Folders, PrivateTemporaryFolderIsCreatedAndChecked)
{
    FolderTree tree;
    const QString folder = privateTemporaryFolder();
    ASSERT_EQ(folder, tree.root.path() + QStringLiteral("/tmp/Orvelle-") + QString::number(geteuid()));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(privateTemporaryFolder(), folder) << "an existing private folder is reused";

    const QByteArray native = QFile::encodeName(folder);
    // Mode 0755 lets other users list the folder. It is refused with a logged message, not
    // tightened in place.
    ASSERT_EQ(::chmod(native.constData(), 0755), 0);
    {
        testsupport::LogCapture log;
        EXPECT_TRUE(privateTemporaryFolder().isEmpty()) << "readable by others";
        EXPECT_FALSE(log.captured().isEmpty());
    }
    ASSERT_EQ(::chmod(native.constData(), 0700), 0);
    // For an ordinary user chown fails and this part is skipped. Where it succeeds, ownership is
    // put back so that the next step starts from the folder as it was made.
    if (::chown(native.constData(), 12345, 12345) == 0) {  // only possible with the right privileges
        testsupport::LogCapture log;
        EXPECT_TRUE(privateTemporaryFolder().isEmpty()) << "owned by another user";
        ASSERT_EQ(::chown(native.constData(), geteuid(), getegid()), 0);
    }
    // The folder has to go first, because symlink fails when the name is taken. The link's target
    // is a directory this user made, so a check of the owner alone would accept it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(tree.root.path()).constData(), native.constData()), 0);
    testsupport::LogCapture log;
    EXPECT_TRUE(privateTemporaryFolder().isEmpty()) << "a symbolic link in its place";
}

TEST(PreferenceDomain, ReadReplaceAndWriteBack)
{
    FolderTree tree;
    PreferenceDomain domain(QStringLiteral("com.example.edit"));
    ASSERT_TRUE(domain.isValid());
    // No file exists yet: a missing file reads as an empty domain that is still valid.
    EXPECT_TRUE(domain.values().isEmpty());
    EXPECT_EQ(domain.path(), tree.root.path() + QStringLiteral("/config/Orvelle/Preferences/com.example.edit.plist"));

    domain.replaceValues({{QStringLiteral("UseSoftwareRenderer"), true}, {QStringLiteral("AntiAliasFontSize"), 7.5f},
                          {QStringLiteral("DefaultFileFormat"), qint64(3)}});
    ASSERT_TRUE(domain.write());
    // A second object reads the values from disk, so this shows that write stored them and not
    // just that the first object remembers them.
    const PreferenceDomain reread(QStringLiteral("com.example.edit"));
    EXPECT_EQ(reread.values(), domain.values());
    // QVariant compares a float and a double of equal value as equal, so the type needs a check of
    // its own.
    EXPECT_EQ(reread.values().value(QStringLiteral("AntiAliasFontSize")).typeId(), QMetaType::Float);

    // A file whose root is not a dictionary reads as an empty domain.
    ASSERT_TRUE(QFile::remove(domain.path()));
    QFile file(domain.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist><array/></plist>");
    file.close();
    testsupport::LogCapture log;
    EXPECT_TRUE(PreferenceDomain::read(QStringLiteral("com.example.edit")).isEmpty());
}

// The name becomes part of a file name. "../escape" would climb from the Preferences folder to its
// parent, which is the path checked at the end. Both the object and the static write must refuse
// such names.
TEST(PreferenceDomain, NamesThatCouldLeaveTheFolderAreRefused)
{
    FolderTree tree;
    testsupport::LogCapture log;
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        const PreferenceDomain domain{QString::fromLatin1(name)};
        EXPECT_FALSE(domain.isValid()) << name;
        EXPECT_FALSE(PreferenceDomain::write(QLatin1String(name), {{QStringLiteral("k"), 1}})) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(tree.root.path() + QStringLiteral("/config/Orvelle/escape.plist")));
}

// Success means that nothing went wrong, not that a file was moved: all four rows return true,
// including the one with no files. When both files exist the current one wins and the older one
// stays on disk, so no settings are overwritten or lost.
TEST(PreferenceDomain, OlderDomainMovesOnlyIntoAFreeName)
{
    FolderTree tree;
    const QString older = QStringLiteral("com.example.old");
    const QString current = QStringLiteral("com.example.new");
    struct Case {
        const char* name;
        bool olderExists;
        bool currentExists;
        QVariantMap expectedCurrent;
        bool olderRemains;
    } cases[] = {
        {"only the older file", true, false, {{QStringLiteral("from"), QStringLiteral("old")}}, false},
        {"both files: the current one is kept", true, true, {{QStringLiteral("from"), QStringLiteral("new")}}, true},
        {"neither file", false, false, {}, false},
        {"only the current file", false, true, {{QStringLiteral("from"), QStringLiteral("new")}}, false},
    };
    for (const Case& c : cases) {
        // The rows share the same two paths, so leftovers of the previous row have to be cleared.
        QFile::remove(PreferenceDomain::pathForName(older));
        QFile::remove(PreferenceDomain::pathForName(current));
        if (c.olderExists) {
            ASSERT_TRUE(PreferenceDomain::write(older, {{QStringLiteral("from"), QStringLiteral("old")}}));
        }
        if (c.currentExists) {
            ASSERT_TRUE(PreferenceDomain::write(current, {{QStringLiteral("from"), QStringLiteral("new")}}));
        }
        QString reason;
        EXPECT_TRUE(PreferenceDomain::moveOlderDomain(older, current, &reason)) << c.name << qPrintable(reason);
        EXPECT_EQ(PreferenceDomain::read(current), c.expectedCurrent) << c.name;
        EXPECT_EQ(QFileInfo::exists(PreferenceDomain::pathForName(older)), c.olderRemains) << c.name;
    }
}

}  // namespace
