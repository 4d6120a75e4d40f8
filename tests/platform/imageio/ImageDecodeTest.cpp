/*
 * Checks the decoding half of the image layer on small fixture pictures and on pictures encoded in
 * memory. A test opens an ImageSource from a file or from bytes, asks it for the full image or a
 * thumbnail by index, and compares size, depth, colour space and pixels with values known
 * beforehand. Failures are expected as null images rather than exceptions. The pixel limit is
 * state shared by the whole ImageSource class, so a scoped guard changes it and puts it back. The
 * tests that encode their own input with the image library start its runtime first.
 */
#include "QtPrinters.h"
#include "TestSupport.h"
#include "imageio/ImageSource.h"
#include "imageio/VipsRuntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace imageio;

namespace {

QString fixture(const char* name)
{
    return testsupport::fixturePath(QStringLiteral("imageio/") + QLatin1String(name));
}

// An unreadable fixture gives an empty array, so callers assert that it is not empty before
// cutting it up.
QByteArray fixtureBytes(const char* name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Restores the decode limit however a test ends.
struct PixelLimit {
    // The old limit is taken in the initialiser list, before the body overwrites it. The limit is
    // static, so without the restore a small value would leak into later tests in the same
    // process.
    explicit PixelLimit(qint64 pixels) : saved(ImageSource::maximumPixelCount())
    {
        ImageSource::setMaximumPixelCount(pixels);
    }
    ~PixelLimit() { ImageSource::setMaximumPixelCount(saved); }
    qint64 saved;
};

TEST(ImageDecode, DecodesAtTheFilesDepthWithItsEmbeddedProfile)
{
    // The fixtures' pixels are (4x, 5y, 128), widened to 16 bits in the TIFF;
    // JPEG is lossy.
    const struct {
        const char* file;
        int bits;
        QImage::Format format;
        // Allowed difference in 8-bit levels. The comparison adds one more for rounding, so even
        // the lossless cases pass when they are one level off.
        int tolerance;
    } cases[] = {
        {"photo.jpg", 8, QImage::Format_RGBA8888_Premultiplied, 6},
        {"photo-sw.png", 8, QImage::Format_RGBA8888_Premultiplied, 0},
        {"photo16.tif", 16, QImage::Format_RGBA64_Premultiplied, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto source = ImageSource::createWithFile(fixture(c.file));
        ASSERT_TRUE(source);
        const gfx::Image image = source->createImageAtIndex(0);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 64);
        EXPECT_EQ(image.height(), 48);
        EXPECT_EQ(image.bitsPerComponent(), c.bits);
        EXPECT_EQ(image.qimage().format(), c.format);
        EXPECT_EQ(image.colorSpace().name(), QStringLiteral("Artifex Software A98 ICC Profile"));
        // By the (4x, 5y, 128) rule these points should read (40, 100, 128), (240, 10, 128) and
        // (0, 235, 128). The last lies on the bottom row of the 48, so a missing final row would
        // show.
        for (const QPoint p : {QPoint(10, 20), QPoint(60, 2), QPoint(0, 47)}) {
            // QRgba64 channels run to 65535, and 65535 / 257 = 255, so dividing by 257 brings both
            // depths to the 8-bit scale.
            const QRgba64 pixel = image.qimage().pixelColor(p).rgba64();
            // Compared at 8 bits: the widening to 16 bits may round either way.
            EXPECT_NEAR(pixel.red() / 257.0, 4 * p.x(), c.tolerance + 1);
            EXPECT_NEAR(pixel.green() / 257.0, 5 * p.y(), c.tolerance + 1);
            EXPECT_NEAR(pixel.blue() / 257.0, 128, c.tolerance + 1);
            EXPECT_EQ(pixel.alpha(), 65535);
        }
    }
    // The file holds one picture, so index 1 is past the end and must give a null image.
    EXPECT_TRUE(ImageSource::createWithFile(fixture("photo.jpg"))->createImageAtIndex(1).isNull());
}

TEST(ImageDecode, WithoutAProfileTheImageIsSRGB)
{
    auto source = ImageSource::createWithFile(fixture("rotated.jpg"));
    ASSERT_TRUE(source);
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.colorSpace(), gfx::ColorSpace::sRGB());
    // The orientation tag is left to the caller: the pixels are as stored.
    EXPECT_EQ(image.width(), 64);
}

TEST(ImageDecode, ThumbnailsFitTheSizeNeverEnlargeAndTurnUprightWhenAsked)
{
    auto rotated = ImageSource::createWithFile(fixture("rotated.jpg"));
    auto photo = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(rotated && photo);
    const struct {
        ImageSource* source;
        // Bounds the longer side, with the shape kept: 64x48 at 32 becomes 32x24, or 24x32 once
        // the quarter turn is applied. A bound of 500 leaves 64x48 as it is.
        int maxSize;
        bool orient;
        QSize expected;
    } cases[] = {
        {rotated.get(), 32, true, QSize(24, 32)},
        {rotated.get(), 32, false, QSize(32, 24)},
        {photo.get(), 16, false, QSize(16, 12)},
        {photo.get(), 500, true, QSize(64, 48)},
    };
    for (const auto& c : cases) {
        const gfx::Image thumbnail = c.source->createThumbnailAtIndex(0, c.maxSize, c.orient);
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(QSize(thumbnail.width(), thumbnail.height()), c.expected) << c.maxSize << " " << c.orient;
    }
    const gfx::Image thumbnail = photo->createThumbnailAtIndex(0, 16, false);
    EXPECT_EQ(thumbnail.colorSpace().name(), QStringLiteral("Artifex Software A98 ICC Profile"));
    // A size of zero and an index past the end both give a null image.
    EXPECT_TRUE(photo->createThumbnailAtIndex(0, 0, false).isNull());
    EXPECT_TRUE(photo->createThumbnailAtIndex(3, 16, false).isNull());
}

TEST(ImageDecode, JpegThumbnailsReadAtAReducedScaleKeepThePicture)
{
    // Halving and quartering are done by the decoder; the picture must stay where it was, with its
    // colours, as an average of the full decode shows.
    auto photo = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(photo);
    const QImage full = photo->createImageAtIndex(0).qimage();
    ASSERT_EQ(full.size(), QSize(64, 48));
    // From a width of 64, 32 is a half and 16 a quarter, while 24 is three eighths, which neither
    // of those steps reaches.
    for (const int side : {32, 16, 24}) {
        SCOPED_TRACE(side);
        const QImage thumbnail = photo->createThumbnailAtIndex(0, side, false).qimage();
        ASSERT_EQ(thumbnail.width(), side);
        // Scaled to the thumbnail's own size, ignoring the shape, so that both pictures have the
        // same pixels to compare even if the height was rounded.
        const QImage expected = full.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double total = 0;
        int worst = 0;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x) {
                const QColor a = thumbnail.pixelColor(x, y), b = expected.pixelColor(x, y);
                for (const int d : {a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue()}) {
                    total += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        // The mean catches a displaced picture. At side 16 one thumbnail pixel spans four source
        // pixels, so a shift by one in both directions changes red by about 16 and green by 20, a
        // mean near 12 over the three channels. The bound on the worst pixel catches local damage
        // that the mean would hide.
        EXPECT_LT(total / (3.0 * thumbnail.width() * thumbnail.height()), 3.0);
        EXPECT_LT(worst, 40) << "mean " << total / (3.0 * thumbnail.width() * thumbnail.height());
    }
}

TEST(ImageDecode, ImagesOverThePixelLimitAreRefused)
{
    auto source = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(source);
    {
        // One less than the 3072 pixels of the photo, the tightest limit that still refuses it.
        // The source was opened earlier, so the limit has to act when decoding, and it counts the
        // stored picture: a 16 pixel thumbnail is refused too.
        PixelLimit limit(64 * 48 - 1);
        EXPECT_TRUE(source->createImageAtIndex(0).isNull());
        EXPECT_TRUE(source->createThumbnailAtIndex(0, 16, true).isNull());
        // Properties read headers only, so they still answer.
        EXPECT_EQ(source->propertiesAtIndex(0).value("PixelWidth"), QVariant(qint64(64)));
    }
    // The guard has gone out of scope, and the same source decodes again, so a refusal must not
    // stick to it.
    EXPECT_FALSE(source->createImageAtIndex(0).isNull());
}

TEST(ImageDecode, TruncatedFilesGiveNoImageWithoutCrashing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Cut inside the metadata or the first rows, and just before the end of the
    // pixel data (a PNG keeps its text chunks after the pixels, so only its first
    // cut loses pixels).
    const struct {
        const char* name;
        std::vector<int> cutFromEnd;
    } cases[] = {{"photo.jpg", {600, 100, 2}}, {"photo-sw.png", {7000, 3000}}, {"photo16.tif", {1000, 3000}}};
    for (const auto& c : cases) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        const QByteArray bytes = fixtureBytes(name);
        ASSERT_FALSE(bytes.isEmpty());
        for (const int cut : c.cutFromEnd) {
            // The kept length also goes into the file name, which keeps the cuts of one fixture
            // apart in the shared directory.
            const qsizetype keep = bytes.size() - cut;
            const QByteArray truncated = bytes.left(keep);
            const QString path = dir.filePath(QStringLiteral("cut-%1-").arg(keep) + QLatin1String(name));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(truncated);
            // Closing flushes the buffered bytes; the source below must find the whole shortened
            // file on disk.
            out.close();
            std::unique_ptr<ImageSource> sources[] = {
                ImageSource::createWithFile(path), ImageSource::createWithData(truncated)};
            for (const auto& source : sources) {
                if (!source)
                    continue;  // refusing the file outright is fine too
                EXPECT_TRUE(source->createImageAtIndex(0).isNull()) << keep;
                // A thumbnail decoded at a reduced scale may show what arrived; it must
                // simply not crash.
                source->createThumbnailAtIndex(0, 16, true);
            }
        }
    }
}

TEST(ImageDecode, OtherFormatsComeThroughTheLibrarysLoaders)
{
    ASSERT_TRUE(VipsRuntime::ensureStarted());
    // A type of 0 means that the library was built without this operation, or could not load it.
    if (vips_type_find("VipsOperation", "webpsave_buffer") == 0)
        GTEST_SKIP() << "no WebP support in this image library";
    // Adding a constant turns the zero pixels into floating point, so they are cast back to 8 bits
    // before encoding.
    vips::VImage pixels =
        (vips::VImage::black(10, 6, vips::VImage::option()->set("bands", 3)) + 90).cast(VIPS_FORMAT_UCHAR);
    void* buffer = nullptr;
    size_t length = 0;
    ASSERT_EQ(vips_webpsave_buffer(pixels.get_image(), &buffer, &length, "lossless", TRUE, nullptr), 0);
    const QByteArray webp(static_cast<const char*>(buffer), qsizetype(length));
    // The byte array has made its own copy, so the library's buffer can be released here.
    g_free(buffer);
    auto source = ImageSource::createWithData(webp);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), QStringLiteral("org.webmproject.webp"));
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.qimage().pixelColor(5, 3), QColor(90, 90, 90));
}

TEST(ImageDecode, CmykPhotosArriveAsSRGB)
{
    ASSERT_TRUE(VipsRuntime::ensureStarted());
    // A red 8x8 picture, separated to CMYK through the library's standard CMYK profile.
    vips::VImage red = vips::VImage::black(8, 8, vips::VImage::option()->set("bands", 3))
                           .linear({1.0, 1.0, 1.0}, {200.0, 30.0, 30.0})
                           .cast(VIPS_FORMAT_UCHAR)
                           .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The sRGB tag set just above tells the library how to read the three bands, which hold 0 * 1
    // + 200, 30 and 30.
    vips::VImage cmyk = red.icc_export(vips::VImage::option()->set("output_profile", "cmyk"));
    void* buffer = nullptr;
    size_t length = 0;
    ASSERT_EQ(vips_jpegsave_buffer(cmyk.get_image(), &buffer, &length, "Q", 95, nullptr), 0);
    const QByteArray jpeg(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);

    auto source = ImageSource::createWithData(jpeg);
    ASSERT_TRUE(source);
    // The properties describe the file as stored, still CMYK, while the decoded image is already
    // converted.
    EXPECT_EQ(source->propertiesAtIndex(0).value("ColorModel").toString(), QStringLiteral("CMYK"));
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.colorSpace(), gfx::ColorSpace::sRGB());
    EXPECT_EQ(image.qimage().format(), QImage::Format_RGBA8888_Premultiplied);
    const QColor pixel = image.qimage().pixelColor(4, 4);
    // The wide tolerance covers two profile conversions and the lossy JPEG step between them.
    EXPECT_NEAR(pixel.red(), 200, 25);
    EXPECT_NEAR(pixel.green(), 30, 25);
    EXPECT_NEAR(pixel.blue(), 30, 25);
}

}  // namespace
