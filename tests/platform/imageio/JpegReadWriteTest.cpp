/*
 * Writes JPEGs with ImageDestination, reads them back with ImageSource, and compares the pixels
 * with the original picture and with the output of the djpeg program. Against the original a small
 * mean difference is allowed, since the compression is lossy; against djpeg the pixels must be
 * equal, since both decode the same bytes. Tests that use djpeg() need that program installed and
 * fail without it.
 */
#include "QtPrinters.h"
#include "TestSupport.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace imageio;

namespace {

struct Decoded {
    QImage image;  // RGB888 or Grayscale8
    QByteArray warnings;
};

// libjpeg's command-line decoder as an independent reader; it reports damaged data on standard error.
Decoded djpeg(const QByteArray& jpeg, const char* scale = "1/1")
{
    QProcess process;
    process.start(QStringLiteral("djpeg"), {"-scale", scale, "-pnm"});
    // Any failure to run gives a null image and no warnings, so empty warnings alone do not mean
    // success; callers have to look at the image too.
    if (!process.waitForStarted())
        return {};
    process.write(jpeg);
    // Signals the end of the input, so that the decoder does not wait for more data.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    Decoded result;
    result.image = QImage::fromData(process.readAllStandardOutput());
    result.warnings = process.readAllStandardError();
    return result;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // Red grows across, green down and blue along the diagonal. Such smooth gradients lose little
    // in compression, and flipped or shifted rows would stand out.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, (x + y) * 255 / (width + height)));
    return image;
}

double meanDifference(const QImage& a, const QImage& b)
{
    // Far above any limit the tests use, so pictures of different sizes fail the comparison
    // instead of being read out of bounds.
    if (a.size() != b.size())
        return 1e9;
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            total += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    // Averaged over pixels and three channels: a picture that is off by 3 in red alone everywhere
    // scores 1.0.
    return total / (3.0 * a.width() * a.height());
}

int restartMarkers(const QByteArray& jpeg)
{
    int count = 0;
    // Starts at the scan header, since metadata in front could contain the same byte pairs by
    // chance. Inside the scan a data byte of FF is followed by 00, so FF D0 to FF D7 there are
    // real markers. Without a scan the index is -1 and the count stays 0.
    for (qsizetype i = jpeg.indexOf("\xFF\xDA"); i >= 0 && i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) >= 0xD0 && uchar(jpeg[i + 1]) <= 0xD7)
            ++count;
    return count;
}

TEST(JpegReadWrite, MetadataIsWrittenAroundTheBandsWithoutHarmingTheScan)
{
    // Neither side is a multiple of 8, so the partly filled blocks at the right and bottom edges
    // are covered too.
    const QImage source = picture(203, 330);
    const QVariantMap properties{
        {kPropertyTIFFDictionary, QVariantMap{{"Make", "Canon"}, {"Model", "Canon EOS 5D Mark II"}}},
        {kPropertyExifDictionary, QVariantMap{{"ExposureTime", 0.004}, {"ISOSpeedRatings", QVariantList{qint64(200)}}}},
        {kPropertyIPTCDictionary, QVariantMap{{"City", "Zürich"}}},
        {kPropertyDPIWidth, 300},
        {kDestinationLossyCompressionQuality, 0.8},
    };
    auto destination = ImageDestination::createWithData(kTypeJPEG);
    ASSERT_TRUE(destination);
    destination->addImage(gfx::Image(source, gfx::ColorSpace::sRGB()), properties);
    ASSERT_TRUE(destination->finalize());
    const QByteArray jpeg = destination->data();

    // With a single hardware thread the picture may be compressed in one piece, so restart markers
    // are demanded only when there are more.
    if (std::thread::hardware_concurrency() > 1) {
        // Compressed in bands, joined by restart markers, which the metadata pass must copy as they are.
        EXPECT_GE(jpeg.indexOf("\xFF\xDD"), 0);
        // The restart interval has to be declared before the scan that uses it, or a decoder would
        // not expect the markers.
        EXPECT_LT(jpeg.indexOf("\xFF\xDD"), jpeg.indexOf("\xFF\xDA"));
        EXPECT_GE(restartMarkers(jpeg), 1);
    }
    auto copy = ImageSource::createWithData(jpeg);
    ASSERT_TRUE(copy);
    const QVariantMap read = copy->propertiesAtIndex(0);
    EXPECT_EQ(read.value(kPropertyTIFFDictionary).toMap().value("Make").toString(), QStringLiteral("Canon"));
    EXPECT_EQ(read.value(kPropertyIPTCDictionary).toMap().value("City").toString(), QStringLiteral("Zürich"));
    // This key was not among the properties given above; the writer adds it from the image's
    // height.
    EXPECT_EQ(read.value(kPropertyExifDictionary).toMap().value("PixelYDimension"), QVariant(qint64(330)));
    EXPECT_NEAR(read.value(kPropertyDPIWidth).toDouble(), 300, 1e-6);

    const gfx::Image decoded = copy->createImageAtIndex(0);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.qimage().format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_LT(meanDifference(decoded.qimage(), source), 3.0);
    const Decoded reference = djpeg(jpeg);
    EXPECT_TRUE(reference.warnings.isEmpty()) << reference.warnings.constData();
    EXPECT_EQ(reference.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), decoded.qimage());
}

TEST(JpegReadWrite, GreyStaysGreyWithItsProfile)
{
    QImage grey(45, 70, QImage::Format_Grayscale8);  // odd width: rows carry padding
    // Values reach 44 * 5 + 69 = 289 and wrap around at 256, so that pixel becomes 33. The ramp
    // thus has some hard edges, which the highest quality has to preserve.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 5 + y);
    auto destination = ImageDestination::createWithData(kTypeJPEG);
    ASSERT_TRUE(destination);
    destination->addImage(gfx::Image(grey, gfx::ColorSpace::genericGray()), {{kDestinationLossyCompressionQuality, 1.0}});
    ASSERT_TRUE(destination->finalize());
    auto copy = ImageSource::createWithData(destination->data());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->propertiesAtIndex(0).value(kPropertyColorModel).toString(), QStringLiteral("Gray"));
    // Thumbnails keep the proportions, with the short side rounded: 45 * 35 / 70 = 22.5 gives 23,
    // and 45 * 20 / 70 = 12.86 gives 13.
    const struct {
        int maxSize;  // 0: the whole image
        QSize size;
    } cases[] = {{0, QSize(45, 70)}, {35, QSize(23, 35)}, {20, QSize(13, 20)}};
    for (const auto& c : cases) {
        const gfx::Image image = c.maxSize ? copy->createThumbnailAtIndex(0, c.maxSize, true) : copy->createImageAtIndex(0);
        ASSERT_FALSE(image.isNull()) << c.maxSize;
        EXPECT_EQ(image.qimage().format(), QImage::Format_Grayscale8);
        EXPECT_EQ(QSize(image.width(), image.height()), c.size);
        EXPECT_EQ(image.colorSpace().model(), gfx::ColorSpace::Model::Gray);
        EXPECT_EQ(image.colorSpace().name(), gfx::ColorSpace::genericGray().name());
        // Only the full image has the size of the original; for a thumbnail meanDifference() would
        // report a mismatch.
        if (c.maxSize == 0) {
            EXPECT_LT(meanDifference(image.qimage(), grey), 1.0);
        }
    }
}

TEST(JpegReadWrite, ThumbnailsAtAnEighthStepAreTheDecodersOwnPixels)
{
    // 64 x 48 at 32 pixels is exactly half: the decoder's scaled output is the thumbnail, unresampled.
    QFile file(testsupport::fixturePath(QStringLiteral("imageio/photo.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    auto source = ImageSource::createWithData(jpeg);
    ASSERT_TRUE(source);
    const gfx::Image thumbnail = source->createThumbnailAtIndex(0, 32, false);
    ASSERT_FALSE(thumbnail.isNull());
    const Decoded reference = djpeg(jpeg, "1/2");
    // Separates a djpeg run that failed from a real difference in pixels, which the next line
    // checks.
    ASSERT_FALSE(reference.image.isNull());
    EXPECT_EQ(thumbnail.qimage(), reference.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    // The thumbnail keeps the embedded profile of the photo and is not converted to another colour
    // space.
    EXPECT_EQ(thumbnail.colorSpace().name(), QStringLiteral("Artifex Software A98 ICC Profile"));
}

}  // namespace
