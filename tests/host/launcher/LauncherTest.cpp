// The launcher's reading of a frame command and its decoding ahead, and that a photo decoded ahead frames
// to exactly the same file content as one read the ordinary way.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FrameCommand.h"
#include "FramePhotoDecoder.h"
#include "LaunchArguments.h"
#include "PhotoPrefetcher.h"
#include "TestSupport.h"

namespace {

QString samplePhoto(const char* name)
{
    return QDir(testsupport::fixturePath(QString())).absoluteFilePath(QStringLiteral("../../samples/") + QLatin1String(name));
}

// The decoder and the prefetcher take file names as bytes, so the name goes through the same
// encoding QFile uses.
std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The files and the long side are compared only when a request is expected; a long side of 0 means
// that none was given.
struct ArgumentsCase {
    std::vector<const char*> arguments;  // after the program name
    bool prefetches;
    std::vector<std::string> files;
    int longSide;
};

// Options may stand before or after the command word and take their value after an equals sign or
// as the next argument. After a bare double dash even a name with leading dashes is a file. A long
// side that is negative or not wholly a number gives no request at all.
TEST(LaunchArguments, RecognisesTheFrameCommandsItCanPrefetchFor)
{
    const std::vector<ArgumentsCase> cases = {
        {{"frame", "--out", "o", "a.jpg", "b.jpg"}, true, {"a.jpg", "b.jpg"}, 0},
        {{"frame", "--long-side", "3000", "--out", "o", "a.jpg"}, true, {"a.jpg"}, 3000},
        {{"--out=o", "frame", "--long-side=1200", "a.jpg"}, true, {"a.jpg"}, 1200},
        {{"frame", "--out", "o", "--", "--odd name.jpg"}, true, {"--odd name.jpg"}, 0},
        // Left to the program's own parser, which reports what is wrong.
        {{"frame", "--out", "o"}, false, {}, 0},
        {{"frame", "--long-side", "-5", "--out", "o", "a.jpg"}, false, {}, 0},
        {{"frame", "--long-side", "12x", "--out", "o", "a.jpg"}, false, {}, 0},
        {{"frame", "--help", "a.jpg"}, false, {}, 0},
        {{"frame", "--out"}, false, {}, 0},
        {{"export", "a.jpg"}, false, {}, 0},
        {{}, false, {}, 0},
    };
    for (const ArgumentsCase& c : cases) {
        // The program name goes first, as main receives it, so the empty case is tested with an
        // argument count of 1.
        std::vector<const char*> argv{"orvelle"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::optional<FrameRequest> request = LaunchArguments::frameRequest(int(argv.size()), argv.data());
        ASSERT_EQ(request.has_value(), c.prefetches) << (c.arguments.empty() ? "" : c.arguments.back());
        if (request) {
            EXPECT_EQ(request->files, c.files);
            EXPECT_EQ(request->longSide, c.longSide);
        }
    }
}

TEST(FramePhotoDecoder, DecodesAtTheSmallestScaleThatStillCoversTheLongSide)
{
    // 1200 × 800: 600 px is exactly half; 500 px needs 4/8 too, 700 px 5/8 (750 × 500); 0 or more than the
    // photo is full size.
    const struct {
        int longSide, width, height;
    } cases[] = {{600, 600, 400}, {500, 600, 400}, {700, 750, 500}, {0, 1200, 800}, {5000, 1200, 800}};
    for (const auto& c : cases) {
        const std::optional<PrefetchedPhoto> photo = FramePhotoDecoder::decode(local(samplePhoto("Lakeside.jpg")), c.longSide);
        ASSERT_TRUE(photo) << c.longSide;
        // The full size is reported whatever scale was chosen. For 500 px, 3/8 would give only
        // 450, so 4/8 is the smallest that covers it.
        EXPECT_EQ(photo->fullWidth, 1200);
        EXPECT_EQ(photo->fullHeight, 800);
        EXPECT_EQ(photo->width, c.width) << c.longSide;
        EXPECT_EQ(photo->height, c.height) << c.longSide;
    }
}

TEST(FramePhotoDecoder, LeavesWhatItCannotDecodeToTheOrdinaryReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(png));
    QFile cut(dir.filePath(QStringLiteral("cut.jpg")));
    QFile whole(samplePhoto("Lakeside.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    // The first half keeps the start of the JPEG, so this file fails during decoding and not
    // because its type is unknown.
    cut.write(whole.read(whole.size() / 2));
    // Closing flushes the buffered bytes; the decoder opens the file by its name and would
    // otherwise see less of it.
    cut.close();

    // A named pipe nobody writes to must not make the decoder wait.
    const QString pipe = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    for (const QString& path : {png, cut.fileName(), dir.filePath(QStringLiteral("missing.jpg")), dir.path(), pipe})
        EXPECT_FALSE(FramePhotoDecoder::decode(local(path), 0)) << path.toStdString();
}

TEST(PhotoPrefetcher, HandsPhotosOutInOrderAndDropsSkippedOnes)
{
    const std::string a = local(samplePhoto("Lakeside.jpg")), b = local(samplePhoto("Ridge Trail.jpg")),
                      c = local(samplePhoto("Evening Hills.jpg"));
    PhotoPrefetcher prefetcher({a, b, c}, 300);
    // Another size than the one decoded for, or a photo not on the list: nothing.
    EXPECT_FALSE(prefetcher.take(a, 600));
    // Requests that match nothing must not use up the list: the first photo is still handed out
    // after both of these.
    EXPECT_FALSE(prefetcher.take("elsewhere.jpg", 300));
    const std::optional<PrefetchedPhoto> first = prefetcher.take(a, 300);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fullWidth, 1200);
    // Skipping the second photo: the third still comes, the second is gone for good.
    const std::optional<PrefetchedPhoto> third = prefetcher.take(c, 300);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->fullHeight, 900);
    EXPECT_FALSE(prefetcher.take(b, 300));
    // A photo is handed out once, so asking for the first one again gives nothing.
    EXPECT_FALSE(prefetcher.take(a, 300));
}

// Frames one photo twice, without and with a prefetcher, and compares the pictures read back from
// both results. A long side of 700 asks for a limited size and 0 for the full one.
TEST(PhotoPrefetcher, PrefetchedAndOrdinaryReadingFrameTheSamePixels)
{
    // Each way writes to a folder of its own, so neither result can affect the name or content of
    // the other.
    QTemporaryDir ordinary, prefetched;
    ASSERT_TRUE(ordinary.isValid() && prefetched.isValid());
    for (const int longSide : {700, 0}) {
        const QString photo = samplePhoto("Ridge Trail.jpg");
        const QString plain = FrameCommand::frameFile(photo, ordinary.path(), longSide);
        // A prefetcher serves one long side and gives each photo out once, so every round needs a
        // new one.
        PhotoPrefetcher prefetcher({local(photo)}, longSide);
        const QString ahead = FrameCommand::frameFile(photo, prefetched.path(), longSide, &prefetcher);
        ASSERT_FALSE(plain.isEmpty());
        ASSERT_FALSE(ahead.isEmpty());
        const QImage expected(plain), actual(ahead);
        // Two null images compare equal, so the expected one must have loaded before the
        // comparison means anything.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(actual.size(), expected.size()) << longSide;
        EXPECT_TRUE(actual == expected) << "long side " << longSide;
        // Both folders are emptied again, so the second size starts under the same conditions as
        // the first.
        QFile::remove(plain);
        QFile::remove(ahead);
    }
}

TEST(PhotoPrefetcher, APhotoFoundDamagedWhileItIsFramedWritesNothing)
{
    // The first half of a JPEG: its decoding begins, so the photo is handed out, and stops halfway.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile whole(samplePhoto("Lakeside.jpg"));
    QFile cut(dir.filePath(QStringLiteral("cut.jpg")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();

    bool started = false;
    // The callback gets the photo once its size is known, before all its pixels are decoded. The
    // call as a whole still returns nothing, because the data ends too early.
    EXPECT_FALSE(FramePhotoDecoder::decode(local(cut.fileName()), 0, [&started](const PrefetchedPhoto& photo) {
        started = true;
        EXPECT_EQ(photo.width, 1200);
    }));
    // Without this check, a decoder that rejected the file at once would pass as well, and the
    // late failure would go untested.
    EXPECT_TRUE(started);

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    PhotoPrefetcher prefetcher({local(cut.fileName())}, 0);
    // Here the damage comes to light only after the photo has been handed out. frameFile answers
    // with an empty path, and the output folder must hold no half-finished picture either.
    EXPECT_TRUE(FrameCommand::frameFile(cut.fileName(), out, 0, &prefetcher).isEmpty());
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
