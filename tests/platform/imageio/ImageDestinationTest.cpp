/*
 * Checks the encoding half of the image layer by writing pictures and reading them back, through
 * ImageSource and in several tests through exiftool, a second reader that does not share this
 * layer's mistakes. A destination is created for a file, a unique file name or memory, is given an
 * image with optional properties, and is then finalized. The result of finalize tells whether the
 * output is complete, and the bytes or path are used after that. Further tests cover metadata,
 * quality, depth, failed writes, pictures still being drawn and work on several threads.
 */
#include "QtPrinters.h"
#include "TestSupport.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace imageio;

namespace {

QString fixture(const char* name)
{
    return testsupport::fixturePath(QStringLiteral("imageio/") + QLatin1String(name));
}

using testsupport::exiftool;

// A missing dictionary comes back as an empty map, so lookups in it give invalid values instead of
// failing.
QVariantMap dictionary(const QVariantMap& properties, const char* name)
{
    return properties.value(QLatin1String(name)).toMap();
}

// False covers both a destination that could not be created and one that could not be finished;
// callers cannot tell the two apart.
bool write(const QString& path, const QString& type, const gfx::Image& image, const QVariantMap& properties)
{
    auto destination = ImageDestination::createWithFile(path, type);
    if (!destination)
        return false;
    destination->addImage(image, properties);
    return destination->finalize();
}

// One fixture with the values its copy must still show. The type is both what the copy is written
// as and what it must be recognised as.
struct RoundTripCase {
    const char* fixture;
    const char* type;
    const char* extension;
    double latitude;  // signed, as exiftool's composite gives it
    double longitude;
    int bits;
};

// Carries no state of its own; the cases come from the instantiation below.
class ImageRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

// Reads a fixture written by exiftool, writes it again through this layer, and reads the copy with this
// layer and with exiftool.
TEST_P(ImageRoundTrip, KeepsExifGpsIptcAndProfile)
{
    const RoundTripCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto source = ImageSource::createWithFile(fixture(c.fixture));
    ASSERT_TRUE(source);
    // This map is handed back unchanged to the writer, so whatever the reader produces has to be
    // accepted as input too.
    const QVariantMap original = source->propertiesAtIndex(0);
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());

    const QString path = dir.filePath(QStringLiteral("copy.") + QLatin1String(c.extension));
    ASSERT_TRUE(write(path, QLatin1String(c.type), image, original));
    // The listing must hold the copy alone, which shows that no visible working file stays next to
    // it.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("copy.") + QLatin1String(c.extension)});

    auto copy = ImageSource::createWithFile(path);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), QLatin1String(c.type));
    const QVariantMap read = copy->propertiesAtIndex(0);
    EXPECT_EQ(read.value(kPropertyDepth), QVariant(qint64(c.bits)));
    // Writing the metadata into the encoded file leaves the pixels alone.
    const gfx::Image decoded = copy->createImageAtIndex(0);
    ASSERT_FALSE(decoded.isNull());
    // JPEG loses detail on each encoding, so its pixels cannot be compared exactly; PNG and TIFF
    // must match in full.
    if (QLatin1String(c.type) != QLatin1String(kTypeJPEG)) {
        EXPECT_EQ(decoded.qimage(), image.qimage());
    }
    EXPECT_EQ(read.value(kPropertyProfileName), original.value(kPropertyProfileName));
    for (const char* name : {kPropertyExifDictionary, kPropertyGPSDictionary, kPropertyIPTCDictionary}) {
        // The maps are compared whole, so a key that is lost, added or changed on the way fails
        // the test.
        const QVariantMap expected = dictionary(original, name);
        QVariantMap actual = dictionary(read, name);
        // Taking the two size keys out of the copy checks them and also leaves a map that can
        // equal the original.
        if (qstrcmp(name, kPropertyExifDictionary) == 0) {
            // The written image's size is added to its EXIF data.
            EXPECT_EQ(actual.take("PixelXDimension"), QVariant(qint64(64)));
            EXPECT_EQ(actual.take("PixelYDimension"), QVariant(qint64(48)));
        }
        EXPECT_EQ(actual, expected) << name;
    }
    // Compares descriptive tags rather than the whole dictionary, since entries such as
    // Compression follow the way the copy was encoded.
    for (const char* key : {"Make", "Model", "Software", "DateTime", "Artist", "Copyright"})
        EXPECT_EQ(dictionary(read, kPropertyTIFFDictionary).value(key),
            dictionary(original, kPropertyTIFFDictionary).value(key))
            << key;

    // Checked for being empty first, because a missing key would quietly read as 0 or as an empty
    // string below.
    const QJsonObject tool = exiftool(path);
    ASSERT_FALSE(tool.isEmpty());
    EXPECT_NEAR(tool.value("Composite:GPSLatitude").toDouble(), c.latitude, 1e-6);
    EXPECT_NEAR(tool.value("Composite:GPSLongitude").toDouble(), c.longitude, 1e-6);
    // The fixture's exposure is 1/250 second, which is 0.004.
    EXPECT_DOUBLE_EQ(tool.value("ExifIFD:ExposureTime").toDouble(), 0.004);
    EXPECT_DOUBLE_EQ(tool.value("ExifIFD:FNumber").toDouble(), 2.8);
    EXPECT_EQ(tool.value("ExifIFD:ISO").toInt(), 200);
    EXPECT_EQ(tool.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2009:06:14 10:21:05"));
    EXPECT_EQ(tool.value("ExifIFD:LensModel").toString(), QStringLiteral("EF50mm f/1.4 USM"));
    EXPECT_EQ(tool.value("IFD0:Make").toString(), QStringLiteral("Canon"));
    EXPECT_EQ(tool.value("IPTC:Headline").toString(), QStringLiteral("Morning at the harbour"));
    EXPECT_EQ(tool.value("IPTC:City").toString(), QStringLiteral("Zürich"));
    EXPECT_EQ(tool.value("IPTC:Keywords").toArray(), (QJsonArray{"boats", "harbour", "Zürich"}));
    EXPECT_EQ(tool.value("ICC_Profile:ProfileDescription").toString().trimmed(),
        QStringLiteral("Artifex Software A98 ICC Profile"));
}

// The extension becomes the suffix of the test name, so it must differ between cases: the last one
// ends in "/tiff".
INSTANTIATE_TEST_SUITE_P(Types, ImageRoundTrip,
    ::testing::Values(RoundTripCase{"photo.jpg", kTypeJPEG, "jpg", -33.8688, 151.2093, 8},
        RoundTripCase{"photo-sw.png", kTypePNG, "png", -34.6037, -58.3816, 8},
        RoundTripCase{"photo16.tif", kTypeTIFF, "tiff", 64.1466, -21.9426, 16}),
    [](const auto& info) { return std::string(info.param.extension); });

TEST(ImageDestination, BuiltDictionariesAreWrittenWithSignsAndTypes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto source = ImageSource::createWithFile(fixture("rotated.jpg"));
    ASSERT_TRUE(source);
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());

    // Dictionaries as the callers build them: host values, a signed position without references, keys of
    // other vocabularies that have no place in the file.
    QVariantMap properties;
    // Passed as a top-level property; exiftool later finds it in the file's first directory, IFD0.
    properties.insert(kPropertyOrientation, qint64(3));
    properties.insert(kPropertyDPIWidth, 300);
    properties.insert(kPropertyDPIHeight, 300);
    // The values come as different host types, such as double, float, list and string, and the
    // writer has to fit them to the types of the tags. 1.0 / 125 should return as 0.008.
    properties.insert(kPropertyExifDictionary,
        QVariantMap{{"ExposureTime", 1.0 / 125}, {"ExposureBiasValue", -0.67},
            {"ISOSpeedRatings", QVariantList{qint64(1600)}}, {"UserComment", QStringLiteral("Grüße")},
            {"FocalLength", 35.0f}});
    properties.insert(kPropertyExifAuxDictionary, QVariantMap{{"LensModel", "Host Lens"}, {"LensMaxMM", 70}});
    // The signs have to be split off: -33.9 is read back as 33.9 with reference S, and -70.25 as
    // 70.25 with W. The two-part version is filled up with zeros to 2, 2, 0, 0.
    properties.insert(kPropertyGPSDictionary,
        QVariantMap{{"GPSVersion", QVariantList{2, 2}}, {"Latitude", -33.9}, {"Longitude", -70.25},
            {"Altitude", 5.0}, {"AltitudeRef", 1}, {"TimeStamp", "10:21:05.50"}});
    // Keywords is given as a plain string although the tag can repeat; it comes back as a list
    // with one entry.
    properties.insert(kPropertyIPTCDictionary,
        QVariantMap{{"Keywords", "single"}, {"DateCreated", "20110305"}, {"TimeCreated", "180400+0100"}});
    // Compression is a TIFF setting, and the target here is JPEG; the write has to succeed
    // regardless.
    properties.insert(kPropertyTIFFDictionary, QVariantMap{{"Software", "Aperture Orvelle"}, {"Compression", 5}});
    const QString path = dir.filePath("built.jpg");
    ASSERT_TRUE(write(path, kTypeJPEG, image, properties));

    auto copy = ImageSource::createWithFile(path);
    ASSERT_TRUE(copy);
    const QVariantMap read = copy->propertiesAtIndex(0);
    EXPECT_EQ(read.value(kPropertyOrientation), QVariant(qint64(3)));
    EXPECT_NEAR(read.value(kPropertyDPIWidth).toDouble(), 300, 1e-6);
    // Doubles are stored as fractions in EXIF, so 0.008 and -0.67 must survive being turned into a
    // numerator and denominator and divided again.
    const QVariantMap exif = dictionary(read, kPropertyExifDictionary);
    EXPECT_DOUBLE_EQ(exif.value("ExposureTime").toDouble(), 0.008);
    EXPECT_DOUBLE_EQ(exif.value("ExposureBiasValue").toDouble(), -0.67);
    EXPECT_EQ(exif.value("UserComment").toString(), QStringLiteral("Grüße"));
    EXPECT_DOUBLE_EQ(exif.value("FocalLength").toDouble(), 35.0);
    EXPECT_EQ(exif.value("PixelXDimension"), QVariant(qint64(64)));
    // The lens name was given in the auxiliary dictionary and has to be found there again, not
    // just among the EXIF keys.
    EXPECT_EQ(dictionary(read, kPropertyExifAuxDictionary).value("LensModel").toString(), QStringLiteral("Host Lens"));
    const QVariantMap gps = dictionary(read, kPropertyGPSDictionary);
    EXPECT_NEAR(gps.value("Latitude").toDouble(), 33.9, 1e-6);
    EXPECT_EQ(gps.value("LatitudeRef").toString(), QStringLiteral("S"));
    EXPECT_NEAR(gps.value("Longitude").toDouble(), 70.25, 1e-6);
    EXPECT_EQ(gps.value("LongitudeRef").toString(), QStringLiteral("W"));
    EXPECT_EQ(gps.value("AltitudeRef"), QVariant(qint64(1)));
    EXPECT_EQ(gps.value("GPSVersion").toList(), (QVariantList{qint64(2), qint64(2), qint64(0), qint64(0)}));
    // The hundredths of a second must survive, trailing zero included.
    EXPECT_EQ(gps.value("TimeStamp").toString(), QStringLiteral("10:21:05.50"));
    const QVariantMap iptc = dictionary(read, kPropertyIPTCDictionary);
    EXPECT_EQ(iptc.value("Keywords").toList(), QVariantList{QStringLiteral("single")});
    EXPECT_EQ(iptc.value("DateCreated").toString(), QStringLiteral("20110305"));
    EXPECT_EQ(iptc.value("TimeCreated").toString(), QStringLiteral("180400+0100"));

    const QJsonObject tool = exiftool(path);
    // The composite value joins the number with its reference, so the sign returns here. This
    // proves that the S and W were written where other programs look for them.
    EXPECT_NEAR(tool.value("Composite:GPSLatitude").toDouble(), -33.9, 1e-6);
    EXPECT_NEAR(tool.value("Composite:GPSLongitude").toDouble(), -70.25, 1e-6);
    EXPECT_EQ(tool.value("IFD0:Software").toString(), QStringLiteral("Aperture Orvelle"));
    EXPECT_EQ(tool.value("IFD0:Orientation").toInt(), 3);
    EXPECT_EQ(tool.value("IFD0:XResolution").toDouble(), 300);
    EXPECT_EQ(tool.value("IFD0:YResolution").toDouble(), 300);
    EXPECT_EQ(tool.value("ExifIFD:ISO").toInt(), 1600);
}

TEST(ImageDestination, MakerNotesOfTheCamerasMakeAreCopiedAsGiven)
{
    auto source = ImageSource::createWithFile(fixture("photo.jpg"));  // a Canon photo
    ASSERT_TRUE(source);
    QVariantMap properties = source->propertiesAtIndex(0);
    const QVariantMap canon{{"OwnerName", "Ana Lopes"}, {"LensModel", "EF50mm f/1.4 USM"}, {"Firmware", "1.0.7"}};
    // Insert replaces any entry the reader already made under this key, so the copy can be
    // compared with these three values alone.
    properties.insert(kPropertyMakerCanonDictionary, canon);
    auto destination = ImageDestination::createWithData(kTypeJPEG);
    ASSERT_TRUE(destination);
    destination->addImage(source->createImageAtIndex(0), properties);
    ASSERT_TRUE(destination->finalize());
    auto copy = ImageSource::createWithData(destination->data());
    ASSERT_TRUE(copy);
    // The equality covers the whole map: no maker note may be dropped and none added.
    EXPECT_EQ(dictionary(copy->propertiesAtIndex(0), kPropertyMakerCanonDictionary), canon);
}

// The luminance quantisation table's first entry as libjpeg scales it for a quality.
int expectedDcQuantiser(int quality)
{
    // Works in integers as libjpeg does. Quality 20 gives scale 250 and (4000 + 50) / 100 = 40;
    // quality 75 gives 50 and 8; quality 95 gives 10 and 2. The clamp keeps the result in one
    // nonzero byte: quality 100 gives scale 0, which would otherwise end as 0. A quality of 0
    // would divide by zero, so callers must pass at least 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return std::clamp((16 * scale + 50) / 100, 1, 255);
}

TEST(ImageDestination, QualityAndCompressionLandInTheFile)
{
    auto source = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(source);
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());

    for (const double quality : {0.2, 0.75, 0.95}) {
        auto destination = ImageDestination::createWithData(kTypeJPEG);
        ASSERT_TRUE(destination);
        destination->addImage(image, {{kDestinationLossyCompressionQuality, float(quality)}});
        ASSERT_TRUE(destination->finalize());
        const QByteArray jpeg = destination->data();
        // Finds the marker that opens a quantisation table. A JPEG starts with another marker, so
        // a valid position is above 0, and -1 would mean that there is no table.
        const int dqt = jpeg.indexOf("\xFF\xDB");
        ASSERT_GT(dqt, 0);
        // Two marker bytes, two length bytes and one byte for precision and table number come
        // before the first entry, hence the offset of 5. Adding 0.5 rounds to the nearest whole
        // quality in case the product falls just short of it.
        EXPECT_EQ(uchar(jpeg[dqt + 5]), expectedDcQuantiser(int(quality * 100 + 0.5))) << quality;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QVariant asked;
        // What the file must say: 1, 5 and 32773 are kept as asked, while 7 and a missing request
        // both end as 1.
        int written;
    } compressions[] = {{1, 1}, {5, 5}, {32773, 32773}, {7, 1}, {QVariant(), 1}};
    for (const auto& c : compressions) {
        QVariantMap properties;
        // An invalid variant stands for a caller that gives no TIFF dictionary at all.
        if (c.asked.isValid())
            properties.insert(kPropertyTIFFDictionary, QVariantMap{{"Compression", c.asked}});
        // The invalid variant converts to 0, so its file is c0.tiff and does not collide with the
        // others.
        const QString path = dir.filePath(QStringLiteral("c%1.tiff").arg(c.asked.toInt()));
        ASSERT_TRUE(write(path, kTypeTIFF, image, properties));
        EXPECT_EQ(exiftool(path).value("IFD0:Compression").toInt(), c.written) << c.asked.toInt();
        auto copy = ImageSource::createWithFile(path);
        ASSERT_TRUE(copy);
        EXPECT_EQ(dictionary(copy->propertiesAtIndex(0), kPropertyTIFFDictionary).value("Compression"),
            QVariant(qint64(c.written)));
        // Checks that the compressed data can be decoded, not merely that the tag has the right
        // number.
        EXPECT_FALSE(copy->createImageAtIndex(0).isNull());
    }
}

TEST(ImageDestination, SixteenBitsStaySixteenWhereTheFormatAllows)
{
    auto source = ImageSource::createWithFile(fixture("photo16.tif"));
    ASSERT_TRUE(source);
    const gfx::Image image = source->createImageAtIndex(0);
    // If the fixture were read at 8 bits, the cases below would prove nothing about depth.
    ASSERT_EQ(image.bitsPerComponent(), 16);
    const struct {
        const char* type;
        int bits;
    } cases[] = {{kTypeTIFF, 16}, {kTypePNG, 16}, {kTypeJPEG, 8}};
    // JPEG holds 8 bits per channel here, so the writer has to reduce the picture instead of
    // refusing it.
    for (const auto& c : cases) {
        auto destination = ImageDestination::createWithData(c.type);
        ASSERT_TRUE(destination);
        destination->addImage(image);
        ASSERT_TRUE(destination->finalize());
        auto copy = ImageSource::createWithData(destination->data());
        ASSERT_TRUE(copy);
        const gfx::Image decoded = copy->createImageAtIndex(0);
        EXPECT_EQ(decoded.bitsPerComponent(), c.bits) << c.type;
        if (c.bits == 16) {
            // Lossless formats give back the very same 16-bit values.
            EXPECT_EQ(decoded.qimage().pixelColor(17, 9).rgba64(), image.qimage().pixelColor(17, 9).rgba64()) << c.type;
        }
    }
}

TEST(ImageDestination, GreyAndTransparentImagesKeepTheirKind)
{
    QImage grey(31, 7, QImage::Format_Grayscale8);  // odd width: rows carry padding
    // The largest value is 30 * 8 = 240, so the ramp never wraps around within a byte.
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 8);
    // Alpha is either 0 or 255 throughout. PNG stores colours that are not premultiplied, and with
    // these two values the conversion there and back loses nothing, so an exact comparison is
    // fair.
    QImage clear(20, 10, QImage::Format_RGBA8888_Premultiplied);
    clear.fill(QColor(0, 0, 0, 0));
    clear.setPixelColor(3, 4, QColor(255, 0, 0, 255));

    const struct {
        gfx::Image image;
        const char* type;
        QImage::Format format;
    } cases[] = {
        {gfx::Image(grey, gfx::ColorSpace::genericGray()), kTypePNG, QImage::Format_Grayscale8},
        {gfx::Image(grey, gfx::ColorSpace::genericGray()), kTypeTIFF, QImage::Format_Grayscale8},
        {gfx::Image(clear, gfx::ColorSpace::sRGB()), kTypePNG, QImage::Format_RGBA8888_Premultiplied},
    };
    for (const auto& c : cases) {
        auto destination = ImageDestination::createWithData(c.type);
        ASSERT_TRUE(destination);
        destination->addImage(c.image);
        ASSERT_TRUE(destination->finalize());
        auto copy = ImageSource::createWithData(destination->data());
        ASSERT_TRUE(copy);
        const gfx::Image decoded = copy->createImageAtIndex(0);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.qimage().format(), c.format);
        // Image equality compares pixels and not the padding at the row ends, so the odd width
        // does no harm.
        EXPECT_EQ(decoded.qimage(), c.image.qimage().convertToFormat(c.format)) << c.type;
        // The colour space has to travel inside the file, since the reader receives nothing but
        // the bytes.
        EXPECT_EQ(decoded.colorSpace().name(), c.image.colorSpace().name());
    }
}

TEST(ImageDestination, FailedWritesLeaveNothingBehindAndKeepTheOldFile)
{
    auto source = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(source);
    const gfx::Image image = source->createImageAtIndex(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A folder that cannot be written (root may write anywhere, so only others see this case) and a path
    // whose folder is a file.
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and enter stay allowed, so the folder can still be listed afterwards, but no file can
    // be created in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (geteuid() != 0) {
        EXPECT_FALSE(write(locked + "/out.jpg", kTypeJPEG, image, {}));
        // Hidden entries are listed too, so a temporary file with a leading dot would be noticed.
        EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
    // Write permission is given back so that the temporary directory can clear out the folder when
    // the test ends.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An ordinary file where the path below needs a folder; this fails for root as well, unlike
    // the permission case.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(write(dir.filePath("plain/out.jpg"), kTypeJPEG, image, {}));
    // The proc file system takes no new files, not even from root.
    EXPECT_FALSE(write(QStringLiteral("/proc/orvelle-test.jpg"), kTypeJPEG, image, {}));

    // An existing file stays as it was when the new image cannot be made.
    const QString existing = dir.filePath("existing.jpg");
    ASSERT_TRUE(QFile::copy(fixture("photo.jpg"), existing));
    QFile before(existing);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();
    // A null image makes the write fail although the path itself is fine, and the old bytes are
    // compared afterwards.
    EXPECT_FALSE(write(existing, kTypeJPEG, gfx::Image(), {}));
    QFile after(existing);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), original);
    // The folder named locked is missing from the list because the filter asks for files, and
    // hidden files are included to reveal leftovers.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"existing.jpg", "plain"}));

    // A successful write over the file it was read from replaces it whole.
    ASSERT_TRUE(write(existing, kTypeJPEG, image, source->propertiesAtIndex(0)));
    auto rewritten = ImageSource::createWithFile(existing);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(dictionary(rewritten->propertiesAtIndex(0), kPropertyIPTCDictionary).value("City").toString(),
        QStringLiteral("Zürich"));
    // Same list as before the successful write: the file was replaced and nothing was added beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"existing.jpg", "plain"}));
}

// A file is written from the encoder's pieces, memory gets them joined: every kind of destination holds
// the same bytes, with and without metadata, for a picture large enough to be compressed in many bands.
TEST(ImageDestination, FilesAndMemoryHoldTheSameBytes)
{
    auto source = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(source);
    const QVariantMap withMetadata = source->propertiesAtIndex(0);
    QImage pixels(900, 1300, QImage::Format_RGBA8888_Premultiplied);
    // Red depends on the column and green on the row, at different rates, so neighbouring bands
    // differ and a repeated or swapped band would show.
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, (x ^ y) % 256));
    const gfx::Image image(pixels, source->createImageAtIndex(0).colorSpace());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The second set carries a quality and no metadata, so both ways of assembling the file are
    // covered.
    for (const QVariantMap& properties : {withMetadata, QVariantMap{{kDestinationLossyCompressionQuality, 0.5}}}) {
        auto memory = ImageDestination::createWithData(kTypeJPEG);
        memory->addImage(image, properties);
        ASSERT_TRUE(memory->finalize());
        const QByteArray bytes = memory->data();
        ASSERT_TRUE(write(dir.filePath("file.jpg"), kTypeJPEG, image, properties));
        // On the second pass unique.jpg is already there from the first, so the final name is
        // asked from the destination instead of being assumed. The other file, file.jpg, is simply
        // overwritten.
        auto unique = ImageDestination::createWithUniqueFileName(dir.path(), "unique.jpg", kTypeJPEG);
        unique->addImage(image, properties);
        ASSERT_TRUE(unique->finalize());
        for (const QString& path : {dir.filePath("file.jpg"), unique->path()}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes) << qPrintable(path);
        }

        auto copy = ImageSource::createWithData(bytes);
        ASSERT_TRUE(copy);
        const QVariantMap read = copy->propertiesAtIndex(0);
        EXPECT_EQ(read.value(kPropertyPixelWidth), QVariant(qint64(900)));
        EXPECT_EQ(read.value(kPropertyPixelHeight), QVariant(qint64(1300)));
        // Without an IPTC dictionary in the input, the key must be absent from the output, which
        // an invalid variant expresses.
        EXPECT_EQ(dictionary(read, kPropertyIPTCDictionary).value("City"),
            properties.contains(kPropertyIPTCDictionary) ? QVariant(QStringLiteral("Zürich")) : QVariant());
        const QImage decoded = copy->createImageAtIndex(0).qimage();
        // Sizes must agree first, because the last point is the bottom right corner. The red
        // values expected at the three points are 0, 78 and 149.
        ASSERT_EQ(decoded.size(), pixels.size());
        // Lossy, but the colours stay close everywhere, the last band's rows too.
        for (const QPoint at : {QPoint(0, 0), QPoint(450, 650), QPoint(899, 1299)})
            EXPECT_LE(std::abs(decoded.pixelColor(at).red() - pixels.pixelColor(at).red()), 24) << at.x() << "," << at.y();
    }
}

// A picture whose rows are still being drawn is compressed as they come and written once whole; one
// whose producer stops short leaves no file.
TEST(ImageDestination, APictureStillBeingDrawnIsWrittenOnlyWhole)
{
    QImage finished(400, 700, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < finished.height(); ++y)
        for (int x = 0; x < finished.width(); ++x)
            finished.setPixelColor(x, y, QColor((x + y) % 256, (y * 5) % 256, 90));
    // Encoded from the finished pixels without any progress object; the picture drawn in steps
    // must give exactly these bytes.
    auto reference = ImageDestination::createWithData(kTypeJPEG);
    reference->addImage(gfx::Image(finished, gfx::ColorSpace::sRGB()));
    ASSERT_TRUE(reference->finalize());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The complete run comes first, and the check at the end of the loop relies on that order.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        QImage canvas(finished.size(), finished.format());
        canvas.fill(Qt::black);
        // Written through the buffer itself: the picture below shares it.
        uchar* const bits = canvas.bits();
        // Shared between the producer, which reports rows, and the image, through which the
        // encoders learn how far they may read.
        auto progress = std::make_shared<foundation::RowProgress>(canvas.height());
        std::thread producer([&] {
            // 700 rows when whole, otherwise 600, which is not a multiple of 70: the ninth band
            // starts at 560 and is cut to end at 600.
            const int last = whole ? canvas.height() : canvas.height() - 100;
            for (int y = 0; y < last; y += 70) {
                const int end = std::min(last, y + 70);
                for (int row = y; row < end; ++row)
                    std::memcpy(bits + qsizetype(row) * canvas.bytesPerLine(), finished.constScanLine(row),
                                size_t(finished.bytesPerLine()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Reported after the rows are copied and never before, since a reader may use the
                // rows as soon as they are announced.
                progress->advance(end);
            }
            // Called in both cases, so that the encoders learn whether the picture is whole even
            // when rows are missing.
            progress->finish(whole);
        });
        auto memory = ImageDestination::createWithData(kTypeJPEG);
        auto file = ImageDestination::createWithUniqueFileName(dir.path(), "drawn.jpg", kTypeJPEG);
        // This copy shares the canvas buffer. Asking the canvas for writable bits after this point
        // would detach it, and the producer's rows would no longer reach the encoders; the pointer
        // was therefore taken earlier.
        const gfx::Image drawing(canvas, gfx::ColorSpace::sRGB(), progress);
        memory->addImage(drawing);
        file->addImage(drawing);
        // These are EXPECT and not ASSERT on purpose: returning before the join would destroy a
        // running std::thread, which terminates the program.
        EXPECT_EQ(memory->finalize(), whole);
        EXPECT_EQ(file->finalize(), whole);
        // The producer uses local variables by reference, so it must end before this pass of the
        // loop does.
        producer.join();
        if (whole) {
            EXPECT_EQ(memory->data(), reference->data());
        }
        // The first pass writes drawn.jpg and the second, cut short, may add nothing, so the list
        // is the same both times. A second name or a hidden leftover would fail here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drawn.jpg"});
    }
}

TEST(ImageDestination, SourcesAndDestinationsWorkOnSeveralThreadsAtOnce)
{
    // Export workers read and write photos side by side.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&good] {
            // Even turns handle the TIFF and odd ones the JPEG, so different formats are likely to
            // be in work at the same moment.
            for (int i = 0; i < 5; ++i) {
                auto source = ImageSource::createWithFile(fixture(i % 2 ? "photo.jpg" : "photo16.tif"));
                // A failure ends the thread early; the missing counts then show up in the total.
                if (!source)
                    return;
                const QVariantMap properties = source->propertiesAtIndex(0);
                auto destination = ImageDestination::createWithData(i % 2 ? kTypeJPEG : kTypeTIFF);
                destination->addImage(source->createImageAtIndex(0), properties);
                if (!destination->finalize())
                    return;
                auto copy = ImageSource::createWithData(destination->data());
                if (copy &&
                    dictionary(copy->propertiesAtIndex(0), kPropertyIPTCDictionary).value("City") ==
                        QStringLiteral("Zürich"))
                    ++good;
            }
        });
    }
    // All workers are joined before the counter is read, and 4 threads with 5 rounds each must
    // reach 20.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 20);
}

TEST(ImageDestination, RefusesWhatItCannotWrite)
{
    // Refusal comes at creation, as a null destination, before a caller has spent work on an
    // image.
    EXPECT_FALSE(ImageDestination::createWithData(kTypeGIF));
    EXPECT_FALSE(ImageDestination::createWithData("public.text"));
    EXPECT_FALSE(ImageDestination::createWithData(kTypeJPEG, 2));
    EXPECT_FALSE(ImageDestination::createWithFile(QString(), kTypeJPEG));
    // The type is fine, so creation succeeds; the missing image is noticed when finalizing, and no
    // bytes are offered.
    auto empty = ImageDestination::createWithData(kTypePNG);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->finalize());  // no image
    EXPECT_TRUE(empty->data().isEmpty());
}

}  // namespace
