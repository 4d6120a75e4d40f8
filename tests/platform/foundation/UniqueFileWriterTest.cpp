#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <span>
#include <sys/resource.h>
#include <vector>

#include "LogCapture.h"
#include "foundation/UniqueFileWriter.h"

using namespace foundation;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Everything in the folder, hidden files included.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool append(UniqueFileWriter& writer, std::initializer_list<QByteArray> chunks)
{
    std::vector<std::span<const char>> pieces;
    for (const QByteArray& chunk : chunks)
        pieces.emplace_back(chunk.constData(), std::size_t(chunk.size()));
    return writer.append(pieces);
}

// Pieces handed over in several calls make one file, which has no name at all until it is complete and
// then takes the first free one, replacing nothing.
TEST(UniqueFileWriter, TheFileAppearsWholeUnderAFreeNameOnlyWhenCommitted)
{
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("photo.jpg")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    UniqueFileWriter writer(dir.path(), QStringLiteral("photo.jpg"));
    ASSERT_TRUE(append(writer, {"head", "", "-band1"}));
    const QByteArray large(3 << 20, 'z');
    ASSERT_TRUE(append(writer, {"-", large}));
    ASSERT_TRUE(append(writer, {"-end"}));
    EXPECT_EQ(entries(dir.path()), QStringList{"photo.jpg"});

    const QString written = writer.commit();
    EXPECT_EQ(written, dir.filePath(QStringLiteral("photo (1).jpg")));
    EXPECT_EQ(contentsOf(written), QByteArray("head-band1-") + large + "-end");
    EXPECT_EQ(contentsOf(dir.filePath(QStringLiteral("photo.jpg"))), QByteArray("old"));

    // Done is done: nothing more goes into the file, and it is not named twice.
    testsupport::LogCapture log;
    EXPECT_FALSE(append(writer, {"more"}));
    EXPECT_TRUE(writer.commit().isEmpty());
    EXPECT_EQ(contentsOf(written), QByteArray("head-band1-") + large + "-end");
    EXPECT_EQ(entries(dir.path()), (QStringList{"photo (1).jpg", "photo.jpg"}));

    UniqueFileWriter empty(dir.path(), QStringLiteral("empty.jpg"));
    EXPECT_EQ(contentsOf(empty.commit()), QByteArray());
}

// A writer given up on, one that cannot create its file and one whose write fails half-way all leave
// nothing behind, under any name.
TEST(UniqueFileWriter, AFileNotCompletedLeavesNothing)
{
    QTemporaryDir dir;
    testsupport::LogCapture log;
    {
        UniqueFileWriter abandoned(dir.path(), QStringLiteral("abandoned.jpg"));
        ASSERT_TRUE(append(abandoned, {"half a file"}));
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    UniqueFileWriter nowhere(dir.filePath(QStringLiteral("missing")), QStringLiteral("a.jpg"));
    EXPECT_FALSE(append(nowhere, {"bytes"}));
    EXPECT_TRUE(nowhere.commit().isEmpty());
    UniqueFileWriter badName(dir.path(), QStringLiteral("../a.jpg"));
    EXPECT_FALSE(append(badName, {"bytes"}));
    EXPECT_TRUE(badName.commit().isEmpty());
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    // The file-size limit makes the second write fail after part of it went in (a full disk does the same).
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    UniqueFileWriter cutShort(dir.path(), QStringLiteral("cut.jpg"));
    const bool first = append(cutShort, {QByteArray(600, 'a')});
    const bool second = append(cutShort, {QByteArray(600, 'b')});
    const bool third = append(cutShort, {QByteArray(10, 'c')});
    const QString committed = cutShort.commit();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(third);
    EXPECT_TRUE(committed.isEmpty());
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// With one attempt the name itself is taken or nothing, and something already there is kept.
TEST(UniqueFileWriter, OneAttemptTakesTheNameOrNothing)
{
    QTemporaryDir dir;
    UniqueFileWriter first(dir.path(), QStringLiteral("settings.plist"), numberedFileName, 1);
    ASSERT_TRUE(append(first, {"one"}));
    EXPECT_EQ(first.commit(), dir.filePath(QStringLiteral("settings.plist")));
    UniqueFileWriter second(dir.path(), QStringLiteral("settings.plist"), numberedFileName, 1);
    ASSERT_TRUE(append(second, {"two"}));
    EXPECT_TRUE(second.commit().isEmpty());
    EXPECT_EQ(contentsOf(dir.filePath(QStringLiteral("settings.plist"))), QByteArray("one"));
    EXPECT_EQ(entries(dir.path()), QStringList{"settings.plist"});
}

}  // namespace
