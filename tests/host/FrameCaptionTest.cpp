// The frame command writes the factory frame with its exposure caption in the band below the photo.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

// Pixels clearly darker than the white band along one row range of the image (rows counted from the top).
int darkPixels(const QImage& image, int firstRow, int lastRow)
{
    int count = 0;
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 160;
    return count;
}

// One of the photos the main job frames (they carry camera EXIF), beside the test fixtures.
QString samplePhoto()
{
    return QDir(testsupport::fixturePath(QString())).absoluteFilePath(QStringLiteral("../../samples/Lakeside.jpg"));
}

TEST(FrameCaption, ExposureLineInTheBandBelowThePhoto)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE),
               {QStringLiteral("frame"), QStringLiteral("--out"), out.path(), QStringLiteral("--long-side"),
                QStringLiteral("1200"), samplePhoto()});
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList written = QDir(out.path()).entryList({QStringLiteral("*.jpg")});
    ASSERT_EQ(written.size(), 1);
    const QImage framed(out.filePath(written.front()));
    ASSERT_FALSE(framed.isNull());

    // The band is 5 % of the shorter side; the caption sits in its lower part, left clear at the
    // sides, while the same rows of the band above the photo stay white.
    const int band = int(std::round(std::min(framed.width(), framed.height()) * 0.05));
    const int bottomRows = framed.height() - band + 2;
    EXPECT_GT(darkPixels(framed, bottomRows, framed.height() - 3), 20);
    EXPECT_EQ(darkPixels(framed, 2, band - 4), 0);
    const QImage leftEdge = framed.copy(0, bottomRows, band, band - 4);
    EXPECT_EQ(darkPixels(leftEdge, 0, leftEdge.height() - 1), 0);
}

}  // namespace
