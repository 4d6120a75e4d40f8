// What an exported file carries besides the frame, read back by an independent reader (exiftool), and
// the property and parameter rules behind it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVariantList>

#include "Dimension.h"
#include "ExportFixture.h"
#include "ExportImage.h"
#include "ExportImageProperties.h"
#include "VorudOdaziv.h"

namespace {

using exporttest::ExportFixture;

// Runs exiftool on one file and returns its tags as a JSON object: -j prints an array with one
// entry per file, -n keeps values numeric, and -G prefixes each key with its group, as in
// "EXIF:ISO". Output that does not parse ends as an empty object, so callers assert that it is not
// empty before they check that tags are absent.
QJsonObject exiftool(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G"), path});
    // False when the tool could not be started as well as after 30 seconds; both give the empty
    // object.
    if (!process.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().first().toObject();
}

// ISOSpeedRatings is a list because EXIF allows several values; exiftool reports the single one as
// a plain number.
const QVariantMap kExif{{QStringLiteral("ISOSpeedRatings"), QVariantList{200}},
                        {QStringLiteral("FNumber"), 2.8},
                        {QStringLiteral("DateTimeOriginal"), QStringLiteral("2024:05:01 10:00:00")}};
const QVariantMap kIPTC{{QStringLiteral("City"), QStringLiteral("Accra")}};

// A photo on the equator: latitude 0 is a position like any other.
QVariantMap equatorGPS()
{
    // Coordinates are magnitudes and the Ref letters carry the sign, so 0.2 with W means -0.2
    // degrees.
    return {{QLatin1String(imageio::kPropertyGPSLatitude), 0.0},
            {QLatin1String(imageio::kPropertyGPSLatitudeRef), QStringLiteral("N")},
            {QLatin1String(imageio::kPropertyGPSLongitude), 0.2},
            {QLatin1String(imageio::kPropertyGPSLongitudeRef), QStringLiteral("W")}};
}

QVariantMap photoMetadata()
{
    return {{QLatin1String(imageio::kPropertyExifDictionary), kExif},
            {QLatin1String(imageio::kPropertyIPTCDictionary), kIPTC},
            {QLatin1String(imageio::kPropertyGPSDictionary), equatorGPS()}};
}

TEST_F(ExportFixture, TheFileKeepsThePhotosMetadataAndAPositionOnTheEquator)
{
    // The metadata goes into the encoded file only. The host's EXIF stays empty, so the position
    // read back can only come from the file's own GPS dictionary.
    addImage(QStringLiteral("Accra"), photoMetadata());
    makePlugIn();
    exportAll();
    const QJsonObject tags = exiftool(QDir(destination).filePath(QStringLiteral("Accra.jpg")));
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_EQ(tags.value(QStringLiteral("EXIF:ISO")).toInt(), 200);
    EXPECT_DOUBLE_EQ(tags.value(QStringLiteral("EXIF:FNumber")).toDouble(), 2.8);
    EXPECT_EQ(tags.value(QStringLiteral("IPTC:City")).toString(), QStringLiteral("Accra"));
    ASSERT_TRUE(tags.contains(QStringLiteral("EXIF:GPSLatitude")));
    EXPECT_DOUBLE_EQ(tags.value(QStringLiteral("EXIF:GPSLatitude")).toDouble(), 0.0);
    // The Composite group joins magnitude and Ref letter into a signed value; the tolerance allows
    // for EXIF storing coordinates as fractions.
    EXPECT_NEAR(tags.value(QStringLiteral("Composite:GPSLongitude")).toDouble(), -0.2, 1e-6);
    // The default of 1 lets a file without the tag pass: either no orientation is written or it is
    // the upright one.
    EXPECT_EQ(tags.value(QStringLiteral("EXIF:Orientation")).toInt(1), 1);
    // An image left to the host would be written with its metadata too.
    EXPECT_TRUE(plugIn->exportManagerShouldWriteMetadataForImageAtIndex(0));
}

TEST_F(ExportFixture, WithoutAGPSDictionaryTheHostsPositionIsRebuilt)
{
    // The host gives signed numbers and no Ref letters, so the letters found in the file must be
    // derived from the signs.
    const QVariantMap hostEXIF{{QStringLiteral("GPSVersion"), QVariantList{2, 3, 0, 0}},
                               {QStringLiteral("Latitude"), -33.9},
                               {QStringLiteral("Longitude"), 18.4},
                               {QStringLiteral("Altitude"), -5.0},
                               {QStringLiteral("MapDatum"), QStringLiteral("WGS-84")}};
    // The file has EXIF but no GPS dictionary, which is the condition for falling back to the
    // host's values.
    addImage(QStringLiteral("Cape"), {{QLatin1String(imageio::kPropertyExifDictionary), kExif}}, hostEXIF);
    makePlugIn();
    exportAll();
    const QJsonObject tags = exiftool(QDir(destination).filePath(QStringLiteral("Cape.jpg")));
    EXPECT_EQ(tags.value(QStringLiteral("EXIF:GPSVersionID")).toString(), QStringLiteral("2 2 0 0"));
    EXPECT_NEAR(tags.value(QStringLiteral("EXIF:GPSLatitude")).toDouble(), 33.9, 1e-6);
    EXPECT_EQ(tags.value(QStringLiteral("EXIF:GPSLatitudeRef")).toString(), QStringLiteral("S"));
    // An altitude of -5 is split like the coordinates: magnitude 5, with reference 1 for below sea
    // level.
    EXPECT_NEAR(tags.value(QStringLiteral("EXIF:GPSAltitude")).toDouble(), 5.0, 1e-6);
    EXPECT_EQ(tags.value(QStringLiteral("EXIF:GPSAltitudeRef")).toInt(), 1);
    EXPECT_EQ(tags.value(QStringLiteral("EXIF:GPSMapDatum")).toString(), QStringLiteral("WGS-84"));
}

TEST_F(ExportFixture, MetadataOffLeavesNoExifGPSOrIPTCInTheFileOrTheUpload)
{
    // A second position beside the one in the file, so the switch has to stop both the copying of
    // the file's dictionary and the rebuild from the host's EXIF.
    const QVariantMap hostEXIF{{QStringLiteral("GPSVersion"), QVariantList{2, 2, 0, 0}}, {QStringLiteral("Latitude"), 10.0}};
    addImage(QStringLiteral("Private"), photoMetadata(), hostEXIF);
    makePlugIn();
    auto dimension = std::make_shared<Dimension>(130, 97);
    dimension->setDimensionID(QString());
    // The switch travels with the output dimension, so it is set on the engine of the plug-in just
    // made, before the export starts.
    dimension->setIncludeMetadata(false);
    plugIn->editorEngine().setOutputDimension(dimension);
    // Uploading and saving to disk together, so a single export yields both results to inspect.
    chooseService(true);
    exportAll();
    const QJsonObject tags = exiftool(QDir(destination).filePath(QStringLiteral("Private.jpg")));
    ASSERT_FALSE(tags.isEmpty());
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        EXPECT_FALSE(it.key().startsWith(QLatin1String("IPTC:"))) << qPrintable(it.key());
        // Matches anywhere in the key, so derived tags such as Composite:GPSLongitude are caught
        // as well as those in the EXIF group.
        EXPECT_FALSE(it.key().contains(QLatin1String("GPS"))) << qPrintable(it.key());
        EXPECT_NE(it.key(), QStringLiteral("EXIF:ISO"));
        EXPECT_NE(it.key(), QStringLiteral("EXIF:DateTimeOriginal"));
    }
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    auto uploaded = imageio::ImageSource::createWithData(sent.first().photo);
    ASSERT_TRUE(uploaded);
    const QVariantMap properties = uploaded->propertiesAtIndex(0);
    for (const char* key : {imageio::kPropertyGPSDictionary, imageio::kPropertyIPTCDictionary})
        EXPECT_FALSE(properties.contains(QLatin1String(key))) << key;
    // The EXIF dictionary itself may exist; what must be gone is the photo's own value in it.
    EXPECT_FALSE(properties.value(QLatin1String(imageio::kPropertyExifDictionary)).toMap().contains(QStringLiteral("ISOSpeedRatings")));
    // So does an image the plug-in leaves to the host.
    EXPECT_FALSE(plugIn->exportManagerShouldWriteMetadataForImageAtIndex(0));
}

TEST_F(ExportFixture, TIFFCompressionFollowsThePreferenceWhenItIsOneTheFormatKnows)
{
    // A preference of 7 is not accepted and falls back to 1; the other three are written as they
    // stand.
    const struct {
        qint64 preference;
        int written;
    } cases[] = {{7, 1}, {5, 5}, {32773, 32773}, {1, 1}};
    const QVariantMap tiff{{QStringLiteral("Make"), QStringLiteral("Bench")}};
    host.preset = exporttest::originalSizePreset(1);
    for (const auto& c : cases) {
        // exportAll() writes every image of the host, so the previous case's image has to go
        // first.
        host.images.clear();
        const QString name = QStringLiteral("Scan %1").arg(c.preference);
        addImage(name, {{QLatin1String(imageio::kPropertyTIFFDictionary), tiff}}, {}, {}, imageio::kTypeTIFF);
        // Each case gets a new plug-in, and the preference is set after its activation, so the
        // value in place when the export runs is the one that counts.
        makePlugIn();
        defaults().setInteger(c.preference, QStringLiteral("DefaultTiffCompression"));
        exportAll();
        // exportAll() asks for a name ending in .jpg, yet the file is found as .tiff: the
        // extension follows the exported format.
        const QJsonObject tags = exiftool(QDir(destination).filePath(name + QStringLiteral(".tiff")));
        EXPECT_EQ(tags.value(QStringLiteral("EXIF:Compression")).toInt(), c.written) << c.preference;
        EXPECT_EQ(tags.value(QStringLiteral("EXIF:Make")).toString(), QStringLiteral("Bench"));
        // The source has no Software entry, so this one is added by the export.
        EXPECT_EQ(tags.value(QStringLiteral("EXIF:Software")).toString(), QStringLiteral("Aperture Orvelle"));
    }
}

TEST(ExportImageProperties, QualityDPIAndTIFFDictionary)
{
    ExportImageProperties::Settings settings;
    settings.qualityStep = 11;
    settings.dpi = 300;
    settings.tiffCompression = 5;
    const QVariantMap withTIFF{{QLatin1String(imageio::kPropertyTIFFDictionary), QVariantMap{{QStringLiteral("Orientation"), 6}}}};
    const QVariantMap properties = ExportImageProperties::imageProperties(withTIFF, {}, settings);
    // Quality is the step divided by 12, so step 11 gives about 0.917.
    EXPECT_FLOAT_EQ(properties.value(QLatin1String(imageio::kDestinationLossyCompressionQuality)).toFloat(), 11.0f / 12.0f);
    EXPECT_EQ(properties.value(QLatin1String(imageio::kPropertyDPIWidth)).toLongLong(), 300);
    const QVariantMap tiff = properties.value(QLatin1String(imageio::kPropertyTIFFDictionary)).toMap();
    EXPECT_EQ(tiff.value(QStringLiteral("Compression")).toLongLong(), 5);
    EXPECT_EQ(tiff.value(QStringLiteral("XResolution")).toLongLong(), 300);
    // The source's orientation of 6 is replaced by 1, while the resolution and compression come
    // from the settings.
    EXPECT_EQ(tiff.value(QStringLiteral("Orientation")).toLongLong(), 1);
    // A source without a TIFF dictionary gets none.
    EXPECT_FALSE(ExportImageProperties::imageProperties({}, {}, settings).contains(QLatin1String(imageio::kPropertyTIFFDictionary)));
}

TEST(ExportImageProperties, GPSIsRebuiltOnlyFromAHostGPSVersion)
{
    // A latitude without a GPSVersion gives nothing at all, not a partial dictionary.
    EXPECT_TRUE(ExportImageProperties::gpsFromHostEXIF({{QStringLiteral("Latitude"), 1.0}}).isEmpty());
    // The two-part version is enough to start the rebuild and comes out as 2.2.0.0. Latitude 0
    // counts as north, and longitude -0.5 becomes 0.5 with W.
    const QVariantMap gps = ExportImageProperties::gpsFromHostEXIF(
        {{QStringLiteral("GPSVersion"), QVariantList{2, 0}}, {QStringLiteral("Latitude"), 0.0}, {QStringLiteral("Longitude"), -0.5}});
    EXPECT_EQ(gps.value(QStringLiteral("GPSVersion")).toList(), (QVariantList{2, 2, 0, 0}));
    EXPECT_EQ(gps.value(QStringLiteral("Latitude")).toDouble(), 0.0);
    EXPECT_EQ(gps.value(QStringLiteral("LatitudeRef")).toString(), QStringLiteral("N"));
    EXPECT_EQ(gps.value(QStringLiteral("Longitude")).toDouble(), 0.5);
    EXPECT_EQ(gps.value(QStringLiteral("LongitudeRef")).toString(), QStringLiteral("W"));
    // A value the host did not give stays absent instead of becoming 0.
    EXPECT_FALSE(gps.contains(QStringLiteral("Altitude")));
}

TEST(ExportImageProperties, UploadParametersFollowThePrivacyFlags)
{
    // A record without properties, with the two last arguments empty as well, so no title is sent.
    ExportImage record(QVariantMap{});
    // 0x01 makes the photo private, and only then do 0x10 (friends) and 0x20 (family) add their
    // parameters: 0x11 gives is_public 0 with is_friend and no is_family. In the last case 0x8000
    // turns hidden from 1 to 2.
    const struct {
        quint32 flags;
        const char* isPublic;
        const char* isFriend;  // null: absent
        const char* isFamily;
        const char* hidden;
    } cases[] = {
        {0x00, "1", nullptr, nullptr, "1"},
        {0x10 | 0x20, "1", nullptr, nullptr, "1"},  // friends and family count only for a private photo
        {0x01, "0", nullptr, nullptr, "1"},
        {0x01 | 0x10, "0", "1", nullptr, "1"},
        {0x01 | 0x10 | 0x20 | 0x8000, "0", "1", "1", "2"},
    };
    for (const auto& c : cases) {
        const FlickrParameters p = ExportImageProperties::uploadParameters(c.flags, record, {}, {});
        EXPECT_EQ(p.value(QStringLiteral("is_public")), QLatin1String(c.isPublic)) << c.flags;
        // Presence is compared, since a null in the table means that the parameter is not sent at
        // all, not that it is sent as 0.
        EXPECT_EQ(p.contains(QStringLiteral("is_friend")), c.isFriend != nullptr) << c.flags;
        EXPECT_EQ(p.contains(QStringLiteral("is_family")), c.isFamily != nullptr) << c.flags;
        EXPECT_EQ(p.value(QStringLiteral("hidden")), QLatin1String(c.hidden)) << c.flags;
        // Safety level and content type stay at 1 whatever the flags are.
        EXPECT_EQ(p.value(QStringLiteral("safety_level")), QStringLiteral("1"));
        EXPECT_EQ(p.value(QStringLiteral("content_type")), QStringLiteral("1"));
        EXPECT_FALSE(p.contains(QStringLiteral("title")));
    }
}

}  // namespace
