// The frame command fits the whole photo inside the band: nothing of the photo's edges is hidden under it.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pixels clearly darker than both the white band and the photo's mid grey.
int darkRun(const QImage& image, int fromX, int toX, int y)
{
    int count = 0;
    for (int x = fromX; x < toX; ++x)
        count += qGray(image.pixel(x, y)) < 90;
    return count;
}

TEST(FramePhotoFit, ThePhotosEdgesStayVisibleInsideTheBand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A mid-grey photo with an 8-pixel dark edge all round.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(40, 40, 40));
    QPainter(&photo).fillRect(8, 8, 384, 284, QColor(128, 128, 128));
    const QString path = dir.filePath(QStringLiteral("edged.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG", 95));

    // No display and no platform chosen, as on a server: the command still runs.
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE),
               {QStringLiteral("frame"), QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), path});
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QImage framed(dir.filePath(QStringLiteral("out/edged.jpg")));
    ASSERT_EQ(framed.size(), QSize(400, 300));

    // Across the middle row and down the middle column: the band's thin stroke, then the photo's own
    // dark edge (about seven pixels once the photo is scaled to fit), on every side.
    const int midX = framed.width() / 2, midY = framed.height() / 2;
    EXPECT_GE(darkRun(framed, 0, midX, midY), 6);
    EXPECT_GE(darkRun(framed, midX, framed.width(), midY), 6);
    const QImage column = framed.copy(midX, 0, 1, framed.height()).transformed(QTransform().rotate(90));
    EXPECT_GE(darkRun(column, 0, column.width() / 2, 0), 6);
    EXPECT_GE(darkRun(column, column.width() / 2, column.width(), 0), 6);
}

}  // namespace
