#include "QtPrinters.h"
#include "TestSupport.h"
#include "imageio/ImageSource.h"
#include "imageio/MetadataMap.h"
#include "imageio/PropertyKeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

QString fixture(const char* name)
{
    return testsupport::fixturePath(QStringLiteral("imageio/") + QLatin1String(name));
}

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
    case MetadataMap::Kind::Real:
    case MetadataMap::Kind::GpsCoordinate:
        return QMetaType::Double;
    case MetadataMap::Kind::IntegerList:
    case MetadataMap::Kind::RealList:
    case MetadataMap::Kind::StringList:
        return QMetaType::QVariantList;
    default:
        return QMetaType::QString;
    }
}

struct FixtureCase {
    const char* file;
    const char* type;
    qint64 depth;
    double latitude;
    const char* latitudeRef;
    double longitude;
    const char* longitudeRef;
    double dpi;
};

class ImageSourceFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ImageSourceFixtures, ReadsTypeGeometryAndEveryMappedKeyWithItsType)
{
    const FixtureCase& c = GetParam();
    auto source = ImageSource::createWithFile(fixture(c.file));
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
        if (!value.isValid())
            continue;
        ++mapped;
        EXPECT_EQ(value.typeId(), int(expectedType(field.kind))) << field.dictionary << " " << field.key;
    }
    EXPECT_GT(mapped, 25);

    const QVariantMap exif = dictionary(properties, kPropertyExifDictionary);
    EXPECT_DOUBLE_EQ(exif.value("ExposureTime").toDouble(), 0.004);
    EXPECT_DOUBLE_EQ(exif.value("FNumber").toDouble(), 2.8);
    EXPECT_EQ(exif.value("ISOSpeedRatings").toList(), QVariantList{qint64(200)});
    EXPECT_EQ(exif.value("DateTimeOriginal").toString(), QStringLiteral("2009:06:14 10:21:05"));
    EXPECT_DOUBLE_EQ(exif.value("FocalLength").toDouble(), 50.0);
    EXPECT_EQ(exif.value("FocalLenIn35mmFilm"), QVariant(qint64(75)));
    EXPECT_NEAR(exif.value("ExposureBiasValue").toDouble(), 0.33, 1e-6);
    EXPECT_EQ(exif.value("Flash"), QVariant(qint64(25)));
    EXPECT_EQ(exif.value("ExposureProgram"), QVariant(qint64(3)));
    EXPECT_EQ(exif.value("MeteringMode"), QVariant(qint64(5)));
    EXPECT_EQ(exif.value("LensModel").toString(), QStringLiteral("EF50mm f/1.4 USM"));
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
    EXPECT_TRUE(gps.value("Altitude").isValid());
    EXPECT_TRUE(gps.value("AltitudeRef").isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageSourceFixtures,
    ::testing::Values(FixtureCase{"photo.jpg", "public.jpeg", 8, 33.8688, "S", 151.2093, "E", 72.0},
                      FixtureCase{"photo-sw.png", "public.png", 8, 34.6037, "S", 58.3816, "W", 25.4},
                      FixtureCase{"photo16.tif", "public.tiff", 16, 64.1466, "N", 21.9426, "W", 300.0}),
    [](const auto& info) {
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
    EXPECT_EQ(pngDictionary.value(kPropertyPNGXPixelsPerMeter), QVariant(qint64(1000)));
    EXPECT_EQ(pngDictionary.value(kPropertyPNGInterlaceType), QVariant(qint64(0)));

    auto tiff = ImageSource::createWithFile(fixture("photo16.tif"));
    ASSERT_TRUE(tiff);
    EXPECT_EQ(dictionary(tiff->propertiesAtIndex(0), kPropertyTIFFDictionary).value("Compression"),
              QVariant(qint64(5)));

    auto rotated = ImageSource::createWithFile(fixture("rotated.jpg"));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->propertiesAtIndex(0).value(kPropertyOrientation), QVariant(qint64(6)));
    EXPECT_FALSE(rotated->propertiesAtIndex(0).contains(kPropertyGPSDictionary));
    EXPECT_TRUE(rotated->propertiesAtIndex(1).isEmpty());
    EXPECT_TRUE(rotated->propertiesAtIndex(-1).isEmpty());
}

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
        out.close();
        EXPECT_FALSE(ImageSource::createWithFile(path)) << c.name;
        EXPECT_FALSE(ImageSource::createWithData(c.bytes)) << c.name;
    }
    EXPECT_FALSE(ImageSource::createWithFile(dir.filePath("missing.jpg")));
}

TEST(ImageSourceProperties, DamagedMetadataIsSkippedButTheImageStillOpens)
{
    // A JPEG whose EXIF segment claims far more entries than it holds.
    QFile original(fixture("photo.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray jpeg = original.readAll();
    const int exif = jpeg.indexOf("Exif\0\0", 0);
    ASSERT_GT(exif, 0);
    // Overwrite the TIFF header and IFD offset inside the segment with garbage.
    for (int i = 6; i < 40; ++i)
        jpeg[exif + i] = char(0xEE);
    auto source = ImageSource::createWithData(jpeg);
    ASSERT_TRUE(source);
    const QVariantMap properties = source->propertiesAtIndex(0);
    EXPECT_EQ(properties.value(kPropertyPixelWidth), QVariant(qint64(64)));
    EXPECT_FALSE(properties.contains(kPropertyExifDictionary));
}

}  // namespace
