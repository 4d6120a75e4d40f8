/*
 * Checks that colour profiles are read correctly from bytes and files, and that folder searches
 * find them. The profiles are generated in memory and, for the search test, written to a temporary
 * tree, so the results do not depend on what the machine has installed. The last test changes an
 * environment variable of the whole process and puts it back.
 */
#include "color/InstalledProfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include "ProfileTestSupport.h"

using namespace color;
using profiletest::Kind;
using profiletest::makeProfile;

namespace {

// Creates missing parent folders first, so tests can name nested paths directly. A failed
// ASSERT_TRUE leaves only this helper, not the calling test, which carries on without the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ProfileInfo, HeaderFieldsAndDescriptionFromBytes)
{
    const struct {
        const char* description;
        cmsProfileClassSignature deviceClass;
        bool gray;
        // A reference to five chars admits only a four-letter code plus its terminator, so "RGB "
        // needs its trailing space to compile.
        const char (&expectedClass)[5];
        const char (&expectedSpace)[5];
    } cases[] = {
        {"Test Display", cmsSigDisplayClass, false, "mntr", "RGB "},
        {"Test Printer", cmsSigOutputClass, false, "prtr", "RGB "},
        {"Test Scanner", cmsSigInputClass, false, "scnr", "RGB "},
        {"Test Gray", cmsSigDisplayClass, true, "mntr", "GRAY"},
    };
    for (const auto& c : cases) {
        const ProfileInfo info = ProfileInfo::fromData(makeProfile(c.description, c.deviceClass, c.gray ? Kind::Gray : Kind::RGB));
        ASSERT_TRUE(info.isValid()) << c.description;
        EXPECT_EQ(info.description(), QString::fromLatin1(c.description));
        EXPECT_EQ(info.deviceClass(), ProfileInfo::fourCC(c.expectedClass)) << c.description;
        EXPECT_EQ(info.dataColorSpace(), ProfileInfo::fourCC(c.expectedSpace)) << c.description;
        EXPECT_EQ(ProfileInfo::fourCCString(info.deviceClass()), QString::fromLatin1(c.expectedClass));
        // An ICC header is always 128 bytes long.
        EXPECT_EQ(info.header().size(), 128);
        EXPECT_TRUE(info.path().isEmpty());
    }
    // The first letter lands in the highest byte: 'm' is 0x6D, 'n' 0x6E, 't' 0x74 and 'r' 0x72.
    EXPECT_EQ(ProfileInfo::fourCC("mntr"), 0x6D6E7472u);
}

TEST(ProfileInfo, RejectsWhatIsNotAProfile)
{
    QByteArray damaged = makeProfile("Damaged", cmsSigDisplayClass);
    // Cutting at 140 bytes keeps the whole 128-byte header but breaks off inside the tag table, so
    // a check of the header alone would not be enough to reject it.
    damaged.truncate(140);
    for (const QByteArray& bytes : {QByteArray(), QByteArray(300, 'x'), damaged})
        EXPECT_FALSE(ProfileInfo::fromData(bytes).isValid());
    EXPECT_FALSE(ProfileInfo::fromFile(QStringLiteral("/nonexistent/profile.icc")).isValid());
}

TEST(InstalledProfiles, FindsProfilesRecursivelyInEveryFolderAndSkipsOtherFiles)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString system = root.filePath("system");
    const QString user = root.filePath("user with space");
    writeFile(system + "/vendor/b-display.icc", makeProfile("B Display", cmsSigDisplayClass));
    writeFile(system + "/a-printer.icm", makeProfile("A Printer", cmsSigOutputClass));
    writeFile(system + "/notes.txt", "not a profile");
    // The extension fits but the content does not, so the search has to look inside the file.
    writeFile(system + "/fake.icc", QByteArray(200, '\0'));
    writeFile(user + "/deep/er/gray.icc", makeProfile("Gray One", cmsSigDisplayClass, Kind::Gray));

    // A missing folder and a folder listed twice change nothing.
    const QStringList folders{system, root.filePath("missing"), user, system};
    const QList<ProfileInfo> found = InstalledProfiles::list(folders);
    QStringList descriptions;
    for (const ProfileInfo& info : found) {
        descriptions.append(info.description());
        EXPECT_TRUE(QFileInfo(info.path()).isAbsolute());
        EXPECT_FALSE(info.data().isEmpty());
        EXPECT_EQ(info.colorSpace().name(), info.description());
    }
    // Comparing whole lists makes order and repeats count: the system folder is given twice, yet
    // its two profiles appear once.
    EXPECT_EQ(descriptions, (QStringList{"A Printer", "B Display", "Gray One"}));

    int visited = 0;
    // Returning false ends the walk: the first call yields 1 < 2 and goes on, the second 2 < 2 and
    // stops, so the third profile is not visited.
    InstalledProfiles::iterate([&visited](const ProfileInfo&) { return ++visited < 2; }, folders);
    EXPECT_EQ(visited, 2);
}

TEST(InstalledProfiles, SearchFoldersFollowTheDataHome)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/some-data-home");
    const QStringList folders = InstalledProfiles::searchFolders();
    // Restored before the comparison, so later tests see the former value whatever the outcome.
    // qgetenv returns an empty array for an unset variable too, so an empty one ends up unset.
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    // The order is part of the expectation: the two system folders, then the data home, then the
    // folder in the user's home.
    EXPECT_EQ(folders,
        (QStringList{"/usr/share/color/icc", "/usr/local/share/color/icc", "/tmp/some-data-home/icc",
            QDir::homePath() + "/.color/icc"}));
}

}  // namespace
