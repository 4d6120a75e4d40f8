/*
 * Checks how files are packed into and read from drag data, and how thumbnails are made from files
 * and images. Ordinary files travel as URLs; promised files are first written by a callback into a
 * private folder, and only what is really there is offered. Failures are logged and answered with
 * a null result, which is why the tests capture the log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "LogCapture.h"
#include "TestSupport.h"
#include "appkit/FileDragData.h"
#include "appkit/ThumbnailMaker.h"
#include "imageio/ImageSource.h"

using namespace appkit;

// The path with a space must survive the encoding into a URL and back.
TEST(FileDragData, FileListsTravelAsUriListsAndOnlyLocalFilesComeBack)
{
    const auto data = FileDragData::mimeDataForFiles({QStringLiteral("/tmp/a b.jpg"), QStringLiteral("/tmp/c.png")});
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_EQ(FileDragData::filesFromMimeData(data.get()), (QStringList{QStringLiteral("/tmp/a b.jpg"), QStringLiteral("/tmp/c.png")}));

    QMimeData mixed;
    mixed.setUrls({QUrl(QStringLiteral("https://example.com/x.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/y.jpg")), QUrl()});
    // Of the three URLs, the web address and the empty one are skipped without spoiling the local
    // file between them.
    EXPECT_EQ(FileDragData::filesFromMimeData(&mixed), QStringList{QStringLiteral("/tmp/y.jpg")});
    QMimeData text;
    // Plain text that looks like a path is not a file list.
    text.setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(FileDragData::hasFiles(&text));
    EXPECT_FALSE(FileDragData::hasFiles(nullptr));
}

TEST(FileDragData, PromisedFilesAreWrittenIntoThePrivateFolderBeforeTheDrag)
{
    QTemporaryDir tmp;
    // The variable belongs to the whole process, so its old value is kept for the end of the test.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    QStringList folders;
    // The callback gets the folder, writes into it and returns file names relative to it.
    const auto data = FileDragData::mimeDataForPromisedFiles([&](const QString& folder) {
        folders << folder;
        QFile file(QDir(folder).filePath(QStringLiteral("Framed.jpg")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        // Only the first name comes back as a file: the second points outside the folder and the
        // third was never written.
        return QStringList{QStringLiteral("Framed.jpg"), QStringLiteral("../escape.jpg"), QStringLiteral("missing.jpg")};
    });
    ASSERT_NE(data, nullptr);
    const QStringList files = FileDragData::filesFromMimeData(data.get());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).isFile());
    // Either spelling is accepted, because the temporary path may itself run through a symbolic
    // link.
    EXPECT_TRUE(files[0].startsWith(QFileInfo(tmp.path()).canonicalFilePath()) || files[0].startsWith(tmp.path()));
    EXPECT_TRUE(files[0].contains(QStringLiteral("/Orvelle-")));

    testsupport::LogCapture log;
    // A callback that delivers no names yields no drag data and exactly one log entry.
    EXPECT_EQ(FileDragData::mimeDataForPromisedFiles([](const QString&) { return QStringList(); }), nullptr);
    EXPECT_EQ(log.captured().size(), 1);
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

TEST(ThumbnailMaker, ThumbnailsAreUprightSmallAndGuarded)
{
    const QString rotated = testsupport::fixturePath(QStringLiteral("imageio/rotated.jpg"));
    auto source = imageio::ImageSource::createWithFile(rotated);
    ASSERT_TRUE(source);
    const QVariantMap properties = source->propertiesAtIndex(0);
    const int width = properties.value(QStringLiteral("PixelWidth")).toInt();
    const int height = properties.value(QStringLiteral("PixelHeight")).toInt();
    // Orientation 6 means a quarter turn, so the upright picture has the stored width and height
    // exchanged.
    ASSERT_EQ(properties.value(QStringLiteral("Orientation")).toInt(), 6);   // turned a quarter
    const std::vector<QImage> made = ThumbnailMaker::thumbnailsForFiles({rotated, rotated}, 32);
    ASSERT_EQ(made.size(), 2u);
    ASSERT_FALSE(made[0].isNull());
    EXPECT_LE(std::max(made[0].width(), made[0].height()), 32);
    // A file stored wider than high must give a thumbnail higher than wide, and the other way
    // round.
    EXPECT_EQ(made[0].width() > made[0].height(), height > width);   // upright: sides swapped

    testsupport::LogCapture log;
    EXPECT_TRUE(ThumbnailMaker::thumbnailForFile(QStringLiteral("/nonexistent/x.jpg"), 32).isNull());
    EXPECT_EQ(log.captured().size(), 1);
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The longer side is fitted to 64 and the shorter keeps the ratio: 100 × 64 / 400 = 16.
    EXPECT_EQ(ThumbnailMaker::thumbnailForImage(wide, 64).size(), QSize(64, 16));
}
