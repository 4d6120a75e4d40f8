// The frame command's reading of its command line before the program is set up, the photo decoder, the
// decoding ahead, and that a photo framed from every road (decoded ahead for a frame command or a library
// export, or decoded by the plug-in from the bytes alone) gives the same pixels and the same metadata.
#include <QDir>
#include <QJsonObject>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "FrameCommand.h"
#include "ExportSession.h"
#include "LaunchArguments.h"
#include "PhotoLibrary.h"
#include "PhotoPrefetcher.h"
#include "PluginLoader.h"
#include "TestSupport.h"
#include "foundation/PixelBufferCache.h"
#include "jpeg/PhotoDecoder.h"

namespace {

QString samplePhoto(const char* name)
{
    return QDir(testsupport::fixturePath(QString())).absoluteFilePath(QStringLiteral("../../samples/") + QLatin1String(name));
}

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// A stand-in decoder whose photos' sizes, speed and fate the test chooses, and which counts the decodes
// running at once and the pixel buffers alive.
class FakeDecoder {
public:
    static constexpr int kWidth = 64, kRows = 64;
    static constexpr std::size_t kBytes = std::size_t(kWidth) * 4 * kRows;

    // Photos named "slow…" deliver their rows until told to stop (or, should nobody ever say so, for
    // ten seconds); "cut…" stop halfway; any other is decoded at once. The first `together` decodes wait
    // until that many run at the same time, so a limit that lets them can be seen to.
    explicit FakeDecoder(int together = 0) : m_together(together) {}

    PhotoPrefetcher::Decoder decoder()
    {
        return [this](const std::string& path, int, const std::function<void(const PrefetchedPhoto&)>& started,
                      const std::function<bool()>& keepGoing) { return decode(path, started, keepGoing); };
    }

    int mostAtOnce() const { return m_mostAtOnce; }
    int mostAlive() const { return m_mostAlive; }
    int alive() const { return m_alive; }
    int stoppedEarly() const { return m_stoppedEarly; }
    int decodes() const { return m_decodes; }

private:
    bool decode(const std::string& path, const std::function<void(const PrefetchedPhoto&)>& started,
                const std::function<bool()>& keepGoing)
    {
        const int now = ++m_atOnce;
        m_mostAtOnce = std::max(m_mostAtOnce.load(), now);
        const int order = m_decodes++;
        if (order < m_together) {
            std::unique_lock lock(m_mutex);
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_atOnce >= m_together; });
        }
        PrefetchedPhoto photo;
        photo.fullWidth = std::stoi(path.substr(path.find_first_of("0123456789")));  // which photo it is
        photo.fullHeight = kRows;
        photo.width = kWidth;
        photo.height = kRows;
        photo.channels = 4;
        photo.bytesPerRow = kBytes / kRows;
        const int alive = ++m_alive;
        m_mostAlive = std::max(m_mostAlive.load(), alive);
        photo.pixels = std::shared_ptr<unsigned char>(new unsigned char[kBytes], [this](unsigned char* p) {
            --m_alive;
            delete[] p;
        });
        photo.progress = std::make_shared<foundation::RowProgress>(kRows);
        started(photo);
        bool whole = true;
        if (path.rfind("slow", 0) == 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int rows = 0;
            while (keepGoing() && std::chrono::steady_clock::now() < end) {
                photo.progress->advance(++rows % kRows);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            whole = false;
            if (!keepGoing())
                ++m_stoppedEarly;
        } else if (path.rfind("cut", 0) == 0) {
            photo.progress->advance(kRows / 2);
            whole = false;
        }
        // Done writing: like a real decoder, it lets go of the picture before telling that its rows are in.
        photo.pixels.reset();
        photo.progress->finish(whole);
        --m_atOnce;
        return whole;
    }

    const int m_together;
    std::atomic<int> m_atOnce{0}, m_mostAtOnce{0}, m_alive{0}, m_mostAlive{0}, m_stoppedEarly{0}, m_decodes{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

std::vector<std::string> names(const char* stem, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(stem + std::to_string(i));
    return paths;
}

struct ArgumentsCase {
    std::vector<const char*> arguments;  // after the program name
    bool prefetches;
    std::vector<std::string> files;
    int longSide;
};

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

TEST(PhotoDecoder, DecodesAtTheSmallestScaleThatStillCoversTheLongSide)
{
    // 1200 × 800: 600 px is exactly half; 500 px needs 4/8 too, 700 px 5/8 (750 × 500); 0 or more than the
    // photo is full size.
    const struct {
        int longSide, width, height;
    } cases[] = {{600, 600, 400}, {500, 600, 400}, {700, 750, 500}, {0, 1200, 800}, {5000, 1200, 800}};
    for (const auto& c : cases) {
        const std::optional<PrefetchedPhoto> photo = jpegcodec::PhotoDecoder::decode(local(samplePhoto("Lakeside.jpg")), c.longSide);
        ASSERT_TRUE(photo) << c.longSide;
        EXPECT_EQ(photo->fullWidth, 1200);
        EXPECT_EQ(photo->fullHeight, 800);
        EXPECT_EQ(photo->width, c.width) << c.longSide;
        EXPECT_EQ(photo->height, c.height) << c.longSide;
    }
}

TEST(PhotoDecoder, LeavesWhatItCannotDecodeToTheOrdinaryReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(png));
    QFile cut(dir.filePath(QStringLiteral("cut.jpg")));
    QFile whole(samplePhoto("Lakeside.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();

    // A named pipe nobody writes to must not make the decoder wait.
    const QString pipe = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    for (const QString& path : {png, cut.fileName(), dir.filePath(QStringLiteral("missing.jpg")), dir.path(), pipe})
        EXPECT_FALSE(jpegcodec::PhotoDecoder::decode(local(path), 0)) << path.toStdString();
}

TEST(PhotoPrefetcher, HandsPhotosOutInOrderAndDropsSkippedOnes)
{
    const std::string a = local(samplePhoto("Lakeside.jpg")), b = local(samplePhoto("Ridge Trail.jpg")),
                      c = local(samplePhoto("Evening Hills.jpg"));
    PhotoPrefetcher prefetcher({a, b, c}, 300);
    // Another size than the one decoded for, or a photo not on the list: nothing.
    EXPECT_FALSE(prefetcher.take(a, 600));
    EXPECT_FALSE(prefetcher.take("elsewhere.jpg", 300));
    const std::optional<PrefetchedPhoto> first = prefetcher.take(a, 300);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fullWidth, 1200);
    // Skipping the second photo: the third still comes, the second is gone for good.
    const std::optional<PrefetchedPhoto> third = prefetcher.take(c, 300);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->fullHeight, 900);
    EXPECT_FALSE(prefetcher.take(b, 300));
    EXPECT_FALSE(prefetcher.take(a, 300));
}

TEST(PhotoPrefetcher, PreparesTheMemoryOfTheFirstPhotosFramedPicture)
{
    // A decoder of large photos that hands over a token picture: only the sizes matter here.
    const auto decoder = [](const std::string& path, int, const std::function<void(const PrefetchedPhoto&)>& started,
                            const std::function<bool()>&) {
        PrefetchedPhoto photo;
        photo.fullWidth = 4100;
        photo.fullHeight = 2870;
        photo.width = photo.height = 1;
        photo.channels = path.rfind("grey", 0) == 0 ? 1 : 4;
        photo.bytesPerRow = 4;
        photo.pixels = std::shared_ptr<unsigned char>(new unsigned char[4], std::default_delete<unsigned char[]>());
        photo.progress = std::make_shared<foundation::RowProgress>(1);
        started(photo);
        photo.pixels.reset();
        photo.progress->finish(true);
        return true;
    };
    const struct {
        const char* what;
        std::vector<std::string> photos;
        int longSide;
        std::size_t prepared;  // bytes of the block kept ahead
    } cases[] = {
        // 2050 × 1435 pixels of four bytes: 11.8 MB, in a block of whole huge pages.
        {"a colour photo, then others", {"photo0", "photo1", "photo2"}, 2050, std::size_t(6) << 21},
        {"a grey photo", {"grey0"}, 2050, 0},
        {"a framed picture too small to keep", {"photo0"}, 500, 0},
    };
    auto& cache = foundation::PixelBufferCache::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = cache.keptBytes();
        {
            PhotoPrefetcher prefetcher(c.photos, c.longSide, {1, 1, 0}, decoder);
            for (const std::string& photo : c.photos)
                ASSERT_TRUE(prefetcher.take(photo, c.longSide));
        }
        EXPECT_EQ(cache.keptBytes() - before, c.prepared);
        if (c.prepared > 0) {
            // The render's bitmap gets it, fresh and zero.
            bool recycled = true;
            void* block = cache.take(2050 * 4 * 1435, &recycled);
            EXPECT_FALSE(recycled);
            EXPECT_EQ(cache.keptBytes(), before);
            cache.give(block, 2050 * 4 * 1435);
        }
    }
}

TEST(PhotoPrefetcher, DecodesSeveralAtOnceWithinItsBoundsAndHandsThemOutInOrder)
{
    const struct {
        const char* what;
        PhotoPrefetcher::Limits limits;
        int mostAlive;  // the prefetcher's photos and the one being framed
    } cases[] = {
        {"bounded by photos", {3, 4, 0}, 4 + 1},
        // Room for two photos and a half: a third is not begun while two wait.
        {"bounded by memory", {1, 8, FakeDecoder::kBytes * 5 / 2}, 2 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDecoder decoder(c.limits.threads);
        {
            PhotoPrefetcher prefetcher(names("photo", 24), 300, c.limits, decoder.decoder());
            std::optional<PrefetchedPhoto> framing;
            for (int i = 0; i < 24; ++i) {
                framing.reset();  // the photo framed before is done with
                framing = prefetcher.take("photo" + std::to_string(i), 300);
                ASSERT_TRUE(framing);
                EXPECT_EQ(framing->fullWidth, i);
                // A photo is framed once its rows are all in.
                framing->progress->waitUntilFinished();
                // Framing takes a while: the decoders run ahead meanwhile, as far as they may.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        EXPECT_EQ(decoder.mostAtOnce(), c.limits.threads);
        EXPECT_LE(decoder.mostAlive(), c.mostAlive);
        EXPECT_EQ(decoder.decodes(), 24);
        EXPECT_EQ(decoder.alive(), 0);
    }
}

TEST(PhotoPrefetcher, SkippedPhotosAndAStopEndTheirDecodingAndFreeTheirMemory)
{
    FakeDecoder decoder;
    std::vector<std::string> paths = names("slow", 10);
    PhotoPrefetcher prefetcher(paths, 300, {2, 3, 0}, decoder.decoder());
    // Handed over while its rows still arrive.
    std::optional<PrefetchedPhoto> first = prefetcher.take(paths[0], 300);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->progress->finished());
    // Skipping to the fourth: the second and third, begun ahead, are stopped.
    std::optional<PrefetchedPhoto> fourth = prefetcher.take(paths[3], 300);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->fullWidth, 3);
    // Cancelled mid-batch: every decode in flight stops, the photos handed out among them.
    prefetcher.stop();
    EXPECT_TRUE(first->progress->finished() && first->progress->damaged());
    EXPECT_TRUE(fourth->progress->damaged());
    EXPECT_EQ(decoder.stoppedEarly(), decoder.decodes());
    EXPECT_LT(decoder.decodes(), 10);
    EXPECT_FALSE(prefetcher.take(paths[4], 300));
    first.reset();
    fourth.reset();
    EXPECT_EQ(decoder.alive(), 0);
}

TEST(PhotoPrefetcher, ADamagedPhotoAmongOthersLeavesTheOthersFramed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile whole(samplePhoto("Lakeside.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QStringList files;
    for (const char* name : {"Photo 1.jpg", "Photo 2.jpg", "Photo 3.jpg", "Photo 4.jpg"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The second is cut short: its decoding begins, so it is handed out, and stops halfway.
        file.write(files.size() == 1 ? bytes.left(bytes.size() / 2) : bytes);
        files.append(file.fileName());
    }
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(local(file));
    const QString out = dir.filePath(QStringLiteral("out"));
    PhotoPrefetcher prefetcher(paths, 300);
    EXPECT_NE(FrameCommand::run(out, files, 300, &prefetcher), 0);
    QStringList made = QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(made, (QStringList{QStringLiteral("Photo 1.jpg"), QStringLiteral("Photo 3.jpg"), QStringLiteral("Photo 4.jpg")}));
}

TEST(PhotoDecoder, StopsWhenThePhotoIsNoLongerNeeded)
{
    std::shared_ptr<foundation::RowProgress> progress;
    int asked = 0;
    EXPECT_FALSE(jpegcodec::PhotoDecoder::decode(
        local(samplePhoto("Lakeside.jpg")), 0, [&progress](const PrefetchedPhoto& photo) { progress = photo.progress; },
        [&asked] { return ++asked < 2; }));
    ASSERT_TRUE(progress);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(progress->damaged());
    EXPECT_LT(progress->waitForRows(progress->rows()), progress->rows());
}

TEST(PhotoRoads, EverySourceKindGivesTheSamePixelsAndTheSameMetadata)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString photo = samplePhoto("Ridge Trail.jpg");
    QString error;
    const std::unique_ptr<PhotoLibrary> library = PhotoLibrary::open(temp.filePath(QStringLiteral("Library")), true, &error);
    ASSERT_TRUE(library) << qPrintable(error);
    const QString version = library->importFile(photo, {}, false, &error);
    ASSERT_FALSE(version.isEmpty()) << qPrintable(error);

    // Each road writes into a folder of its own; the file is named for the photo on every road.
    const auto frameCommand = [&](bool decodedBeforeSetUp) {
        return [&, decodedBeforeSetUp](const QString& out, int longSide) {
            if (!decodedBeforeSetUp)
                return FrameCommand::frameFile(photo, out, longSide);
            PhotoPrefetcher begunEarly({local(photo)}, longSide);
            return FrameCommand::frameFile(photo, out, longSide, &begunEarly);
        };
    };
    const auto libraryExport = [&](const QString& out, int longSide) {
        ExportSession::Options options;
        options.destination = out;
        options.batch = true;
        options.maximumLongSide = longSide;
        ExportSession session(*library, {version}, options);
        QString problem;
        if (!session.loadPlugIn(PluginLoader::pluginDirectory() + QStringLiteral("/Orvelle.so"), &problem))
            return QString();
        if (session.run() != ExportSession::Outcome::Finished)
            return QString();
        const QStringList made = QDir(out).entryList(QDir::Files);
        return made.size() == 1 ? QDir(out).filePath(made.front()) : QString();
    };
    // A host that hands no decoded picture: the plug-in decodes the bytes it is given.
    const auto bytesOnly = [&](const QString& out, int longSide) {
        PhotoPrefetcher nothingAhead({}, longSide);
        return FrameCommand::frameFile(photo, out, longSide, &nothingAhead);
    };
    const struct {
        const char* what;
        std::function<QString(const QString&, int)> road;
    } roads[] = {
        {"a frame command, decoded ahead before the program is set up", frameCommand(true)},
        {"a frame command, decoded ahead by its export", frameCommand(false)},
        {"a library export", libraryExport},
        {"the plug-in given only the bytes", bytesOnly},
    };
    // What exiftool says of the file's content, less what it says of the file itself.
    const auto metadata = [](const QString& path) {
        QJsonObject tags = testsupport::exiftool(path);
        for (const QString& key : tags.keys()) {
            if (key.startsWith(QLatin1String("File:")) || key.startsWith(QLatin1String("System:")) ||
                key.startsWith(QLatin1String("ExifTool:")) || key == QLatin1String("SourceFile"))
                tags.remove(key);
        }
        return tags;
    };
    for (const int longSide : {700, 0}) {
        QImage firstPixels;
        QJsonObject firstMetadata;
        for (std::size_t r = 0; r < std::size(roads); ++r) {
            SCOPED_TRACE(std::string(roads[r].what) + ", long side " + std::to_string(longSide));
            const QString out = temp.filePath(QStringLiteral("out-%1-%2").arg(longSide).arg(r));
            ASSERT_TRUE(QDir().mkpath(out));
            const QString written = roads[r].road(out, longSide);
            ASSERT_FALSE(written.isEmpty());
            EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("Ridge Trail.jpg"));
            const QImage pixels(written);
            ASSERT_FALSE(pixels.isNull());
            const QJsonObject tags = metadata(written);
            EXPECT_TRUE(tags.contains(QStringLiteral("IFD0:Model")));
            if (r == 0) {
                firstPixels = pixels;
                firstMetadata = tags;
                continue;
            }
            EXPECT_EQ(pixels.size(), firstPixels.size());
            EXPECT_TRUE(pixels == firstPixels);
            EXPECT_EQ(tags, firstMetadata);
        }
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
    EXPECT_FALSE(jpegcodec::PhotoDecoder::decode(local(cut.fileName()), 0, [&started](const PrefetchedPhoto& photo) {
        started = true;
        EXPECT_EQ(photo.width, 1200);
    }));
    EXPECT_TRUE(started);

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    PhotoPrefetcher prefetcher({local(cut.fileName())}, 0);
    EXPECT_TRUE(FrameCommand::frameFile(cut.fileName(), out, 0, &prefetcher).isEmpty());
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
