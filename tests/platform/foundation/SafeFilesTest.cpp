/*
 * Checks the file helpers that create, move and copy without replacing anything, and the path
 * check that keeps relative paths inside a folder. The tests work in temporary folders on the real
 * file system, with real symbolic links. They look at the return value and then at the disk, since
 * a refused call must also leave existing files and link targets as they were. Two small helpers
 * prepare and read back the files. Where refusals are expected, a log capture is usually in place
 * first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <vector>

#include "LogCapture.h"
#include "foundation/SafeFiles.h"

using namespace foundation;

namespace {

// The marker text keeps a file that cannot be opened distinct from an empty one. It also catches
// an empty path returned by a failed call.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the parent folders first and replaces earlier contents. A failed ASSERT leaves only this
// helper, so the calling test goes on and fails at its own checks.
void makeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(contents);
}

// The second call must both report failure and leave "first" in place, so the contents are checked
// as well as the result.
TEST(SafeFiles, ExclusiveCreateNeverOverwrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(createFileExclusively(path, "first"));
    EXPECT_FALSE(createFileExclusively(path, "second"));
    EXPECT_EQ(contentsOf(path), QByteArray("first"));

    // A dangling link is not a way to create a file somewhere else.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    // The link's target does not exist, so an open that followed the link would create
    // elsewhere.txt.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);
    EXPECT_FALSE(createFileExclusively(dir.filePath(QStringLiteral("link")), "x"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

// Number 0 leaves the name as it is. Otherwise the number goes before the last dot, so
// archive.tar.gz becomes archive.tar (1).gz, and a dot at the very start does not begin an
// extension.
TEST(SafeFiles, NumberedNamesKeepTheExtension)
{
    struct Case {
        const char* name;
        int n;
        const char* expected;
    } cases[] = {
        {"photo.jpg", 0, "photo.jpg"},   {"photo.jpg", 1, "photo (1).jpg"},   {"photo.jpg", 12, "photo (12).jpg"},
        {"Notes", 2, "Notes (2)"},        {".hidden", 1, ".hidden (1)"},       {"archive.tar.gz", 1, "archive.tar (1).gz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberedFileName(QLatin1String(c.name), c.n), QLatin1String(c.expected)) << c.name << " " << c.n;
}

TEST(SafeFiles, UniqueNamesTakenOnceUnderContention)
{
    QTemporaryDir dir;
    ASSERT_EQ(createUniqueFile(dir.path(), QStringLiteral("photo.jpg"), "0"), dir.filePath(QStringLiteral("photo.jpg")));
    EXPECT_EQ(createUniqueFile(dir.path(), QStringLiteral("photo.jpg"), "1"), dir.filePath(QStringLiteral("photo (1).jpg")));
    EXPECT_EQ(contentsOf(dir.filePath(QStringLiteral("photo.jpg"))), QByteArray("0"));
    // Files and folders compete for the same names: photo.jpg and photo (1).jpg are files, so the
    // folder gets number 2.
    EXPECT_EQ(createUniqueFolder(dir.path(), QStringLiteral("photo.jpg")), dir.filePath(QStringLiteral("photo (2).jpg")));

    // Eight threads take twenty names each: every thread gets its own files, none is shared.
    constexpr int threads = 8, perThread = 20;
    // Sized before the threads start, so the vector never moves its elements. Each thread appends
    // only to its own list, which is read after that thread has ended, so no lock is needed.
    std::vector<QStringList> taken(threads);
    std::vector<QThread*> workers;
    for (int t = 0; t < threads; ++t) {
        // The index t is captured by value because the loop changes it while earlier threads are
        // running.
        workers.push_back(QThread::create([&, t] {
            for (int i = 0; i < perThread; ++i)
                taken[size_t(t)] << createUniqueFile(dir.path(), QStringLiteral("race.txt"), QByteArray::number(t));
        }));
        workers.back()->start();
    }
    QSet<QString> all;
    for (int t = 0; t < threads; ++t) {
        // Waiting comes first: a QThread must not be deleted while it runs, and the thread's list
        // is complete only then.
        workers[size_t(t)]->wait();
        delete workers[size_t(t)];
        for (const QString& path : taken[size_t(t)]) {
            ASSERT_FALSE(path.isEmpty());
            // Each thread writes its own digit, so a file taken by two threads would hold the
            // wrong digit for one of them.
            EXPECT_EQ(contentsOf(path), QByteArray::number(t)) << qPrintable(path);
            all.insert(path);
        }
    }
    EXPECT_EQ(all.size(), threads * perThread);
    EXPECT_TRUE(all.contains(dir.filePath(QStringLiteral("race.txt"))));
    // 8 x 20 = 160 files take race.txt and the numbers 1 to 159, so the highest number shows that
    // the numbering ran without gaps.
    EXPECT_TRUE(all.contains(dir.filePath(QStringLiteral("race (159).txt"))));

    testsupport::LogCapture log;
    // A name with a separator and a missing folder both give an empty path; neither is repaired or
    // created.
    EXPECT_TRUE(createUniqueFile(dir.path(), QStringLiteral("../escape.txt")).isEmpty());
    EXPECT_TRUE(createUniqueFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("a.txt")).isEmpty());
}

// A file given as pieces holds them in order, however many there are (more than one system call takes)
// and however small (empty ones included), and still takes a free name without replacing anything.
TEST(SafeFiles, PiecesWrittenInOrderUnderAFreeName)
{
    QTemporaryDir dir;
    makeFile(dir.filePath(QStringLiteral("picture.jpg")), "old");
    std::vector<QByteArray> chunks;
    QByteArray expected;
    // Lengths run from 0 to 6, so every seventh piece is empty, and the letter changes with each
    // piece, so misplaced pieces show. On Linux one writev call takes at most 1024 pieces, so 2500
    // need several.
    for (int i = 0; i < 2500; ++i) {
        chunks.push_back(QByteArray(i % 7, char('a' + i % 26)));
        expected += chunks.back();
    }
    chunks.push_back(QByteArray(3 << 20, 'z'));  // larger than one write may take at once
    expected += chunks.back();
    // The spans only point into the chunks' bytes, so they are made once the chunks are complete,
    // and the chunks must stay unchanged while the spans are used.
    std::vector<std::span<const char>> pieces;
    for (const QByteArray& chunk : chunks)
        pieces.emplace_back(chunk.constData(), std::size_t(chunk.size()));

    const QString written = writePiecesToUniqueName(dir.path(), QStringLiteral("picture.jpg"), pieces);
    EXPECT_EQ(written, dir.filePath(QStringLiteral("picture (1).jpg")));
    EXPECT_EQ(contentsOf(written), expected);
    EXPECT_EQ(contentsOf(dir.filePath(QStringLiteral("picture.jpg"))), QByteArray("old"));
    // No pieces at all still makes a file, an empty one; a failed call would read back as the
    // marker text instead.
    EXPECT_EQ(contentsOf(writePiecesToUniqueName(dir.path(), QStringLiteral("empty.jpg"), {})), QByteArray());

    testsupport::LogCapture log;
    EXPECT_TRUE(writePiecesToUniqueName(dir.filePath(QStringLiteral("missing")), QStringLiteral("a.jpg"), pieces).isEmpty());
}

TEST(SafeFiles, ConfinementRefusesEveryWayOut)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Content"));
    QDir().mkpath(folder + QStringLiteral("/Textures"));
    QDir().mkpath(root.filePath(QStringLiteral("outside")));
    // A relative target is resolved from the folder that holds the link, so ../outside means the
    // sibling of Content.
    const auto link = [&](const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name)).constData()), 0);
    };
    link("../outside", "out");        // leads out
    link("Textures", "tex");          // stays inside
    link("/etc/passwd", "passwd");    // a file outside
    link("missing-target", "dangling");
    // Expected paths are built on the canonical folder, as the temporary folder may itself be
    // reached through a link. The folder must exist by now, because canonicalFilePath() gives an
    // empty string otherwise.
    const QString canonical = QFileInfo(folder).canonicalFilePath();

    // Folders that do not exist yet are accepted, and an inner link is replaced by its target, so
    // tex/a.jpg gives Textures/a.jpg. Dot parts, empty parts and a trailing slash are refused even
    // where the path would stay inside, as in a/./b.
    struct Case {
        QString relative;
        QString expected;  // empty: refused
    } cases[] = {
        {QStringLiteral("a.jpg"), canonical + QStringLiteral("/a.jpg")},
        {QStringLiteral("Textures/a.jpg"), canonical + QStringLiteral("/Textures/a.jpg")},
        {QStringLiteral("new/sub/a.jpg"), canonical + QStringLiteral("/new/sub/a.jpg")},
        {QStringLiteral("tex/a.jpg"), canonical + QStringLiteral("/Textures/a.jpg")},
        {QStringLiteral("with\\backslash"), canonical + QStringLiteral("/with\\backslash")},
        {QStringLiteral("../x"), {}},
        {QStringLiteral("/etc/passwd"), {}},
        {QStringLiteral("a/../../b"), {}},
        {QStringLiteral("a/./b"), {}},
        {QStringLiteral(".."), {}},
        {QStringLiteral(""), {}},
        {QStringLiteral("a//b"), {}},
        {QStringLiteral("a/"), {}},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {}},
        {QStringLiteral("out/x.jpg"), {}},
        {QStringLiteral("passwd"), {}},
        {QStringLiteral("dangling"), {}},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(confinedPath(folder, c.relative), c.expected) << qPrintable(c.relative);
    // The confining folder itself has to exist; even a plain name is refused without it.
    EXPECT_TRUE(confinedPath(root.filePath(QStringLiteral("no-such-folder")), QStringLiteral("a")).isEmpty());

    // These are single names, not paths: a leading dot or spaces are fine, but a slash, an empty
    // name and the two dot entries are not.
    for (const char* name : {"a", "photo (1).jpg", ".hidden"})
        EXPECT_TRUE(isSafeFileName(QLatin1String(name))) << name;
    for (const char* name : {"", ".", "..", "a/b", "/"})
        EXPECT_FALSE(isSafeFileName(QLatin1String(name))) << name;
}

TEST(SafeFiles, RecursiveCopyFollowsNoLinkAndReplacesNothing)
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("Package"));
    makeFile(source + QStringLiteral("/Textures/t.png"), "texture");
    makeFile(source + QStringLiteral("/Watermarks/w.png"), "new watermark");
    makeFile(source + QStringLiteral("/top.plist"), "top");
    makeFile(root.filePath(QStringLiteral("secret")), "secret");
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("secret"))).constData(),
                        QFile::encodeName(source + QStringLiteral("/Textures/link.png")).constData()), 0);
    // This link leads to the folder that contains the source, so a copy that followed it would
    // come round to the source again.
    ASSERT_EQ(::symlink(QFile::encodeName(root.path()).constData(), QFile::encodeName(source + QStringLiteral("/folderlink")).constData()), 0);

    const QString destination = root.filePath(QStringLiteral("Content"));
    // The destination already exists with one file in it, so the copy has to merge into it and
    // still report success.
    makeFile(destination + QStringLiteral("/Watermarks/w.png"), "existing watermark");

    testsupport::LogCapture log;
    ASSERT_TRUE(copyItemWithoutReplacing(source, destination));
    EXPECT_EQ(contentsOf(destination + QStringLiteral("/Textures/t.png")), QByteArray("texture"));
    EXPECT_EQ(contentsOf(destination + QStringLiteral("/top.plist")), QByteArray("top"));
    EXPECT_EQ(contentsOf(destination + QStringLiteral("/Watermarks/w.png")), QByteArray("existing watermark"));
    EXPECT_FALSE(QFileInfo(destination + QStringLiteral("/Textures/link.png")).exists());
    // exists() looks through a link to its target, so a copied link with a missing target would
    // pass the check above; isSymLink() looks at the link itself.
    EXPECT_FALSE(QFileInfo(destination + QStringLiteral("/Textures/link.png")).isSymLink());
    EXPECT_FALSE(QFileInfo(destination + QStringLiteral("/folderlink")).isSymLink());

    // A trailing separator names the folder itself.
    ASSERT_TRUE(copyItemWithoutReplacing(source + QLatin1Char('/'), root.filePath(QStringLiteral("Second/"))));
    EXPECT_EQ(contentsOf(root.filePath(QStringLiteral("Second/Textures/t.png"))), QByteArray("texture"));

    // A single file copies to a new name, and is refused over an existing one without harm.
    EXPECT_TRUE(copyItemWithoutReplacing(source + QStringLiteral("/top.plist"), root.filePath(QStringLiteral("copy.plist"))));
    EXPECT_EQ(contentsOf(root.filePath(QStringLiteral("copy.plist"))), QByteArray("top"));
    // The result is true although nothing is copied, just as for the existing file in the merge
    // above. Callers cannot learn from it whether the file was new; the contents show that the old
    // one stayed.
    EXPECT_TRUE(copyItemWithoutReplacing(source + QStringLiteral("/Textures/t.png"), root.filePath(QStringLiteral("copy.plist"))));
    EXPECT_EQ(contentsOf(root.filePath(QStringLiteral("copy.plist"))), QByteArray("top"));

    // A destination folder that is a link, a source that is a link, and a copy into itself.
    ASSERT_EQ(::symlink(QFile::encodeName(root.filePath(QStringLiteral("elsewhere"))).constData(),
                        QFile::encodeName(root.filePath(QStringLiteral("linkdest"))).constData()), 0);
    // Created after the link, so the link has a real folder behind it when the copy runs. The
    // refusal is then due to the link itself and not to a missing target.
    QDir().mkpath(root.filePath(QStringLiteral("elsewhere")));
    EXPECT_FALSE(copyItemWithoutReplacing(source, root.filePath(QStringLiteral("linkdest"))));
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("elsewhere"))).isEmpty());
    EXPECT_FALSE(copyItemWithoutReplacing(source + QStringLiteral("/folderlink"), root.filePath(QStringLiteral("x"))));
    // The destination lies inside the source, where a copy would keep meeting its own output.
    EXPECT_FALSE(copyItemWithoutReplacing(source, source + QStringLiteral("/Textures/inner")));
    EXPECT_FALSE(copyItemWithoutReplacing(root.filePath(QStringLiteral("missing")), root.filePath(QStringLiteral("y"))));
}

}  // namespace

TEST(SafeFiles, MovingToAUniqueNameReplacesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    makeFile(folder + "/list.plist", "damaged");
    makeFile(folder + "/list (old).plist", "first");
    // The wanted name is taken, so a number is added after the existing brackets: (old) is
    // ordinary text and becomes (old) (1).
    EXPECT_EQ(moveFileToUniqueName(folder + "/list.plist", folder, "list (old).plist"), folder + "/list (old) (1).plist");
    EXPECT_EQ(contentsOf(folder + "/list (old).plist"), QByteArray("first"));
    EXPECT_EQ(contentsOf(folder + "/list (old) (1).plist"), QByteArray("damaged"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/list.plist"));
    // A dangling link holds its name too, and nothing appears where it points.
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/nowhere").constData(), QFile::encodeName(folder + "/list (old) (2).plist").constData()), 0);
    makeFile(folder + "/list.plist", "again");
    // Number 1 is held by the file moved before and number 2 by the link, so this move ends at 3.
    EXPECT_EQ(moveFileToUniqueName(folder + "/list.plist", folder, "list (old).plist"), folder + "/list (old) (3).plist");
    EXPECT_FALSE(QFileInfo::exists(folder + "/nowhere"));

    testsupport::LogCapture log;
    EXPECT_TRUE(moveFileToUniqueName(folder + "/missing.plist", folder, "x.plist").isEmpty());
    EXPECT_EQ(log.captured().size(), 1);
    // The source exists here, so it is the slash in the new name that makes the move fail.
    EXPECT_TRUE(moveFileToUniqueName(folder + "/list (old).plist", folder, "a/b").isEmpty());
}
