// Writing the edit session's rendered images, read back by an independent reader: the worker's
// properties (GPS rebuilt from the host, lens fields only where missing, maker notes, compression,
// quality), the format choices, temporary files under names of their own, in-place writes that
// replace the editable file only when complete, and nothing of the photo's metadata when it is off.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportImage.h"
#include "IFRenderedImageWriter.h"
#include "TextObjectTestSupport.h"
#include "gfx/Context.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

namespace {

using texttest::PreferencesAndLog;
using Options = IFRenderedImageWriter::Options;

// The fill is one flat colour, so tests recognise a written picture by its size: the default 40 ×
// 30 is what they look for as the image width afterwards.
gfx::Image picture(int width = 40, int height = 30)
{
    auto context = gfx::Context::makeBitmap(width, height, 8, gfx::ColorSpace::sRGB(), true);
    context->setFillColor(gfx::Color::rgb(0.2, 0.5, 0.8));
    context->fillRect(foundation::Rect(0, 0, width, height));
    return context->makeImage();
}

// Tag keys look like "GPS:GPSLatitude". The colon is part of the match, so a group whose name
// merely begins with the same letters does not count. An empty object has no groups and gives
// false.
bool hasGroup(const QJsonObject& tags, const QString& group)
{
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().startsWith(group + QLatin1Char(':')))
            return true;
    return false;
}

// A private temporary folder and preference domain for each test, and a copy of a fixture to write to.
class WriterTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // The variable has to be set before a test calls the writer: its temporary folder is
        // expected below this path, and so disappears with m_temp.
        m_environment.set("TMPDIR", m_temp.filePath(QStringLiteral("tmp")));
        QDir().mkpath(m_temp.filePath(QStringLiteral("tmp")));
        QDir().mkpath(m_temp.filePath(QStringLiteral("work")));
    }
    // The name may carry a subfolder, as in "a/photo.jpg", which is created on the way. Each call
    // gives a fresh copy, so a test may overwrite the file without touching the fixture.
    QString copyFixture(const QString& fixture, const QString& name)
    {
        const QString path = m_temp.filePath(QStringLiteral("work/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QFile::copy refuses to overwrite, so a file already at this path has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(testsupport::fixturePath(fixture), path));
        // QFile::copy takes the permissions of the original along. A read-only fixture would give
        // a copy that the tests could not write to.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // A JPEG with no metadata at all.
    QString bareJpeg(const QString& name)
    {
        // The picture is 20 × 10 here, unlike the default of picture(), so that a later in-place
        // write shows in the width.
        const QString path = m_temp.filePath(QStringLiteral("work/") + name);
        auto destination = imageio::ImageDestination::createWithFile(path, QString::fromLatin1(imageio::kTypeJPEG));
        destination->addImage(picture(20, 10));
        EXPECT_TRUE(destination->finalize());
        return path;
    }
    // Fills the caller's object and returns that same object, so that setFilename can be chained
    // to it. The index is the number the writer puts in its log lines, such as "image 7"; tests
    // that read the log pass one of their own.
    static ExportImage& record(ExportImage& r, const QVariantMap& hostEXIF, quint64 index = 2)
    {
        r.setImageProperties(QVariantMap{{ExportImage::kExportKeyEXIFProperties, hostEXIF}});
        r.setIndex(index);
        return r;
    }
    // Passes true for the fourth argument, which makes the writer put its result in the temporary
    // folder and leave the source alone. The answer is the path of the new file, or an empty
    // string when writing failed.
    QString writeImported(const QString& source, const QVariantMap& hostEXIF, const Options& options = {})
    {
        ExportImage r;
        record(r, hostEXIF).setFilename(source);
        return IFRenderedImageWriter::writeForWorker(r, source, picture(), true, options);
    }

    // Members are destroyed in reverse order: m_environment goes before the folder that TMPDIR
    // points into is removed.
    PreferencesAndLog m_preferences;
    QTemporaryDir m_temp;
    testsupport::ScopedEnvironment m_environment;
};

}  // namespace

TEST_F(WriterTest, QualityStepAndPixelSizeGoIntoTheProperties)
{
    // An empty source and no host fields leave just what the writer adds by itself. Quality step 9
    // becomes 9 / 12 = 0.75.
    const QVariantMap properties = IFRenderedImageWriter::workerProperties(
        IFRenderedImageWriter::Source(), QString(), {}, picture(40, 30), Options{9, true});
    const QVariant quality = properties.value(QLatin1String(imageio::kDestinationLossyCompressionQuality));
    // The stored type is checked separately because toFloat() would convert a double or an integer
    // without complaint.
    EXPECT_EQ(quality.typeId(), QMetaType::Float);
    EXPECT_FLOAT_EQ(quality.toFloat(), 0.75f);
    EXPECT_EQ(properties.value(QLatin1String(imageio::kPropertyPixelWidth)).toInt(), 40);
    EXPECT_EQ(properties.value(QLatin1String(imageio::kPropertyPixelHeight)).toInt(), 30);
}

// Of the values tried, LZW (5) alone reaches the file. An unset preference and every other value
// in the table, including 32773 and 7, end as 1, uncompressed.
TEST_F(WriterTest, TIFFCompressionFollowsThePreferenceOnlyForLZW)
{
    auto& defaults = PreferencesAndLog::defaults();
    // Format 3 asks for TIFF whatever the source is, so the JPEG used here comes out with the
    // extension .tiff.
    defaults.setInteger(3, IFDefaultsKey::DefaultFileFormat);
    const QString source = copyFixture(QStringLiteral("imageio/photo.jpg"), QStringLiteral("photo.jpg"));
    const struct {
        std::optional<qint64> preference;
        int written;
    } cases[] = {{std::nullopt, 1}, {5, 5}, {32773, 1}, {1, 1}, {7, 1}};
    for (const auto& c : cases) {
        // The preference outlives an iteration, so the unset case has to remove the key and cannot
        // rely on it being absent.
        if (c.preference)
            defaults.setInteger(*c.preference, IFDefaultsKey::DefaultTiffCompression);
        else
            defaults.removeObjectForKey(IFDefaultsKey::DefaultTiffCompression);
        const QString written = writeImported(source, {});
        ASSERT_TRUE(written.endsWith(QStringLiteral(".tiff"))) << written.toStdString();
        const QJsonObject tags = testsupport::exiftool(written, {"-n", "-IFD0:Compression", "-IFD0:Software"});
        EXPECT_EQ(tags.value("IFD0:Compression").toInt(), c.written) << c.preference.value_or(-1);
        EXPECT_EQ(tags.value("IFD0:Software").toString(), QStringLiteral("Aperture Orvelle"));
        // Frees the name for the next case. With the file still there, the writer would choose a
        // numbered name.
        QFile::remove(written);
    }
}

TEST_F(WriterTest, GPSIsRebuiltFromTheHostsSignedCoordinates)
{
    // The source has no GPS of its own.
    const QString source = copyFixture(QStringLiteral("road/oriented-1.jpg"), QStringLiteral("upright.jpg"));
    // The sign moves into the reference letter and the number is written without it: -33.5 becomes
    // 33.5 with "S". Zero counts as positive, so latitude 0.0 gives "N" and longitude 0.0 gives
    // "E".
    const struct {
        double latitude;
        double longitude;
        const char* latitudeRef;
        const char* longitudeRef;
    } cases[] = {{-33.5, 151.25, "S", "E"}, {0.0, -0.5, "N", "W"}, {48.25, 0.0, "N", "E"}};
    for (const auto& c : cases) {
        const QVariantMap hostEXIF{{"GPSVersion", QVariantList{2, 3, 0, 0}},
                                   {"MapDatum", QStringLiteral("WGS-84")},
                                   {"Latitude", c.latitude},
                                   {"Longitude", c.longitude}};
        const QString written = writeImported(source, hostEXIF);
        ASSERT_FALSE(written.isEmpty());
        // With -n exiftool prints plain numbers and the bare reference letters instead of
        // formatted degrees, so the values can be compared directly.
        const QJsonObject tags = testsupport::exiftool(written, {"-n", "-GPS:all"});
        EXPECT_EQ(tags.value("GPS:GPSLatitudeRef").toString(), QLatin1String(c.latitudeRef)) << c.latitude;
        EXPECT_EQ(tags.value("GPS:GPSLongitudeRef").toString(), QLatin1String(c.longitudeRef)) << c.longitude;
        // The tolerance is needed because EXIF stores coordinates as rational numbers for degrees,
        // minutes and seconds, which need not give back the exact double.
        EXPECT_NEAR(tags.value("GPS:GPSLatitude").toDouble(), std::fabs(c.latitude), 1e-6);
        EXPECT_NEAR(tags.value("GPS:GPSLongitude").toDouble(), std::fabs(c.longitude), 1e-6);
        EXPECT_EQ(tags.value("GPS:GPSVersionID").toString(), QStringLiteral("2 3 0 0"));
        EXPECT_EQ(tags.value("GPS:GPSMapDatum").toString(), QStringLiteral("WGS-84"));
        QFile::remove(written);
    }
    EXPECT_TRUE(m_preferences.lines().contains(QStringLiteral("Has GPS Info in EXIF metadata.")));

    // Without the version or the datum the host's position is not written.
    const QString written = writeImported(source, {{"GPSVersion", QVariantList{2, 3, 0, 0}}, {"Latitude", -10.0}});
    EXPECT_FALSE(hasGroup(testsupport::exiftool(written, {"-n", "-GPS:all"}), QStringLiteral("GPS")));
}

TEST_F(WriterTest, LensFieldsAreFilledOnlyWhereTheSourceHasNone)
{
    // The host offers a model and a focal range. Each is judged by itself: the two sources below
    // lack one of them each, so each file ends up with one value of its own and one from the host.
    const QVariantMap hostEXIF{{"LensModel", QStringLiteral("Host lens")}, {"LensMinMM", 24}, {"LensMaxMM", 70}};
    // photo.jpg names its lens but has no lens info tag.
    const QString named = writeImported(copyFixture(QStringLiteral("imageio/photo.jpg"), QStringLiteral("named.jpg")), hostEXIF);
    QJsonObject tags = testsupport::exiftool(named, {"-n", "-LensModel", "-LensInfo"});
    EXPECT_EQ(tags.value("ExifIFD:LensModel").toString(), QStringLiteral("EF50mm f/1.4 USM"));
    // Lens info holds four numbers, the shortest and longest focal length and the two widest
    // apertures. The host gives the focal lengths only, so the comparison stops after "24 70 ".
    EXPECT_TRUE(tags.value("ExifIFD:LensInfo").toString().startsWith(QStringLiteral("24 70 "))) << tags.value("ExifIFD:LensInfo").toString().toStdString();

    // tags.jpg has a lens info tag 50-50 of its own and no lens model.
    const QString specified = writeImported(copyFixture(QStringLiteral("road/tags.jpg"), QStringLiteral("specified.jpg")), hostEXIF);
    tags = testsupport::exiftool(specified, {"-n", "-LensModel", "-LensInfo"});
    EXPECT_EQ(tags.value("ExifIFD:LensModel").toString(), QStringLiteral("Host lens"));
    EXPECT_TRUE(tags.value("ExifIFD:LensInfo").toString().startsWith(QStringLiteral("50 50 "))) << tags.value("ExifIFD:LensInfo").toString().toStdString();
}

TEST_F(WriterTest, MakerNotesAndTheSourcesWholeMetadataAreCarried)
{
    // The host's EXIF is empty, so the maker note, the IPTC title and the camera make can only
    // have come from the source file.
    const QString written = writeImported(copyFixture(QStringLiteral("road/tags.jpg"), QStringLiteral("pentax.jpg")), {});
    const QJsonObject tags = testsupport::exiftool(written, {"-n", "-Pentax:Quality", "-IPTC:ObjectName", "-IFD0:Make"});
    EXPECT_EQ(tags.value("Pentax:Quality").toInt(), 2);
    EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(tags.value("IFD0:Make").toString(), QStringLiteral("PENTAX Corporation"));
}

TEST_F(WriterTest, AJPEGSourceWithoutATIFFDictionaryGetsNoSoftwareTag)
{
    const QString source = bareJpeg(QStringLiteral("bare.jpg"));
    auto reader = imageio::ImageSource::createWithFile(source);
    ASSERT_TRUE(reader);
    // A precondition of the test: if the source had a TIFF dictionary, a missing Software tag
    // would say nothing about this rule.
    ASSERT_FALSE(reader->propertiesAtIndex(0).contains(QLatin1String(imageio::kPropertyTIFFDictionary)));
    ExportImage r;
    record(r, {}).setFilename(source);
    // With false for the fourth argument the source itself is replaced, and the path returned is
    // the one passed in.
    EXPECT_EQ(IFRenderedImageWriter::writeForWorker(r, source, picture(), false, {}), source);
    const QJsonObject tags = testsupport::exiftool(source, {"-n", "-IFD0:Software", "-File:ImageWidth"});
    EXPECT_FALSE(tags.contains("IFD0:Software"));
    // The source was 20 pixels wide. A width of 40 proves that the file really was rewritten, so
    // the missing tag is not just that of an untouched file.
    EXPECT_EQ(tags.value("File:ImageWidth").toInt(), 40);

    // Without any source properties (a result without a file) the output gets a TIFF dictionary.
    PreferencesAndLog::defaults().setInteger(5, IFDefaultsKey::DefaultTiffCompression);
    PreferencesAndLog::defaults().setInteger(3, IFDefaultsKey::DefaultFileFormat);
    ExportImage generated;
    // The record has neither a filename nor properties. The second argument supplies the base
    // name, and its .jpg gives way to the extension of the chosen format.
    const QString written = IFRenderedImageWriter::writeForWorker(generated, QStringLiteral("OVL00004.jpg"), picture(), true, {});
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("OVL00004.tiff"));
    const QJsonObject generatedTags = testsupport::exiftool(written, {"-n", "-IFD0:Software", "-IFD0:Compression"});
    EXPECT_EQ(generatedTags.value("IFD0:Software").toString(), QStringLiteral("Aperture Orvelle"));
    EXPECT_EQ(generatedTags.value("IFD0:Compression").toInt(), 5);
}

// The same function serves both ways and differs only in the fallback type passed as its last
// argument: JPEG for the worker, TIFF for the import.
TEST_F(WriterTest, FormatChoicesOfTheWorkerAndTheImport)
{
    using W = IFRenderedImageWriter;
    const VorudOdazivFile::FileType jpeg = VorudOdazivFile::fileTypeForOutputFormat(0);
    const VorudOdazivFile::FileType tiff = VorudOdazivFile::fileTypeForOutputFormat(3);
    // Formats 0, 1 and 3 fix the type. Format 10 follows the source: PNG stays PNG, JPEG stays
    // JPEG, and "public.image" becomes TIFF on both ways. Formats 2 and -1 take the fallback, so
    // only there do the last two columns differ; with -1 even a TIFF source becomes a JPEG for the
    // worker.
    const struct {
        qint64 format;
        const char* source;
        const char* worker;
        const char* import;
    } cases[] = {
        {0, "public.jpeg", "jpg", "jpg"},   {1, "public.jpeg", "png", "png"},   {3, "public.jpeg", "tiff", "tiff"},
        {10, "public.png", "png", "png"},   {10, "public.jpeg", "jpg", "jpg"},  {10, "public.image", "tiff", "tiff"},
        {2, "public.jpeg", "jpg", "tiff"},  {-1, "public.tiff", "jpg", "tiff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(W::fileTypeForFileFormat(c.format, QLatin1String(c.source), jpeg).extension, QLatin1String(c.worker)) << c.format;
        EXPECT_EQ(W::fileTypeForFileFormat(c.format, QLatin1String(c.source), tiff).extension, QLatin1String(c.import)) << c.format;
    }

    // End to end: format 2 writes a JPEG on the worker's way and a TIFF for a sub-editor's result.
    PreferencesAndLog::defaults().setInteger(2, IFDefaultsKey::DefaultFileFormat);
    const QString source = copyFixture(QStringLiteral("imageio/photo.jpg"), QStringLiteral("layered.jpg"));
    EXPECT_TRUE(writeImported(source, {}).endsWith(QStringLiteral("/layered.jpg")));
    // The result picture carries no metadata of its own. The path is what gives the import its
    // file name and the tags to copy, as the IPTC title below shows.
    const QString imported = W::importImage(picture(), source, {});
    EXPECT_TRUE(imported.endsWith(QStringLiteral("/layered.tiff"))) << imported.toStdString();
    const QJsonObject tags = testsupport::exiftool(imported, {"-n", "-IFD0:Software", "-IPTC:ObjectName"});
    EXPECT_EQ(tags.value("IFD0:Software").toString(), QStringLiteral("Aperture Orvelle"));
    EXPECT_EQ(tags.value("IPTC:ObjectName").toString(), QStringLiteral("Harbour"));
}

TEST_F(WriterTest, TwoSourcesNamedAlikeGiveTwoPrivateTemporaryFiles)
{
    // Both copies are called photo.jpg and differ only in their folder. Since all results share
    // one temporary folder, the second must get another name or it would overwrite the first.
    const QString first = copyFixture(QStringLiteral("road/oriented-1.jpg"), QStringLiteral("a/photo.jpg"));
    const QString second = copyFixture(QStringLiteral("road/oriented-3.jpg"), QStringLiteral("b/photo.jpg"));
    const QString one = writeImported(first, {});
    const QString two = writeImported(second, {});
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_NE(one, two);
    EXPECT_TRUE(QFileInfo::exists(one));
    EXPECT_TRUE(QFileInfo::exists(two));
    EXPECT_EQ(QFileInfo(one).fileName(), QStringLiteral("photo.jpg"));
    // The number goes between the base name and the extension, so the file type stays
    // recognisable.
    EXPECT_EQ(QFileInfo(two).fileName(), QStringLiteral("photo (1).jpg"));
    // In the user's own folder that nobody else can enter.
    const QString folder = QFileInfo(one).absolutePath();
    EXPECT_EQ(folder, IFRenderedImageWriter::temporaryFolder());
    EXPECT_TRUE(folder.startsWith(m_temp.filePath(QStringLiteral("tmp"))));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask 077 covers every permission bit of group and others. A folder with mode 0700 gives
    // 0 here, while 0755 would give 055.
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(WriterTest, InPlaceWritesReplaceTheEditableFileInItsOwnFormat)
{
    // The copy gets a folder to itself, which is what lets the count at the end show leftovers.
    const QString editable = copyFixture(QStringLiteral("imageio/photo16.tif"), QStringLiteral("Versions/v2.tif"));
    ExportImage r;
    record(r, {}).setFilename(editable);
    EXPECT_EQ(IFRenderedImageWriter::writeForWorker(r, editable, picture(40, 30), false, {}), editable);
    auto reader = imageio::ImageSource::createWithFile(editable);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->type(), QStringLiteral("public.tiff"));
    // The size is that of the new picture, so the file was replaced and not merely left valid.
    EXPECT_EQ(reader->propertiesAtIndex(0).value(QLatin1String(imageio::kPropertyPixelWidth)).toInt(), 40);
    // One orientation entry, the directory in order: the source's tags join those of the new file.
    const QJsonObject tags = testsupport::exiftool(editable, {"-n", "-validate", "-Warning", "-IFD0:Orientation"});
    EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), 1);
    EXPECT_FALSE(tags.value("ExifTool:Warning").toString().contains(QStringLiteral("out of order")));
    // Only the editable file is in its folder: no temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(editable).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WriterTest, AFailedInPlaceWriteIsReportedAndKeepsTheOldFile)
{
    // A name so long that no temporary file can be made beside it: the write cannot finish.
    const QString editable = copyFixture(QStringLiteral("imageio/photo.jpg"), QString(248, QLatin1Char('v')) + QStringLiteral(".jpg"));
    // The long name must have been accepted for the file itself, otherwise the failure below would
    // have a different cause.
    ASSERT_TRUE(QFileInfo::exists(editable));
    QFile original(editable);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    ExportImage r;
    record(r, {}, 7).setFilename(editable);
    // Failure is reported by an empty path, not by the path of the old file, so a caller can tell
    // that nothing was saved.
    EXPECT_TRUE(IFRenderedImageWriter::writeForWorker(r, editable, picture(), false, {}).isEmpty());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    // Only the beginning of the log line is compared; it must name the index 7 given to the
    // record.
    bool reported = false;
    for (const QString& line : m_preferences.lines())
        reported = reported || line.startsWith(QStringLiteral("CGImageDestinationFinalize for image 7 failed."));
    EXPECT_TRUE(reported) << m_preferences.lines().join('\n').toStdString();

    // A file of a type that cannot be written is not touched either.
    const QString other = m_temp.filePath(QStringLiteral("work/v4.gif"));
    QFile gif(other);
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs="));
    gif.close();
    ExportImage g;
    // Another index than before keeps the two failures apart in the log. This one happens when the
    // destination is created, the earlier one when it is finished.
    record(g, {}, 8).setFilename(other);
    EXPECT_TRUE(IFRenderedImageWriter::writeForWorker(g, other, picture(), false, {}).isEmpty());
    EXPECT_TRUE(m_preferences.lines().contains(
        QStringLiteral("CGImageDestinationCreateWithURL for image 8 failed: (com.compuserve.gif) ") + other));
}

TEST_F(WriterTest, WithMetadataOffNothingOfThePhotosMetadataIsWritten)
{
    const QString source = copyFixture(QStringLiteral("road/xmp.jpg"), QStringLiteral("private.jpg"));
    // Add IPTC and GPS through the host as well.
    const QVariantMap hostEXIF{{"GPSVersion", QVariantList{2, 3, 0, 0}}, {"MapDatum", QStringLiteral("WGS-84")},
                               {"Latitude", 52.37}, {"Longitude", 4.89}, {"LensModel", QStringLiteral("Host lens")}};
    // The temporary file is written first, while the source still has its metadata. The in-place
    // round then replaces the source, so with the order reversed the other round would have
    // nothing left to remove.
    for (const bool inPlace : {false, true}) {
        ExportImage r;
        record(r, hostEXIF).setFilename(source);
        const QString written = IFRenderedImageWriter::writeForWorker(r, source, picture(), !inPlace, Options{12, false});
        ASSERT_FALSE(written.isEmpty());
        const QJsonObject tags = testsupport::exiftool(written, {"-n", "-all"});
        for (const char* group : {"GPS", "IPTC", "XMP-dc", "XMP-xmp", "ExifIFD"})
            EXPECT_FALSE(hasGroup(tags, QLatin1String(group))) << group << " in place " << inPlace;
        // The IFD0 group itself remains because the writer puts its own Software tag there, so the
        // camera make has to be looked up as a single tag.
        EXPECT_FALSE(tags.contains("IFD0:Make"));
        EXPECT_EQ(tags.value("IFD0:Software").toString(), QStringLiteral("Aperture Orvelle"));
    }
    const QString imported = IFRenderedImageWriter::importImage(picture(), source, Options{12, false});
    const QJsonObject tags = testsupport::exiftool(imported, {"-n", "-all"});
    EXPECT_FALSE(hasGroup(tags, QStringLiteral("XMP-dc")));
    EXPECT_FALSE(tags.contains("IFD0:Make"));
}

TEST_F(WriterTest, PicturesTurnedWhenReadAreWrittenUpright)
{
    const QString source = copyFixture(QStringLiteral("road/oriented-6.jpg"), QStringLiteral("turned.jpg"));
    ExportImage r;
    record(r, {}).setFilename(source);
    // Loading through the record already turns the pixels: the picture is 120 wide and is written
    // back as it is.
    const gfx::Image upright = r.CGImageLoadIfAbsent();
    ASSERT_EQ(upright.width(), 120);
    EXPECT_EQ(IFRenderedImageWriter::writeForWorker(r, source, upright, false, {}), source);
    const QJsonObject tags = testsupport::exiftool(source, {"-n", "-IFD0:Orientation", "-File:ImageWidth"});
    // The orientation has to be reset along with the turned pixels. If the old value stayed in the
    // file, viewers would turn the picture a second time.
    EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), 1);
    EXPECT_EQ(tags.value("File:ImageWidth").toInt(), 120);
}

TEST_F(WriterTest, SavedResultsTakeTheirFormatFromTheExtension)
{
    // Set to LZW on purpose: the check for compression 1 below then shows that saveImage does not
    // follow this preference, unlike writeForWorker.
    PreferencesAndLog::defaults().setInteger(5, IFDefaultsKey::DefaultTiffCompression);
    // The extension is compared without regard to case. One that is not supported, such as webp,
    // or none at all gives a JPEG, and the file name stays as it was passed.
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"collage.TIF", "public.tiff"}, {"collage.tiff", "public.tiff"}, {"collage.Png", "public.png"},
                 {"collage.webp", "public.jpeg"}, {"collage", "public.jpeg"}};
    for (const auto& c : cases) {
        const QString path = m_temp.filePath(QStringLiteral("work/") + QLatin1String(c.name));
        ASSERT_TRUE(IFRenderedImageWriter::saveImage(picture(), path, Options{6, true})) << c.name;
        auto reader = imageio::ImageSource::createWithFile(path);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->type(), QLatin1String(c.type)) << c.name;
    }
    // TIFF results are never compressed.
    const QJsonObject tags = testsupport::exiftool(m_temp.filePath(QStringLiteral("work/collage.tiff")), {"-n", "-IFD0:Compression", "-IFD0:Software"});
    EXPECT_EQ(tags.value("IFD0:Compression").toInt(), 1);
    EXPECT_EQ(tags.value("IFD0:Software").toString(), QStringLiteral("Aperture Orvelle"));
    // The folder "missing" does not exist, and the failure comes back as false.
    EXPECT_FALSE(IFRenderedImageWriter::saveImage(picture(), m_temp.filePath(QStringLiteral("missing/x.jpg")), {}));
}
