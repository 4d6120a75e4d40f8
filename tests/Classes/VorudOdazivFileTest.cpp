// Writing rendered frames: file types, destination properties read back by an independent reader,
// names that stay in the folder and never replace a file, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

#include "VorudOdazivFile.h"
#include "gfx/Context.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

// Runs the exiftool program, which must be installed. It asks for JSON with plain numbers and with
// the group in front of each tag, which is why the tests look up keys such as "IFD0:Software". The
// answer is an array with one object per file. If the program does not start, takes over 30
// seconds or prints no usable JSON, the result is an empty object.
QJsonObject exiftool(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), {"-j", "-n", "-G1", "-a", path});
    if (!process.waitForFinished(30000))
        return {};
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

// A small opaque picture in sRGB, red on the left half.
gfx::Image picture()
{
    auto context = gfx::Context::makeBitmap(16, 12, 8, gfx::ColorSpace::sRGB(), true);
    // Blue fills the whole picture first and red then covers the left 8 of 16 columns. In the
    // other order the blue would hide the red.
    context->setFillColor(gfx::Color::rgb(0, 0, 1));
    context->fillRect(foundation::Rect(0, 0, 16, 12));
    context->setFillColor(gfx::Color::rgb(1, 0, 0));
    context->fillRect(foundation::Rect(0, 0, 8, 12));
    return context->makeImage();
}

// The host's per-photo dictionary made from a file carrying EXIF, GPS and IPTC.
QVariantMap recordProperties()
{
    auto source = imageio::ImageSource::createWithFile(testsupport::fixturePath(QStringLiteral("imageio/photo.jpg")));
    if (!source)
        return {};
    const QVariantMap p = source->propertiesAtIndex(0);
    // EXIF and IPTC are moved to the host's export keys, while GPS and TIFF stay under their
    // imageio keys.
    return {{VorudOdazivFile::kExportKeyEXIFProperties, p.value(imageio::kPropertyExifDictionary)},
            {VorudOdazivFile::kExportKeyIPTCProperties, p.value(imageio::kPropertyIPTCDictionary)},
            {imageio::kPropertyGPSDictionary, p.value(imageio::kPropertyGPSDictionary)},
            {imageio::kPropertyTIFFDictionary, p.value(imageio::kPropertyTIFFDictionary)}};
}

// Fields not set here keep their defaults. With the default, metadata is written, and the test of
// the version without it has to switch it off.
VorudOdazivFile::Settings settings(quint64 format)
{
    VorudOdazivFile::Settings s;
    s.outputFormat = format;
    s.recordProperties = recordProperties();
    return s;
}

// The colon makes the whole group name count. "Composite:GPSLatitude" is therefore not taken for
// the group "GPS".
bool hasGroup(const QJsonObject& tags, const QString& group)
{
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().startsWith(group + QLatin1Char(':')))
            return true;
    return false;
}

}  // namespace

TEST(VorudOdazivFile, FormatCodesGiveTypeAndExtension)
{
    // Codes 1 and 3 have a type of their own. 0, 2 and 10 all give JPEG, so a code without a type
    // still produces a file.
    const struct {
        quint64 format;
        const char* extension;
        const char* type;
    } cases[] = {{3, "tiff", "public.tiff"}, {1, "png", "public.png"}, {0, "jpg", "public.jpeg"},
                 {10, "jpg", "public.jpeg"}, {2, "jpg", "public.jpeg"}};
    for (const auto& c : cases) {
        const auto type = VorudOdazivFile::fileTypeForOutputFormat(c.format);
        EXPECT_EQ(type.extension, QLatin1String(c.extension)) << c.format;
        EXPECT_EQ(type.typeIdentifier, QLatin1String(c.type)) << c.format;
    }
}

TEST(VorudOdazivFile, TiffCompressionPreference)
{
    // 1, 5 and 32773 pass through unchanged. Another number, a missing preference or text gives 1.
    const std::pair<QVariant, qint64> cases[] = {{QVariant(1), 1},           {QVariant(5), 5},   {QVariant(32773), 32773},
                                                 {QVariant(7), 1},           {QVariant(), 1},    {QVariant("LZW"), 1},
                                                 {QVariant(qint64(0)), 1}};
    for (const auto& [preference, expected] : cases)
        EXPECT_EQ(VorudOdazivFile::tiffCompression(preference), expected) << preference.toString().toStdString();
}

TEST(VorudOdazivFile, VersionNamesBecomeOneSafeComponent)
{
    // Both kinds of slash become dashes, leading dots go and later ones may stay:
    // "../../etc/passwd" turns into "-..-etc-passwd". One extension is dropped, so "Trip.2009.jpg"
    // keeps its year. Control characters and outer spaces disappear. An empty result is allowed
    // here, and writeImage then uses its default name.
    const std::pair<const char*, const char*> cases[] = {
        {"Photo.png", "Photo"},
        {"Trip.2009.jpg", "Trip.2009"},
        {"Harbour", "Harbour"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"a/b\\c", "a-b-c"},
        {".hidden.jpg", "hidden"},
        {"..", ""},
        {"...", ""},
        {"../..", "-."},
        {"a/.b", "a-.b"},
        {"/", "-"},
        {"  spaced  .jpg", "spaced"},
        {"tab\there", "tabhere"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(VorudOdazivFile::safeBaseName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    // Long names are bounded and never split a character.
    const QString longName = QString(300, QChar(0x00FC));
    const QString bounded = VorudOdazivFile::safeBaseName(longName);
    // The limit counts bytes, not characters. Each ü takes two bytes in UTF-8, so the 300
    // characters would need 600 bytes and at most 100 of them fit.
    EXPECT_LE(bounded.toUtf8().size(), 200);
    EXPECT_TRUE(bounded.startsWith(QChar(0x00FC)));
}

TEST(VorudOdazivFile, UniqueNamesCountUpFromOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extension is used for the lookup only. The name comes back without it, and the caller
    // adds it.
    EXPECT_EQ(VorudOdazivFile::uniqueFilename("Name", "jpg", dir.path()), QStringLiteral("Name"));
    QStringList expected{"Name (1)", "Name (2)", "Name (3)"};
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(dir.filePath("Name.jpg")).open(QIODevice::WriteOnly);
    for (const QString& next : expected) {
        EXPECT_EQ(VorudOdazivFile::uniqueFilename("Name", "jpg", dir.path()), next);
        // Takes the name just offered, so the next pass has to move on by one.
        QFile(dir.filePath(next + ".jpg")).open(QIODevice::WriteOnly);
    }
    // Another extension is another name.
    EXPECT_EQ(VorudOdazivFile::uniqueFilename("Name", "png", dir.path()), QStringLiteral("Name"));
}

TEST(VorudOdazivFile, WritesNeverReplaceAndFallBackToTheDefaultName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const gfx::Image image = picture();
    const auto s = settings(0);
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), QString(), s), dir.filePath("OrvelleImage.jpg"));
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), QString(), s), dir.filePath("OrvelleImage (1).jpg"));
    // A name whose extension differs takes the format's, and a name that tries to leave the folder
    // stays inside it.
    auto tiff = settings(3);
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), "Photo.png", tiff), dir.filePath("Photo.tiff"));
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), "../escape", s), dir.filePath("-escape.jpg"));
    // Nothing is left of ".." once its dots are dropped, so the default name is used. Two files
    // already have it, hence the (2).
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), "..", s), dir.filePath("OrvelleImage (2).jpg"));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath("../escape.jpg")));

    // An existing file of the name is kept as it was.
    QFile existing(dir.filePath("Keep.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("precious");
    existing.close();
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), "Keep", s), dir.filePath("Keep (1).jpg"));
    QFile kept(dir.filePath("Keep.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The returned path alone would not show that the old file was left untouched, so its content
    // is read back.
    EXPECT_EQ(kept.readAll(), QByteArray("precious"));

    // So is a symbolic link of the name, wherever it leads: the write takes the next name.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(dir.filePath("Keep.jpg"), elsewhere.filePath("Away.jpg")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Away.jpg"), dir.filePath("Away.jpg")));
    // This link leads to a file that does not exist. QFile::exists follows links and answers false
    // for it, so a check by that call alone would take the name for free.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Nothing.jpg"), dir.filePath("Dangling.jpg")));
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), "Away", s), dir.filePath("Away (1).jpg"));
    EXPECT_EQ(VorudOdazivFile::writeImage(image, dir.path(), "Dangling", s), dir.filePath("Dangling (1).jpg"));
    QFile away(elsewhere.filePath("Away.jpg"));
    ASSERT_TRUE(away.open(QIODevice::ReadOnly));
    // A write through the first link would have changed this file.
    EXPECT_EQ(away.readAll(), QByteArray("precious"));
    // A write through the dangling link would have created its target.
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("Nothing.jpg")));
}

TEST(VorudOdazivFile, FailuresLeaveNothingBehind)
{
    // Declared before the failing calls so that it catches what they log. The test expects at
    // least one message.
    testsupport::LogCapture log;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A null image writes nothing.
    EXPECT_TRUE(VorudOdazivFile::writeImage(gfx::Image(), dir.path(), "A", settings(0)).isEmpty());
    // A folder that does not exist.
    EXPECT_TRUE(VorudOdazivFile::writeImage(picture(), dir.filePath("missing"), "A", settings(0)).isEmpty());
    // Also shows that the missing folder was not created to make the write succeed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(log.captured().isEmpty());

    // A read-only folder (meaningless for a user who may write anywhere).
    if (geteuid() != 0) {
        const QString locked = dir.filePath("locked");
        ASSERT_TRUE(QDir().mkpath(locked));
        // Reading and entering stay allowed, so the folder can still be listed, but no file can be
        // created in it.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_TRUE(VorudOdazivFile::writeImage(picture(), locked, "A", settings(0)).isEmpty());
        // Write permission comes back so that the temporary folder can be removed at the end,
        // whatever it holds.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

TEST(VorudOdazivFile, FormatQualityResolutionAndCompressionAsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two JPEG rows differ in quality for the size comparison at the end. The three TIFF rows
    // go through the compression codes, which are checked for TIFF only.
    const struct {
        quint64 format;
        float quality;
        qint64 dpi;
        qint64 compression;
        const char* fileType;
    } cases[] = {{0, 0.9f, 300, 1, "JPEG"}, {0, 0.3f, 72, 1, "JPEG"}, {1, 0.9f, 240, 1, "PNG"},
                 {3, 0.9f, 300, 5, "TIFF"}, {3, 0.9f, 150, 32773, "TIFF"}, {3, 0.9f, 150, 1, "TIFF"}};
    qint64 highQualitySize = 0, lowQualitySize = 0;
    for (const auto& c : cases) {
        auto s = settings(c.format);
        s.quality = c.quality;
        s.dpi = c.dpi;
        s.tiffCompression = c.compression;
        // Each row asks for the name "Out", and rows of one format would collide, so everything
        // below reads the returned path.
        const QString path = VorudOdazivFile::writeImage(picture(), dir.path(), "Out", s);
        ASSERT_FALSE(path.isEmpty());
        const QJsonObject tags = exiftool(path);
        EXPECT_EQ(tags.value("File:FileType").toString(), QLatin1String(c.fileType));
        auto source = imageio::ImageSource::createWithFile(path);
        ASSERT_TRUE(source);
        const QVariantMap read = source->propertiesAtIndex(0);
        // PNG stores resolution as whole pixels per metre. 240 dpi is 9448.8, stored as 9449,
        // which reads back as about 240.005, so an exact comparison would fail.
        EXPECT_NEAR(read.value(imageio::kPropertyDPIWidth).toDouble(), double(c.dpi), 0.01) << path.toStdString();
        EXPECT_EQ(read.value(imageio::kPropertyPixelWidth).toInt(), 16);
        if (c.format == 3) {
            EXPECT_EQ(tags.value("IFD0:Compression").toInt(), c.compression) << path.toStdString();
        }
        if (c.format == 0)
            (c.quality > 0.5f ? highQualitySize : lowQualitySize) = QFileInfo(path).size();
        EXPECT_EQ(tags.value("IFD0:Software").toString(), QLatin1String(VorudOdazivFile::kSoftware));
    }
    // Both sizes come from the same picture and metadata, so the lower quality has to give the
    // smaller file.
    EXPECT_LT(lowQualitySize, highQualitySize);
}

TEST(VorudOdazivFile, MetadataOnlyWhenTheOutputSizeIncludesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const quint64 format : {0ull, 1ull, 3ull}) {
        auto s = settings(format);
        // If the fixture photo carried no EXIF, the checks for its absence further down would pass
        // without proving anything.
        ASSERT_FALSE(s.recordProperties.value(VorudOdazivFile::kExportKeyEXIFProperties).toMap().isEmpty());
        const QJsonObject with = exiftool(VorudOdazivFile::writeImage(picture(), dir.path(), "With", s));
        // The sign carries the hemisphere, so a lost southern reference would turn the value
        // positive. The tolerance leaves room for rounding in the stored fractions.
        EXPECT_NEAR(with.value("Composite:GPSLatitude").toDouble(), -33.8688, 1e-4) << format;
        EXPECT_EQ(with.value("ExifIFD:ISO").toInt(), 200) << format;
        // The ü also shows that text outside ASCII survives the trip through the file.
        EXPECT_EQ(with.value("IPTC:City").toString(), QStringLiteral("Zürich")) << format;
        EXPECT_EQ(with.value("IFD0:Make").toString(), QStringLiteral("Canon")) << format;

        s.includeMetadata = false;
        const QJsonObject without = exiftool(VorudOdazivFile::writeImage(picture(), dir.path(), "Without", s));
        // An exiftool run that failed gives an empty object, which would satisfy all the checks
        // for missing tags below.
        ASSERT_FALSE(without.isEmpty());
        EXPECT_FALSE(hasGroup(without, "GPS")) << format;
        EXPECT_FALSE(hasGroup(without, "IPTC")) << format;
        // Only the encoder's own structural tags (pixel size, versions) may remain in the EXIF block.
        for (const char* tag : {"ExifIFD:ISO", "ExifIFD:DateTimeOriginal", "ExifIFD:ExposureTime", "ExifIFD:LensModel",
                                "IFD0:Make", "IFD0:Model", "IFD0:Artist", "IFD0:Copyright"})
            EXPECT_FALSE(without.contains(QLatin1String(tag))) << format << " " << tag;
        // What describes the new file is still there.
        EXPECT_EQ(without.value("IFD0:Software").toString(), QLatin1String(VorudOdazivFile::kSoftware)) << format;
    }
}

TEST(VorudOdazivFile, OneBuilderMakesEveryWrittenFilesProperties)
{
    using namespace imageio;
    // This orientation is 6 and the one in the general metadata is 8. Neither is the expected 1,
    // so a value passed through unchanged would be noticed.
    const QVariantMap photoTIFF{{QStringLiteral("Make"), QStringLiteral("Canon")}, {QStringLiteral("Orientation"), 6}};
    VorudOdazivFile::FileDescription base;
    base.quality = 0.75f;
    base.tiffCompression = 5;
    base.metadata = {{kPropertyExifDictionary, QVariantMap{{QStringLiteral("ISOSpeedRatings"), 200}}},
                     {kPropertyExifAuxDictionary, QVariantMap{{QStringLiteral("LensModel"), QStringLiteral("L")}}},
                     {kPropertyGPSDictionary, QVariantMap{{QStringLiteral("Latitude"), 1.5}}},
                     {kPropertyIPTCDictionary, QVariantMap{{QStringLiteral("City"), QStringLiteral("Bern")}}},
                     {kPropertyMakerCanonDictionary, QVariantMap{{QStringLiteral("LensModel"), QStringLiteral("L")}}},
                     {kPropertyOrientation, 8},
                     {QStringLiteral("ColorModel"), QStringLiteral("RGB")}};
    // Set for every case. Whether the path reaches the properties depends on the metadata switch
    // and on whether the case also has bytes.
    base.metadataSource = QStringLiteral("/photos/a.jpg");
    // An unset optional and an empty value are different inputs: without a TIFF dictionary none is
    // written, while an empty one still gets the writer's own entries.
    const struct {
        const char* what;
        bool metadata;
        std::optional<qint64> dpi;
        std::optional<QSize> pixelSize;
        std::optional<QVariantMap> tiff;
        QByteArray sourceData;
    } cases[] = {
        {"the export's: resolution, the photo's TIFF dictionary, its bytes", true, 300, std::nullopt, photoTIFF, "bytes"},
        {"the edit road's: pixel size, an empty TIFF dictionary, its file", true, std::nullopt, QSize(40, 30), QVariantMap(), {}},
        {"no TIFF dictionary", true, 72, std::nullopt, std::nullopt, {}},
        {"metadata off", false, 300, QSize(40, 30), photoTIFF, "bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VorudOdazivFile::FileDescription d = base;
        d.includeMetadata = c.metadata;
        d.dpi = c.dpi;
        d.pixelSize = c.pixelSize;
        d.tiff = c.tiff;
        d.metadataSourceData = c.sourceData;
        const QVariantMap p = VorudOdazivFile::properties(d);
        EXPECT_FLOAT_EQ(p.value(kDestinationLossyCompressionQuality).toFloat(), 0.75f);
        EXPECT_EQ(p.value(kPropertyOrientation).toLongLong(), 1) << "the picture is upright";
        // Holds with metadata off too: the switch removes the photo's dictionaries, not the plain
        // keys beside them.
        EXPECT_EQ(p.value(QStringLiteral("ColorModel")).toString(), QStringLiteral("RGB"));
        // A missing property also reads as 0, so cases without a resolution expect 0 here. The
        // pixel width below works the same way.
        EXPECT_EQ(p.value(kPropertyDPIWidth).toLongLong(), c.dpi.value_or(0));
        EXPECT_EQ(p.value(kPropertyPixelWidth).toLongLong(), c.pixelSize ? c.pixelSize->width() : 0);
        for (const char* key : {kPropertyExifDictionary, kPropertyExifAuxDictionary, kPropertyGPSDictionary,
                                kPropertyIPTCDictionary, kPropertyMakerCanonDictionary})
            EXPECT_EQ(p.contains(key), c.metadata) << key;
        // The rest of the photo's metadata comes from its bytes when given, else from its file.
        EXPECT_EQ(p.value(kDestinationMetadataSourceData).toByteArray(), c.metadata ? c.sourceData : QByteArray());
        // Bytes take the place of the path. The first case has bytes and so no path, the second
        // has no bytes and names the file, and with metadata off neither is present.
        EXPECT_EQ(p.contains(kDestinationMetadataSource), c.metadata && c.sourceData.isEmpty());
        ASSERT_EQ(p.contains(kPropertyTIFFDictionary), c.tiff.has_value());
        if (!c.tiff)
            continue;
        const QVariantMap tiff = p.value(kPropertyTIFFDictionary).toMap();
        EXPECT_EQ(tiff.value(QStringLiteral("Software")).toString(), QLatin1String(VorudOdazivFile::kSoftware));
        EXPECT_EQ(tiff.value(kPropertyTIFFCompression).toLongLong(), 5);
        EXPECT_EQ(tiff.value(kPropertyTIFFXResolution).toLongLong(), c.dpi.value_or(0));
        // The camera make belongs to the photo and goes when metadata is off, whereas software,
        // compression and resolution describe the new file and stay.
        EXPECT_EQ(tiff.contains(QStringLiteral("Make")), c.metadata && c.tiff->contains(QStringLiteral("Make")));
        // Only cases built on the photo's dictionary come in with an orientation. Its 6 must
        // become 1, or a viewer would turn the upright picture again.
        if (c.tiff->contains(kPropertyOrientation)) {
            EXPECT_EQ(tiff.value(kPropertyOrientation).toLongLong(), 1);
        }
    }
}
