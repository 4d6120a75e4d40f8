/*
 * Checks what ImageSource reports about an image: its type, geometry and metadata, and the type
 * each metadata value arrives with. Most tests open a fixture or bytes derived from one, ask
 * propertiesAtIndex() for a map, and use dictionary() to reach the maps nested in it. Inputs that
 * no fixture covers are made on the spot by cutting, overwriting or padding the bytes of
 * photo.jpg, or by joining two small TIFFs by hand. The last two tests open no image and check
 * type identifiers and the conversion of reals to rationals.
 */
#include "QtPrinters.h"
#include "TestSupport.h"
#include "imageio/ExivMetadata.h"
#include "imageio/ImageSource.h"
#include "imageio/VipsRuntime.h"
#include "imageio/MetadataMap.h"
#include "imageio/PropertyKeys.h"
#include "imageio/TypeIdentifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vips/vips8>

using namespace imageio;

namespace {

QString fixture(const char* name)
{
    return testsupport::fixturePath(QStringLiteral("imageio/") + QLatin1String(name));
}

// A dictionary that is absent gives an empty map, because toMap() on an invalid QVariant is empty.
// A lookup in it then yields an invalid value, so a missing dictionary shows up as failed
// expectations and not as a crash.
QVariantMap dictionary(const QVariantMap& properties, const char* name)
{
    return properties.value(QLatin1String(name)).toMap();
}

// The type every mapped key must come back with.
QMetaType::Type expectedType(MetadataMap::Kind kind)
{
    switch (kind) {
    case MetadataMap::Kind::Integer:
        return QMetaType::LongLong;
    // A GPS coordinate is one number like any other real, not a list of degrees, minutes and
    // seconds.
    case MetadataMap::Kind::Real:
    case MetadataMap::Kind::GpsCoordinate:
        return QMetaType::Double;
    case MetadataMap::Kind::IntegerList:
    case MetadataMap::Kind::RealList:
    case MetadataMap::Kind::StringList:
        return QMetaType::QVariantList;
    // Kinds without a case of their own are expected as strings, so a new kind that yields another
    // type needs a case above.
    default:
        return QMetaType::QString;
    }
}

// What differs between the fixtures. Everything else the parameterized test expects, such as size,
// profile, camera and captions, is the same for each file and stands in the test body.
struct FixtureCase {
    const char* file;
    const char* type;
    qint64 depth;
    // Degrees without a sign; the hemisphere is in the Ref field, so a southern latitude is
    // 33.8688 with "S" and not -33.8688.
    double latitude;
    const char* latitudeRef;
    double longitude;
    const char* longitudeRef;
    // Expected both across and down. The PNG's 25.4 follows from its 1000 pixels per metre: 1000 *
    // 0.0254 = 25.4.
    double dpi;
};

class ImageSourceFixtures : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(ImageSourceFixtures, ReadsTypeGeometryAndEveryMappedKeyWithItsType)
{
    const FixtureCase& c = GetParam();
    auto source = ImageSource::createWithFile(fixture(c.file));
    // ASSERT and not EXPECT, since the lines after it dereference the source and a null one has to
    // end the test here.
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), QLatin1String(c.type));
    EXPECT_EQ(source->count(), 1);
    const QVariantMap properties = source->propertiesAtIndex(0);
    EXPECT_EQ(properties.value(QLatin1String(kPropertyPixelWidth)), QVariant(qint64(64)));
    EXPECT_EQ(properties.value(QLatin1String(kPropertyPixelHeight)), QVariant(qint64(48)));
    EXPECT_EQ(properties.value(QLatin1String(kPropertyDepth)), QVariant(c.depth));
    EXPECT_EQ(properties.value(QLatin1String(kPropertyColorModel)).toString(), QStringLiteral("RGB"));
    EXPECT_EQ(properties.value(QLatin1String(kPropertyProfileName)).toString(),
        QStringLiteral("Artifex Software A98 ICC Profile"));
    EXPECT_NEAR(properties.value(QLatin1String(kPropertyDPIWidth)).toDouble(), c.dpi, 0.01);
    EXPECT_NEAR(properties.value(QLatin1String(kPropertyDPIHeight)).toDouble(), c.dpi, 0.01);

    // Every key the table maps that the file carries has the table's type.
    int mapped = 0;
    for (const MetadataMap::Field& field : MetadataMap::fields()) {
        const QVariant value = dictionary(properties, field.dictionary).value(QLatin1String(field.key));
        // A file need not carry each key of the table, so absent ones are passed over and only
        // present ones are counted.
        if (!value.isValid())
            continue;
        ++mapped;
        EXPECT_EQ(value.typeId(), int(expectedType(field.kind))) << field.dictionary << " " << field.key;
    }
    // Without this lower bound the loop would also pass for a source that reports no metadata,
    // because it skips each missing key.
    EXPECT_GT(mapped, 25);

    const QVariantMap exif = dictionary(properties, kPropertyExifDictionary);
    EXPECT_DOUBLE_EQ(exif.value("ExposureTime").toDouble(), 0.004);
    EXPECT_DOUBLE_EQ(exif.value("FNumber").toDouble(), 2.8);
    // A list even when it holds one value, unlike the plain integers below; By-line in the IPTC
    // dictionary behaves the same way.
    EXPECT_EQ(exif.value("ISOSpeedRatings").toList(), QVariantList{qint64(200)});
    EXPECT_EQ(exif.value("DateTimeOriginal").toString(), QStringLiteral("2009:06:14 10:21:05"));
    EXPECT_DOUBLE_EQ(exif.value("FocalLength").toDouble(), 50.0);
    EXPECT_EQ(exif.value("FocalLenIn35mmFilm"), QVariant(qint64(75)));
    EXPECT_NEAR(exif.value("ExposureBiasValue").toDouble(), 0.33, 1e-6);
    EXPECT_EQ(exif.value("Flash"), QVariant(qint64(25)));
    EXPECT_EQ(exif.value("ExposureProgram"), QVariant(qint64(3)));
    EXPECT_EQ(exif.value("MeteringMode"), QVariant(qint64(5)));
    EXPECT_EQ(exif.value("LensModel").toString(), QStringLiteral("EF50mm f/1.4 USM"));
    // The lens model is reported twice, in the Exif dictionary and in the auxiliary one, and both
    // copies must agree.
    EXPECT_EQ(dictionary(properties, kPropertyExifAuxDictionary).value("LensModel").toString(),
        QStringLiteral("EF50mm f/1.4 USM"));

    const QVariantMap tiff = dictionary(properties, kPropertyTIFFDictionary);
    EXPECT_EQ(tiff.value("Make").toString(), QStringLiteral("Canon"));
    EXPECT_EQ(tiff.value("Model").toString(), QStringLiteral("Canon EOS 5D Mark II"));
    EXPECT_EQ(tiff.value("Software").toString(), QStringLiteral("Fixture Maker 1.0"));
    EXPECT_EQ(tiff.value("DateTime").toString(), QStringLiteral("2009:06:14 12:00:00"));

    const QVariantMap iptc = dictionary(properties, kPropertyIPTCDictionary);
    EXPECT_EQ(iptc.value("ObjectName").toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(iptc.value("Headline").toString(), QStringLiteral("Morning at the harbour"));
    EXPECT_EQ(iptc.value("Caption/Abstract").toString(), QStringLiteral("Boats at first light"));
    // The comparison includes the order of the keywords, and the "ü" shows that text beyond ASCII
    // is decoded properly.
    EXPECT_EQ(iptc.value("Keywords").toList(),
        (QVariantList{QStringLiteral("boats"), QStringLiteral("harbour"), QStringLiteral("Zürich")}));
    EXPECT_EQ(iptc.value("By-line").toList(), QVariantList{QStringLiteral("Ana Lopes")});
    EXPECT_EQ(iptc.value("CopyrightNotice").toString(), QStringLiteral("(c) 2009 Ana Lopes"));
    EXPECT_EQ(iptc.value("City").toString(), QStringLiteral("Zürich"));

    const QVariantMap gps = dictionary(properties, kPropertyGPSDictionary);
    EXPECT_NEAR(gps.value("Latitude").toDouble(), c.latitude, 1e-6);
    EXPECT_EQ(gps.value("LatitudeRef").toString(), QLatin1String(c.latitudeRef));
    EXPECT_NEAR(gps.value("Longitude").toDouble(), c.longitude, 1e-6);
    EXPECT_EQ(gps.value("LongitudeRef").toString(), QLatin1String(c.longitudeRef));
    EXPECT_EQ(gps.value("GPSVersion").toList(), (QVariantList{qint64(2), qint64(2), qint64(0), qint64(0)}));
    // FixtureCase holds no altitude to compare with, so only the presence of the two values is
    // checked.
    EXPECT_TRUE(gps.value("Altitude").isValid());
    EXPECT_TRUE(gps.value("AltitudeRef").isValid());
}

INSTANTIATE_TEST_SUITE_P(Files, ImageSourceFixtures,
    ::testing::Values(FixtureCase{"photo.jpg", "public.jpeg", 8, 33.8688, "S", 151.2093, "E", 72.0},
        FixtureCase{"photo-sw.png", "public.png", 8, 34.6037, "S", 58.3816, "W", 25.4},
        FixtureCase{"photo16.tif", "public.tiff", 16, 64.1466, "N", 21.9426, "W", 300.0}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "photo-sw.png"
        // becomes "photo_sw_png". The names must also be unique within the suite, which has to
        // stay true after the replacement when a file is added. The cast to uchar keeps isalnum()
        // away from negative values, for which it is undefined.
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(uchar(ch)))
                ch = '_';
        return name;
    });

TEST(ImageSourceProperties, ContainerDictionariesAndOrientation)
{
    auto jpeg = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(jpeg);
    const QVariantMap jfif = dictionary(jpeg->propertiesAtIndex(0), kPropertyJFIFDictionary);
    EXPECT_EQ(jfif.value(kPropertyJFIFIsProgressive), QVariant(false));

    auto png = ImageSource::createWithFile(fixture("photo-sw.png"));
    ASSERT_TRUE(png);
    const QVariantMap pngDictionary = dictionary(png->propertiesAtIndex(0), kPropertyPNGDictionary);
    // The same resolution the parameterized test sees as 25.4 dpi, here in the unit the PNG itself
    // stores.
    EXPECT_EQ(pngDictionary.value(kPropertyPNGXPixelsPerMeter), QVariant(qint64(1000)));
    EXPECT_EQ(pngDictionary.value(kPropertyPNGInterlaceType), QVariant(qint64(0)));

    auto tiff = ImageSource::createWithFile(fixture("photo16.tif"));
    ASSERT_TRUE(tiff);
    EXPECT_EQ(
        dictionary(tiff->propertiesAtIndex(0), kPropertyTIFFDictionary).value("Compression"), QVariant(qint64(5)));

    auto rotated = ImageSource::createWithFile(fixture("rotated.jpg"));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->propertiesAtIndex(0).value(kPropertyOrientation), QVariant(qint64(6)));
    // An image without GPS data has no such key at all, so callers can test with contains() and
    // need not look for an empty map.
    EXPECT_FALSE(rotated->propertiesAtIndex(0).contains(kPropertyGPSDictionary));
    // The file holds one image, so 1 is the first index past the end. An index out of range on
    // either side gives an empty map.
    EXPECT_TRUE(rotated->propertiesAtIndex(1).isEmpty());
    EXPECT_TRUE(rotated->propertiesAtIndex(-1).isEmpty());
}

// Compares the complete property maps, so any key or value that depends on having a path instead
// of bytes makes the test fail.
TEST(ImageSourceProperties, BytesInMemoryReadLikeTheFile)
{
    QFile file(fixture("photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto fromData = ImageSource::createWithData(file.readAll());
    auto fromFile = ImageSource::createWithFile(fixture("photo.jpg"));
    ASSERT_TRUE(fromData && fromFile);
    EXPECT_EQ(fromData->type(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(fromData->propertiesAtIndex(0), fromFile->propertiesAtIndex(0));
}

TEST(ImageSourceProperties, UnreadableFilesGiveNoSource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile original(fixture("photo.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray jpeg = original.readAll();

    // Three ways to be unreadable: no bytes, bytes of another kind, and a beginning that looks
    // like a JPEG but stops before any frame header. The last one shows that a matching signature
    // alone is not enough to get a source.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.jpg", QByteArray()},
        {"text.jpg", QByteArray("This is a text file, not a photo.\n")},
        {"header-only.jpg", jpeg.left(3)},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        // Closing flushes the buffered bytes to disk; createWithFile() opens the path separately
        // and could otherwise find the file still empty.
        out.close();
        EXPECT_FALSE(ImageSource::createWithFile(path)) << c.name;
        EXPECT_FALSE(ImageSource::createWithData(c.bytes)) << c.name;
    }
    // Nothing was ever written under this name, so this covers a path that does not exist, as
    // opposed to a file with bad content.
    EXPECT_FALSE(ImageSource::createWithFile(dir.filePath("missing.jpg")));
}

TEST(ImageSourceProperties, DamagedMetadataIsSkippedButTheImageStillOpens)
{
    // A JPEG whose EXIF segment claims far more entries than it holds.
    QFile original(fixture("photo.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray jpeg = original.readAll();
    // Position of the segment's identifier, which is "Exif" and two zero bytes. The loop below
    // starts 6 bytes further on, so the identifier survives and the segment still presents itself
    // as EXIF, while the 34 bytes at offsets 6 to 39 are overwritten.
    const int exif = jpeg.indexOf("Exif\0\0", 0);
    // A result of -1 would mean the fixture has no EXIF segment, and the loop would then write
    // over unrelated bytes.
    ASSERT_GT(exif, 0);
    // Overwrite the TIFF header and IFD offset inside the segment with garbage.
    for (int i = 6; i < 40; ++i)
        jpeg[exif + i] = char(0xEE);
    auto source = ImageSource::createWithData(jpeg);
    ASSERT_TRUE(source);
    const QVariantMap properties = source->propertiesAtIndex(0);
    EXPECT_EQ(properties.value(kPropertyPixelWidth), QVariant(qint64(64)));
    // The whole dictionary is left out when its segment cannot be parsed, while the geometry above
    // still comes from the frame header.
    EXPECT_FALSE(properties.contains(kPropertyExifDictionary));
}

}  // namespace

namespace {

TEST(ImageSourceProperties, PropertiesNeedNoPixels)
{
    // The pixel data is cut off, so any decode would fail: the properties come from the headers alone.
    QFile original(fixture("photo.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray jpeg = original.readAll();
    auto source = ImageSource::createWithData(jpeg.left(jpeg.size() - 200));
    ASSERT_TRUE(source);
    const QVariantMap properties = source->propertiesAtIndex(0);
    EXPECT_EQ(properties.value(kPropertyPixelHeight), QVariant(qint64(48)));
    EXPECT_EQ(dictionary(properties, kPropertyIPTCDictionary).value("City").toString(), QStringLiteral("Zürich"));
    // Confirms that the cut really reached the pixel data. If the image still decoded, the
    // expectations above would prove nothing about reading headers alone.
    EXPECT_TRUE(source->createImageAtIndex(0).isNull());
}

TEST(ImageSourceProperties, HeadersLongerThanTheFirstReadStillOpen)
{
    // Three hundred kilobytes of comments before the frame header: more than is read at first for the
    // header, so the whole file has to be read for it.
    QFile original(fixture("photo.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray jpeg = original.readAll();
    // The two bytes of the start marker must stay first, so the comments go between them and the
    // rest of the file.
    QByteArray padded = jpeg.left(2);
    const QByteArray comment(60000, 'c');
    for (int i = 0; i < 5; ++i) {
        // A segment's length counts its own two bytes: 60000 + 2 = 60002, or 0xEA62, written high
        // byte first as EA 62. The field ends at 65535, which is why the padding takes five
        // segments and not one; together they add 5 * 60004 = 300020 bytes.
        const int length = comment.size() + 2;
        padded += QByteArray("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF) + comment;
    }
    padded += jpeg.mid(2);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Goes through a file on purpose, since bytes handed over in memory are complete from the
    // start.
    QFile file(dir.filePath(QStringLiteral("long-header.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(padded);
    file.close();

    auto source = ImageSource::createWithFile(file.fileName());
    ASSERT_TRUE(source);
    const QVariantMap properties = source->propertiesAtIndex(0);
    EXPECT_EQ(properties.value(kPropertyPixelWidth), QVariant(qint64(64)));
    EXPECT_EQ(properties.value(kPropertyPixelHeight), QVariant(qint64(48)));
    EXPECT_EQ(dictionary(properties, kPropertyIPTCDictionary).value("City").toString(), QStringLiteral("Zürich"));
    // Decoding has to cope with the long header as well, not just the reading of properties.
    const gfx::Image image = source->createImageAtIndex(0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 64);
}

TEST(ImageSourceProperties, EveryPageOfAMultiPageTiff)
{
    // The test calls libvips directly to make its pages, so the library has to be running before
    // the first of those calls.
    ASSERT_TRUE(VipsRuntime::ensureStarted());
    // Two pages of different sizes: 8x6 and 4x3.
    auto page = [](int width, int height, double value) {
        return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + value;
    };
    // The save call allocates the buffer and leaves it to the caller, who copies it into a
    // QByteArray and releases it with g_free(). The same two variables then serve the second page.
    void* buffer = nullptr;
    size_t length = 0;
    // Adding a constant in libvips gives floating-point pixels, so the page is cast back to 8 bits
    // before it is saved.
    vips::VImage first = page(8, 6, 10).cast(VIPS_FORMAT_UCHAR);
    ASSERT_EQ(vips_tiffsave_buffer(first.get_image(), &buffer, &length, nullptr), 0);
    const QByteArray one(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);
    vips::VImage second = page(4, 3, 200).cast(VIPS_FORMAT_UCHAR);
    ASSERT_EQ(vips_tiffsave_buffer(second.get_image(), &buffer, &length, nullptr), 0);
    const QByteArray two(static_cast<const char*>(buffer), qsizetype(length));
    g_free(buffer);

    // Chain the second file's first directory after the first file's (little-endian, one directory each).
    auto read32 = [](const QByteArray& bytes, int at) {
        // Each byte passes through uchar first, since a negative char would be sign-extended and
        // spoil the higher bytes of the result.
        return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8 | quint32(uchar(bytes[at + 2])) << 16 |
            quint32(uchar(bytes[at + 3])) << 24;
    };
    // "II" marks little-endian order, which read32, write32 and the two-byte reads below all
    // assume.
    ASSERT_TRUE(one.startsWith("II*"));
    ASSERT_TRUE(two.startsWith("II*"));
    QByteArray joined = one;
    const quint32 shift = quint32(joined.size());
    // Drops the second file's 8-byte header. Byte p of that file therefore lands at shift + p - 8
    // in the joined one: with a shift of 500, offset 20 becomes 512.
    QByteArray appended = two.mid(8);
    // Offsets inside the second file move by `shift` - 8; rewrite its directory's offset fields.
    const quint32 ifd = read32(two, 4);
    const int entries = uchar(two[ifd]) | uchar(two[ifd + 1]) << 8;
    auto write32 = [](QByteArray& bytes, int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    for (int i = 0; i < entries; ++i) {
        // A directory is a two-byte entry count followed by 12-byte entries. Within an entry the
        // tag is at 0, the type at 2, the count at 4 and the value or offset at 8.
        const int entry = int(ifd) + 2 + i * 12;
        const int type = uchar(two[entry + 2]) | uchar(two[entry + 3]) << 8;
        const quint32 count = read32(two, entry + 4);
        // Bytes the value takes. Up to four fit in the entry itself; more are stored elsewhere and
        // the entry holds their offset. Three 16-bit values make 6 bytes, for example, so that
        // field is an offset and has to move.
        const int size = (type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1) * int(count);
        const int tag = uchar(two[entry]) | uchar(two[entry + 1]) << 8;
        // In entry + 8 - 8 the first 8 is the field's place in the entry and the second is the
        // dropped header, as positions in appended are 8 lower than in two.
        if (size > 4 || tag == 273)  // an offset, or the strip offsets themselves
            write32(appended, entry + 8 - 8, read32(two, entry + 8) + shift - 8);
    }
    joined.append(appended);
    const quint32 firstIfd = read32(one, 4);
    const int firstEntries = uchar(one[firstIfd]) | uchar(one[firstIfd + 1]) << 8;
    // The four bytes after the last entry point to the next directory. Aiming them at the second
    // file's directory makes it page 1; that directory's own pointer is left as it was, which ends
    // the chain.
    write32(joined, int(firstIfd) + 2 + firstEntries * 12, ifd + shift - 8);

    auto source = ImageSource::createWithData(joined);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->count(), 2);
    EXPECT_EQ(source->propertiesAtIndex(1).value(kPropertyPixelWidth), QVariant(qint64(4)));
    const gfx::Image image = source->createImageAtIndex(1);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.height(), 3);
    // The second page was filled with 200, so this value shows that its strip offset was moved
    // correctly and does not lead into the first page's data.
    EXPECT_EQ(image.qimage().pixelColor(1, 1).red(), 200);
    EXPECT_TRUE(source->propertiesAtIndex(2).isEmpty());
}

TEST(TypeIdentifier, SignaturesAndExtensions)
{
    const struct {
        // Heads with zero bytes inside are given an explicit size, or the array would end at the
        // first zero. The HEIF literal is split because "\x18" would otherwise take the "f" of
        // "ftyp" as another hex digit.
        QByteArray head;
        // An empty string is the answer expected for a head that matches no signature, and for an
        // empty head.
        const char* type;
    } signatures[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), kTypeJPEG},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), kTypePNG},
        {QByteArray("II*\0", 4), kTypeTIFF},
        {QByteArray("MM\0*", 4), kTypeTIFF},
        {QByteArray("GIF89a"), kTypeGIF},
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), kTypeWebP},
        {QByteArray("8BPS"), kTypePSD},
        {QByteArray("\0\0\0\x18"
                    "ftypheic",
             12),
            kTypeHEIF},
        {QByteArray("Hello"), ""},
        {QByteArray(), ""},
    };
    for (const auto& s : signatures)
        EXPECT_EQ(TypeIdentifier::fromHeader(s.head), QLatin1String(s.type)) << s.type;
    // Extensions are matched without regard to case, and "tif" below leads to the same type as the
    // preferred "tiff".
    EXPECT_EQ(TypeIdentifier::fromExtension("JPEG"), QLatin1String(kTypeJPEG));
    EXPECT_EQ(TypeIdentifier::fromExtension("tif"), QLatin1String(kTypeTIFF));
    EXPECT_EQ(TypeIdentifier::fromExtension("txt"), QString());
    EXPECT_EQ(TypeIdentifier::preferredExtension(kTypeTIFF), QStringLiteral("tiff"));
    EXPECT_EQ(TypeIdentifier::preferredExtension(kTypeJPEG), QStringLiteral("jpg"));
    EXPECT_TRUE(TypeIdentifier::isWritable(kTypePNG));
    // GIF is recognized by its signature above but cannot be written, so knowing a type does not
    // imply being able to save it.
    EXPECT_FALSE(TypeIdentifier::isWritable(kTypeGIF));
}

TEST(ExivMetadata, RealsBecomeExactOrClosestRationals)
{
    // Fractions are expected in lowest terms with the sign on the numerator: 0.004 is 4/1000, thus
    // 1/250. A third becomes 1/3, but 0.33 must stay 33/100 and not be rounded to the simpler 1/3.
    // Zero is 0/1, which keeps the denominator usable.
    const struct {
        double value;
        qint64 numerator;
        qint64 denominator;
    } cases[] = {
        {0.004, 1, 250},
        {2.8, 14, 5},
        {50, 50, 1},
        {-0.67, -67, 100},
        {0.33, 33, 100},
        {1.0 / 3, 1, 3},
        {0, 0, 1},
    };
    for (const auto& c : cases) {
        qint64 n = 0, d = 0;
        ExivMetadata::toRational(c.value, n, d);
        EXPECT_EQ(n, c.numerator) << c.value;
        EXPECT_EQ(d, c.denominator) << c.value;
    }
    qint64 n = 0, d = 0;
    ExivMetadata::toRational(33.868812345, n, d);
    EXPECT_NEAR(double(n) / double(d), 33.868812345, 1e-7);
    // n still holds the nonzero numerator of the call before, so the check also shows that NaN
    // overwrites it with 0.
    ExivMetadata::toRational(std::nan(""), n, d);
    EXPECT_EQ(n, 0);
}

}  // namespace
