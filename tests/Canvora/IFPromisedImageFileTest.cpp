// The dragged-out JPEG: its name made from whatever the version name holds, and a write that never
// replaces what is already there.
#include "IFPromisedImageFile.h"
#include "LogCapture.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Format_RGB32 carries no transparency, and the fill is needed because a new QImage starts with
// undefined pixels.
gfx::Image solid(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

TEST(IFPromisedImageFileTest, AnyVersionNameBecomesOnePlainFileName)
{
    const QString longName(300, QChar(0xE9));
    // Slashes, backslashes and control characters turn into underscores, while dots and spaces at
    // the start are dropped: "../x" loses its dots and its slash becomes "_". A name with nothing
    // left becomes "Untitled". An ending of .jpg or .jpeg is kept in either case, and another
    // ending such as .nef stays in front of the added one.
    const struct {
        QString versionName;
        QString fileName;
    } cases[] = {
        {QStringLiteral("Harbour at dusk"), QStringLiteral("Harbour at dusk.jpg")},
        {QStringLiteral("../x"), QStringLiteral("_x.jpg")},
        {QStringLiteral("a/b"), QStringLiteral("a_b.jpg")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd.jpg")},
        {QStringLiteral("a\\b\nc\td"), QStringLiteral("a_b_c_d.jpg")},
        {QString(), QStringLiteral("Untitled.jpg")},
        {QStringLiteral(".."), QStringLiteral("Untitled.jpg")},
        {QStringLiteral("  . "), QStringLiteral("Untitled.jpg")},
        {QStringLiteral(" .profile "), QStringLiteral("profile.jpg")},
        {QStringLiteral("IMG_0042.JPG"), QStringLiteral("IMG_0042.JPG")},
        {QStringLiteral("scan.jpeg"), QStringLiteral("scan.jpeg")},
        {QStringLiteral("raw.nef"), QStringLiteral("raw.nef.jpg")},
        {longName, QString(120, QChar(0xE9)) + QStringLiteral(".jpg")},
    };
    for (const auto& c : cases) {
        // Names the failing row, since the checks below run in a loop.
        SCOPED_TRACE(c.versionName.toStdString());
        const QString name = IFPromisedImageFile::fileNameForVersionName(c.versionName);
        EXPECT_EQ(name, c.fileName);
        EXPECT_TRUE(foundation::isSafeFileName(name));
    }
    // A long name is never cut inside a character outside the basic plane.
    QString emoji;
    for (int i = 0; i < 100; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x93\xB7");  // two UTF-16 units each
    // The leading "x" puts the pairs at odd offsets, so a plain cut at 120 units would split the
    // 60th picture. The cut has to fall back to 1 + 59 × 2 = 119 units, and ".jpg" adds 4.
    const QString cut = IFPromisedImageFile::fileNameForVersionName(QStringLiteral("x") + emoji);
    EXPECT_EQ(cut.size(), 119 + 4);
    // Without the extension, a half pair left at the end would make this invalid UTF-16.
    EXPECT_TRUE(cut.chopped(4).isValidUtf16());
}

TEST(IFPromisedImageFileTest, TheJPEGIsANewFileAndNothingThereIsReplaced)
{
    QTemporaryDir folder;
    // The result lists the name actually written, which differs from the version name passed in.
    EXPECT_EQ(IFPromisedImageFile::writeJPEG(folder.path(), QStringLiteral("../Harbour"), solid(16, 8, Qt::green)),
              QStringList{QStringLiteral("_Harbour.jpg")});
    const QString path = folder.filePath(QStringLiteral("_Harbour.jpg"));
    const std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(path);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->type(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(source->createImageAtIndex(0).width(), 16);
    // Nothing escaped the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("_Harbour.jpg")});

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The later attempts use a red picture of another size, so an overwrite would show up as
    // different bytes.
    const QByteArray before = file.readAll();
    file.close();
    // Capturing starts before the two refused writes, and the count of 2 below expects one message
    // for each of them.
    testsupport::LogCapture log;
    // The same name again, and a name held by a link to a file elsewhere: refused, left alone.
    EXPECT_TRUE(IFPromisedImageFile::writeJPEG(folder.path(), QStringLiteral("../Harbour"), solid(4, 4, Qt::red)).isEmpty());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("keep.txt"));
    QFile keep(target);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();
    // A write that followed this link would change keep.txt outside the folder, so the target's
    // content is compared as well as the returned list.
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("Linked.jpg"))));
    EXPECT_TRUE(IFPromisedImageFile::writeJPEG(folder.path(), QStringLiteral("Linked"), solid(4, 4, Qt::red)).isEmpty());
    EXPECT_EQ(log.captured().size(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("keep"));

    // No picture, no file.
    EXPECT_TRUE(IFPromisedImageFile::writeJPEG(folder.path(), QStringLiteral("Empty"), gfx::Image()).isEmpty());
    // A refusal must not leave an empty file behind either.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Empty.jpg"))));
}

}  // namespace
