// Reading and writing a 24-megapixel photo through the imageio layer, each next to plain libvips doing
// the same work: properties without decoding, a 3000-pixel thumbnail decoded at a reduced scale, a
// 3000-pixel JPEG written with metadata (in memory, and to a file), and a full decode followed by a JPEG
// encode with the photo's metadata.
#include <benchmark/benchmark.h>

#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/VipsRuntime.h"
#include "imageio/PropertyKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vips/vips8>

using namespace imageio;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QVariantMap photoMetadata()
{
    return {
        {kPropertyOrientation, qint64(1)},
        {kPropertyDPIWidth, 300.0},
        {kPropertyDPIHeight, 300.0},
        {kPropertyTIFFDictionary, QVariantMap{{"Make", "Canon"}, {"Model", "Canon EOS 5D Mark II"}, {"Software", "Bench"}}},
        {kPropertyExifDictionary,
         QVariantMap{{"ExposureTime", 0.004}, {"FNumber", 2.8}, {"ISOSpeedRatings", QVariantList{qint64(200)}},
                     {"DateTimeOriginal", "2009:06:14 10:21:05"}, {"FocalLength", 50.0}, {"LensModel", "EF50mm f/1.4 USM"}}},
        {kPropertyGPSDictionary, QVariantMap{{"Latitude", 33.8688}, {"LatitudeRef", "S"}, {"Longitude", 151.2093},
                                             {"LongitudeRef", "E"}, {"Altitude", 58.0}, {"AltitudeRef", qint64(0)}}},
        {kPropertyIPTCDictionary, QVariantMap{{"Headline", "Harbour"}, {"Keywords", QVariantList{"boats", "harbour"}},
                                              {"City", "Sydney"}, {"By-line", QVariantList{"Ana Lopes"}}}},
        {kDestinationLossyCompressionQuality, 0.9f},
    };
}

// A 24-megapixel JPEG with camera metadata, made once per run: smooth gradients with fine noise, so it
// compresses like a photo rather than like a flat test card.
struct Photo {
    // Deletes the directory and the JPEG in it when destroyed, so the path is good only while this
    // object lives.
    QTemporaryDir dir;
    QString path;

    Photo()
    {
        // Has to come before the first libvips call below. The benchmarks reach it through
        // photo(), so none of them starts the library itself.
        VipsRuntime::ensureStarted();
        const vips::VImage xy = vips::VImage::xyz(kWidth, kHeight);
        // xyz gives two bands holding each pixel's x and y. Scaling them by 255 / width and 255 /
        // height makes two ramps: x = 3000 gives 127.5 in the first band, y = 2000 gives 127.5 in
        // the second.
        const vips::VImage base = xy.linear({255.0 / kWidth, 255.0 / kHeight}, {0.0, 0.0});
        const vips::VImage noise = vips::VImage::gaussnoise(kWidth, kHeight, vips::VImage::option()->set("sigma", 12.0));
        // The third band is the mean of the two ramps, which makes up the three bands of an RGB
        // picture.
        vips::VImage rgb = base.bandjoin((base[0] + base[1]) * 0.5);
        // The noise has one band, so the same value is added to all three. Near the dark corner it
        // pushes sums below 0, which the cast clips. The tag marks the bands as sRGB.
        rgb = (rgb + noise).cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        void* buffer = nullptr;
        size_t length = 0;
        // The pixels are computed here, while encoding. The option list is variadic and must end
        // with nullptr.
        vips_jpegsave_buffer(rgb.get_image(), &buffer, &length, "Q", 90, nullptr);
        // QByteArray makes its own copy, so the libvips buffer can be freed straight afterwards.
        const QByteArray plain(static_cast<const char*>(buffer), qsizetype(length));
        g_free(buffer);
        // Metadata goes in through the layer itself, from a decoded copy of the plain file.
        auto source = ImageSource::createWithData(plain);
        path = dir.filePath("photo24.jpg");
        auto destination = ImageDestination::createWithFile(path, kTypeJPEG);
        destination->addImage(source->createImageAtIndex(0), photoMetadata());
        // An empty path marks a failed write, so a file that was not finished is never named.
        if (!destination->finalize())
            path.clear();
    }
};

const Photo& photo()
{
    // Built once, on first use. Callers fetch it before their timing loops, so making the photo is
    // not measured.
    static const Photo instance;
    return instance;
}

void BM_Properties24MP(benchmark::State& state)
{
    const QString path = photo().path;
    for (auto _ : state) {
        // Opened afresh each time, so the figure covers opening the file as well as reading its
        // properties, and nothing is carried over from the previous iteration.
        auto source = ImageSource::createWithFile(path);
        benchmark::DoNotOptimize(source->propertiesAtIndex(0));
    }
}
BENCHMARK(BM_Properties24MP)->Unit(benchmark::kMillisecond);

void BM_PlainVipsHeader24MP(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(photo().path);
    for (auto _ : state) {
        vips::VImage image = vips::VImage::new_from_source(vips::VSource::new_from_file(path.constData()), "",
                                                           vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        // Opening reads just the header and the pixels stay undecoded, which makes this the floor
        // for reading properties.
        benchmark::DoNotOptimize(image.width());
    }
}
BENCHMARK(BM_PlainVipsHeader24MP)->Unit(benchmark::kMillisecond);

void BM_Thumbnail3000(benchmark::State& state)
{
    const QString path = photo().path;
    for (auto _ : state) {
        auto source = ImageSource::createWithFile(path);
        // 3000 limits the longer side, so the 6000 × 4000 photo comes out at 3000 × 2000.
        benchmark::DoNotOptimize(source->createThumbnailAtIndex(0, 3000, true));
    }
}
BENCHMARK(BM_Thumbnail3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainVipsThumbnail3000(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(photo().path);
    for (auto _ : state) {
        // Width and height form a box that the picture is fitted into with its proportions kept. A
        // 3000 × 3000 box therefore gives 3000 × 2000, the size of the thumbnail above.
        vips::VImage thumbnail = vips::VImage::thumbnail_source(vips::VSource::new_from_file(path.constData()), 3000,
                                                                vips::VImage::option()->set("height", 3000));
        size_t size = 0;
        // Forces the work: until the pixels are asked for, libvips has only set up the pipeline.
        void* memory = thumbnail.write_to_memory(&size);
        g_free(memory);
    }
}
BENCHMARK(BM_PlainVipsThumbnail3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The framing command's output: a 3000-pixel picture written as JPEG with the photo's metadata.
void BM_WriteJpeg3000WithMetadata(benchmark::State& state)
{
    auto source = ImageSource::createWithFile(photo().path);
    const QVariantMap properties = source->propertiesAtIndex(0);
    // Decoded and scaled before the loop, so only the metadata and JPEG writing are timed.
    const gfx::Image image = source->createThumbnailAtIndex(0, 3000, true);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.jpg");
    for (auto _ : state) {
        // Argument 0 writes to memory and 1 to a file. The file run reuses one path, so later
        // iterations replace the earlier output.
        auto destination = state.range(0) ? ImageDestination::createWithFile(path, kTypeJPEG)
                                          : ImageDestination::createWithData(kTypeJPEG);
        destination->addImage(image, properties);
        if (!destination->finalize())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteJpeg3000WithMetadata)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAndEncodeJpegWithMetadata(benchmark::State& state)
{
    const QString path = photo().path;
    for (auto _ : state) {
        auto source = ImageSource::createWithFile(path);
        const QVariantMap properties = source->propertiesAtIndex(0);
        const gfx::Image image = source->createImageAtIndex(0);
        auto destination = ImageDestination::createWithData(kTypeJPEG);
        destination->addImage(image, properties);
        // The encoded bytes are complete only after this call, so data() is read after it.
        destination->finalize();
        benchmark::DoNotOptimize(destination->data().size());
    }
}
BENCHMARK(BM_DecodeAndEncodeJpegWithMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainVipsDecodeAndEncodeJpeg(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(photo().path);
    for (auto _ : state) {
        // libvips carries the EXIF, IPTC and ICC blocks over as they are.
        vips::VImage image = vips::VImage::new_from_source(vips::VSource::new_from_file(path.constData()), "");
        void* buffer = nullptr;
        size_t length = 0;
        // Decoding happens here too, as the encoder pulls pixels through the lazy image, so this
        // one call covers both halves of the work.
        vips_jpegsave_buffer(image.get_image(), &buffer, &length, "Q", 90, nullptr);
        g_free(buffer);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_PlainVipsDecodeAndEncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The stock main is enough, since Photo's constructor starts libvips the first time a benchmark
// asks for the photo.
BENCHMARK_MAIN();
