// The road from a camera's file to a framed file: the photo upright, every metadata block carried
// true, files that are not photos refused without waiting, and no debris when a run is killed.
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

namespace {

// Drives the built host program from outside and judges it by its exit code, its error text and
// the files it leaves. runHost starts one process and waits for it; frame and frameFixture put the
// frame command on top, and the tests read the framed file back with QImage or exiftool. Tests
// share no state: output goes to temporary folders that are removed when their scope ends. Within
// one folder the order of runs matters, because a name already taken there makes the program write
// "Sky (1).jpg" in place of "Sky.jpg".
QString fixture(const QString& name)
{
    return testsupport::fixturePath(QStringLiteral("road/") + name);
}

// The outcome of one run. The defaults stand when the process did not end in time or could not be
// started: exit code -1 and no error text.
struct FrameRun {
    int exitCode = -1;
    QString errors;
};

// Waits at most `timeoutMs`. A run that hangs, crashes or cannot be started reads -1, so a test
// that expects 0, 1 or 2 fails on it without a check of its own.
FrameRun runHost(const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess host;
    host.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE), arguments);
    FrameRun run;
    if (!host.waitForFinished(timeoutMs)) {
        host.kill();
        // Waits for the killed process to end, so that no host is still writing into the test's
        // folder when the test goes on.
        host.waitForFinished();
        return run;
    }
    // After a crash QProcess's exit code means nothing, so only a normal exit passes it on; the
    // error text is kept in both cases.
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    return run;
}

FrameRun frame(const QStringList& arguments, int timeoutMs = 60000)
{
    return runHost(QStringList{QStringLiteral("frame")} + arguments, timeoutMs);
}

// Frames one fixture into `out` and answers the written file's path.
QString frameFixture(const QString& name, const QString& out)
{
    const FrameRun run = frame({QStringLiteral("--out"), out, fixture(name)});
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // The path is answered even after a failed run, and the caller then finds no readable file
    // there.
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // True only while `out` holds no file of this name; otherwise the program takes the next free
    // name.
    return out + QLatin1Char('/') + name;
}

// "Sky.jpg" in `folder`: 600 × 400 of light blue, an aspect ratio the band's opening would not have by
// itself; empty when it cannot be written.
QString skyPhoto(const QString& folder)
{
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(QColor(120, 170, 230));
    const QString path = folder + QStringLiteral("/Sky.jpg");
    return photo.save(path, "JPEG", 95) ? path : QString();
}

// Each channel may differ by up to 49, which leaves room for JPEG loss and still keeps the colours
// apart: the sky's red of 120 is 135 away from white's 255.
bool near(QRgb pixel, QRgb expected)
{
    return std::abs(qRed(pixel) - qRed(expected)) < 50 && std::abs(qGreen(pixel) - qGreen(expected)) < 50 &&
           std::abs(qBlue(pixel) - qBlue(expected)) < 50;
}

TEST(FramePhotoRoad, EveryOrientationIsFramedUprightAndWrittenAsOrientationOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRgb red = qRgb(220, 30, 30), green = qRgb(30, 200, 30), blue = qRgb(30, 30, 220), white = qRgb(250, 250, 250);
    // The eight values are all that EXIF defines. One output folder serves them all because the
    // fixtures' names differ.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const QString written = frameFixture(QStringLiteral("oriented-%1.jpg").arg(n), dir.path());
        const QImage image(written);
        // QImage does not apply the orientation tag on loading, so this is the size as stored.
        // Orientations 5 to 8 swap the sides; a file that was only tagged, not turned, would read
        // 80 × 120 here.
        ASSERT_EQ(image.size(), QSize(120, 80));
        // The quadrants where the upright picture has them, inside the band.
        EXPECT_TRUE(near(image.pixel(35, 22), red));
        EXPECT_TRUE(near(image.pixel(85, 22), green));
        EXPECT_TRUE(near(image.pixel(35, 50), blue));
        EXPECT_TRUE(near(image.pixel(85, 50), white));
        // toInt answers 0 for a missing tag or for text, so the tag must be present as the number
        // 1. Were the old value kept, viewers would turn the upright pixels a second time.
        EXPECT_EQ(testsupport::exiftool(written).value("IFD0:Orientation").toInt(), 1);
    }
}

// The same tags read by exiftool from the photo and from its framed file.
void expectCarried(const QString& name, const QStringList& tags)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = frameFixture(name, dir.path());
    // Both files are read with the same arguments, so the values can be compared just as exiftool
    // gives them, lists and texts included.
    const QJsonObject before = testsupport::exiftool(fixture(name), {});
    const QJsonObject after = testsupport::exiftool(written, {});
    for (const QString& tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        // Without this guard a tag absent from both files would compare as equal, undefined with
        // undefined. The ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(before.contains(tag)) << "the fixture lacks it";
        EXPECT_EQ(after.value(tag), before.value(tag));
    }
}

TEST(FramePhotoRoad, XmpFieldsAreKept)
{
    expectCarried(QStringLiteral("xmp.jpg"),
                  {"XMP-xmp:Rating", "XMP-dc:Subject", "XMP-dc:Description", "XMP-dc:Creator"});
}

// Covers what is easily lost when metadata is rebuilt from known fields: time offsets, version
// tags, IPTC record versions and makers' notes of two camera makes. The notes must still be
// readable by exiftool after the move.
TEST(FramePhotoRoad, TagsOutsideTheDictionariesSurvive)
{
    expectCarried(QStringLiteral("tags.jpg"),
                  {"ExifIFD:OffsetTime", "ExifIFD:OffsetTimeOriginal", "ExifIFD:OffsetTimeDigitized",
                   "ExifIFD:ExifVersion", "ExifIFD:FlashpixVersion", "ExifIFD:ComponentsConfiguration",
                   "ExifIFD:LensInfo", "Pentax:Quality", "IPTC:EnvelopeRecordVersion",
                   "IPTC:ApplicationRecordVersion", "IPTC:TimeCreated", "IPTC:ObjectName"});
    expectCarried(QStringLiteral("tags-fuji.jpg"), {"FujiFilm:Quality", "IFD0:Make"});
}

// EXIF's RATIONAL type is a pair of unsigned 32-bit numbers. Read as signed, 2147483648 becomes
// -2147483648, and the quotient turns negative when only one of the pair is that large.
TEST(FramePhotoRoad, UnsignedRationalsAtAndAboveTwoToTheThirtyFirstStayPositive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = frameFixture(QStringLiteral("rationals.jpg"), dir.path());
    const QJsonObject tags = testsupport::exiftool(written);
    EXPECT_DOUBLE_EQ(tags.value("ExifIFD:ExposureTime").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(tags.value("ExifIFD:FNumber").toDouble(), 2.8);
    EXPECT_DOUBLE_EQ(tags.value("ExifIFD:FocalLength").toDouble(), 30);
    // 52.375 is 52° 22′ 30″ in degrees; the longitude below, 4° 53′ 22″, comes to about 4.889444.
    // The tolerance only covers the rounding of the sum.
    EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), 52.375, 1e-9);
    EXPECT_NEAR(tags.value("GPS:GPSLongitude").toDouble(), 4.0 + 53 / 60.0 + 22 / 3600.0, 1e-9);
}

TEST(FramePhotoRoad, FilesThatAreNotRegularAreRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("Photo.jpg"));
    // Opening a pipe to read blocks until someone opens it to write, and nobody does here. The
    // name ends in .jpg, so the refusal cannot rest on the extension.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The two ways to wait for ever: the pipe never opens, while /dev/zero opens at once and never
    // reaches its end.
    for (const QString& path : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const FrameRun run = frame({QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), path}, 20000);
        EXPECT_EQ(run.exitCode, 1) << "a run that never ends reads -1";
        EXPECT_TRUE(run.errors.contains(path)) << run.errors.toStdString();
    }
}

// Exit code 2 stands for a command line that cannot be used, 1 for a photo that could not be
// framed; in each case the error text must name the cause.
TEST(FramePhotoRoad, EveryRefusalSaysWhatToMend)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = fixture(QStringLiteral("oriented-1.jpg"));
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement. It stands
    // where `--out` needs a folder.
    QFile(file).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("Missing Photo.jpg"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const struct {
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"frame", "--out", file, photo}, 2, "is a file"},
        {{"frobnicate", photo}, 2, "unknown command"},
        {{"frame", "--out", out, "--long-side", "0", photo}, 2, "--long-side"},
        {{"frame", "--out", out, "--long-side", "-5", photo}, 2, "--long-side"},
        {{"frame", "--out", out, missing}, 1, "Missing Photo.jpg"},
        // An option the command does not use is refused, not ignored.
        {{"frame", "--out", out, "--press", "Done", photo}, 2, "the frame command does not take --press"},
        {{"export", "--batch", "--out", out}, 2, "the export command does not take --out"},
        {{"list", "--long-side=5"}, 2, "the list command does not take --long-side"},
        {{"import", "--dest", out, photo}, 2, "the import command does not take --dest"},
    };
    // Each row carries its own command word, so the rows go through runHost and not through frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const FrameRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.says))) << run.errors.toStdString();
    }
    const FrameRun help = runHost({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
}

TEST(FramePhotoRoad, AKilledRunLeavesOnlyCompleteFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A photo large enough that a run is still busy when it is killed.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(90, 120, 160));
    QPainter(&photo).fillRect(500, 500, 3000, 2000, QColor(200, 170, 80));
    const QString path = dir.filePath(QStringLiteral("Photo.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG", 90));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The delays are spread so that the kills fall at different stages of the work. All runs write
    // to one folder, so what any of them leaves is still there for the check after the loop.
    for (const int delay : {30, 120, 250, 400, 600, 900}) {
        QProcess host;
        host.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE), {QStringLiteral("frame"), QStringLiteral("--out"), out, path});
        // The process id is 0 until the process has started, and kill with 0 would signal the
        // test's own process group.
        ASSERT_TRUE(host.waitForStarted());
        QThread::msleep(delay);
        ::kill(pid_t(host.processId()), SIGKILL);
        // Ends this run for good before the next one begins in the same folder. SIGKILL cannot be
        // caught, so the host has no chance to tidy up after itself.
        host.waitForFinished();
    }
    // Whatever was written is whole; nothing half-written or empty, no temporary file, is left.
    const QFileInfoList entries = QDir(out).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    // How many files there are depends on the machine's speed, so no number is asked for; each
    // file that exists must pass.
    for (const QFileInfo& entry : entries) {
        SCOPED_TRACE(entry.fileName().toStdString());
        // Allows "Photo.jpg" and numbered names such as "Photo (1).jpg"; a name like
        // "Photo.jpg.part" fails on its suffix.
        EXPECT_TRUE(entry.fileName().startsWith(QLatin1String("Photo")) && entry.suffix() == QLatin1String("jpg"));
        QFile file(entry.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 4);
        // FF D9 is JPEG's end-of-image marker. It is checked besides decoding because a decoder
        // may accept a picture that is cut short.
        EXPECT_TRUE(bytes.endsWith("\xFF\xD9"));
        EXPECT_FALSE(QImage::fromData(bytes).isNull());
    }
}

// The longer side is at most the one asked for, never more than the photo's own; a name already taken
// in the folder is left alone and the next free one is used.
TEST(FramePhotoRoad, TheLongSideShrinksNeverEnlargesAndNoFileIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = skyPhoto(dir.path());
    ASSERT_FALSE(path.isEmpty());
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Takes the photo's name before the first run. Its content is no picture, so the name must
    // count as taken whatever the file holds.
    QFile taken(out + QStringLiteral("/Sky.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("not a photo");
    taken.close();
    const struct {
        const char* longSide;
        const char* written;
        QSize size;
    } cases[] = {{"300", "Sky (1).jpg", {300, 200}}, {"5000", "Sky (2).jpg", {600, 400}}};
    // Both runs share the folder, so the order of the rows decides the names: the first finds
    // "Sky.jpg" taken, the second "Sky (1).jpg" as well. Halving 600 × 400 gives 300 × 200, while
    // 5000 is above the photo's own 600 and changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longSide);
        const FrameRun run = frame({QStringLiteral("--long-side"), QLatin1String(c.longSide), QStringLiteral("--out"), out, path});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(QImage(out + QLatin1Char('/') + QLatin1String(c.written)).size(), c.size);
    }
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("not a photo"));
}

// A symbolic link that holds the photo's name in the folder, wherever it leads, is left alone: the framed
// photo takes the next free name.
TEST(FramePhotoRoad, ASymbolicLinkHoldingTheNameIsPassedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = skyPhoto(dir.path());
    ASSERT_FALSE(path.isEmpty());
    const QString away = dir.filePath(QStringLiteral("away.txt"));
    QFile file(away);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not yours");
    file.close();
    // One target exists and the other does not. A dangling link is the harder case: a test for
    // existence that follows links calls the name free, and writing to it would create the target
    // elsewhere.
    for (const QString& target : {away, dir.filePath(QStringLiteral("nothing.jpg"))}) {
        SCOPED_TRACE(target.toStdString());
        // Gives "out-away" and "out-nothing", one folder for each target, so that "Sky (1).jpg" is
        // the expected name in both.
        const QString out = dir.filePath(QStringLiteral("out-") + QFileInfo(target).baseName());
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(QFile::link(target, out + QStringLiteral("/Sky.jpg")));
        const FrameRun run = frame({QStringLiteral("--out"), out, path});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(QImage(out + QStringLiteral("/Sky (1).jpg")).size(), QSize(600, 400));
        // The link itself must remain and lead where it did, not be replaced by a file.
        EXPECT_EQ(QFileInfo(out + QStringLiteral("/Sky.jpg")).symLinkTarget(), target);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not yours"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nothing.jpg"))));
}

TEST(FramePhotoRoad, TheStrokeHugsThePhotoOnAllFourSides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = skyPhoto(dir.path());
    ASSERT_FALSE(path.isEmpty());
    const FrameRun run = frame({QStringLiteral("--out"), dir.path() + QStringLiteral("/out"), path});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage framed(dir.filePath(QStringLiteral("out/Sky.jpg")));
    ASSERT_FALSE(framed.isNull());
    // From each side's middle inwards: white band, the dark stroke, then at once the photo's blue.
    const int w = framed.width(), h = framed.height();
    struct Walk {
        int x, y, dx, dy;
    };
    // Left, right, top and bottom: each walk starts on the outermost pixel at the middle of its
    // side and steps inwards.
    for (const Walk& walk : {Walk{0, h / 2, 1, 0}, Walk{w - 1, h / 2, -1, 0}, Walk{w / 2, 0, 0, 1}, Walk{w / 2, h - 1, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << walk.dx << "," << walk.dy);
        int x = walk.x, y = walk.y;
        while (x >= 0 && y >= 0 && x < w && y < h && qGray(framed.pixel(x, y)) > 90)
            x += walk.dx, y += walk.dy;
        // Running off the image means that nothing dark was met on the way.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < w && y < h) << "no stroke";
        // The sky's grey value is about 162, well above 90, so this loop stops at the photo as
        // surely as at a white gap; the colour check below tells the two apart.
        while (x >= 0 && y >= 0 && x < w && y < h && qGray(framed.pixel(x, y)) <= 90)
            x += walk.dx, y += walk.dy;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < w && y < h);
        // Within a pixel of the stroke, the photo: no white gap.
        const QRgb next = framed.pixel(x + walk.dx, y + walk.dy);
        // This is the second pixel past the stroke; the first may be a blend of stroke and photo.
        EXPECT_TRUE(near(next, qRgb(120, 170, 230))) << qRed(next) << " " << qGreen(next) << " " << qBlue(next);
    }
}

}  // namespace
