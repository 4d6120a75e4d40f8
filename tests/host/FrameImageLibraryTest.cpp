// The image library is opened by the roads that use it and by no other: framing a JPEG never loads
// it, while a PNG, which only the library reads, is framed as before; framing never uploads, so it never
// opens the photo-sharing client. A load announces itself among the stage times, which is how the test
// sees it from outside the process. (Where a library is linked directly, ORVELLE_LAZY_VIPS or
// ORVELLE_LAZY_UPLORRA OFF, it is there from the start, and only the rest is checked.)
#include "TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct FrameRun {
    int exitCode = -1;
    QString written;
    QString errors;
};

FrameRun frameWithStageTimes(const QString& photo, const QString& out, const QString& home)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORVELLE_STAGE_TIMES"), QStringLiteral("1"));
    environment.remove(QStringLiteral("ORVELLE_PLUGIN_DIR"));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE),
               {QStringLiteral("frame"), QStringLiteral("--long-side"), QStringLiteral("300"), QStringLiteral("--out"), out, photo});
    FrameRun run;
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
        return run;
    }
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.written = QString::fromLocal8Bit(host.readAllStandardOutput()).trimmed();
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    return run;
}

}  // namespace

TEST(FrameImageLibrary, OnlyTheRoadsThatNeedTheLibraryLoadIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QColor sky(120, 170, 230);
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(sky);
    const struct {
        const char* name;
        const char* format;
        bool loadsLibrary;
    } cases[] = {
        {"Jpeg Photo.jpg", "JPEG", false},
        {"Png Photo.png", "PNG", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(photo.save(path, c.format, 95));
        const FrameRun run = frameWithStageTimes(path, dir.filePath(QStringLiteral("out")), dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
#ifdef ORVELLE_LAZY_VIPS
        EXPECT_EQ(run.errors.contains(QLatin1String("image library loaded")), c.loadsLibrary) << run.errors.toStdString();
#endif
#ifdef ORVELLE_LAZY_UPLORRA
        EXPECT_FALSE(run.errors.contains(QLatin1String("photo-sharing client loaded"))) << run.errors.toStdString();
#endif
        // The photo is in the middle of the framed file either way.
        const QImage framed(run.written);
        ASSERT_FALSE(framed.isNull()) << run.written.toStdString();
        const QColor middle = framed.pixelColor(framed.width() / 2, framed.height() * 2 / 5);
        EXPECT_NEAR(middle.red(), sky.red(), 8);
        EXPECT_NEAR(middle.green(), sky.green(), 8);
        EXPECT_NEAR(middle.blue(), sky.blue(), 8);
    }
}
