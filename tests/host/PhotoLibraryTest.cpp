/*
 * Tests PhotoLibrary on real folders: importing, the properties handed to plug-ins, editable
 * copies, pictures, removal and reopening. LibraryFixture opens a fresh library for each test, and
 * its import puts a fixture photo into the project "Trips" and answers the version id that the
 * other calls take. Expected metadata comes from exiftool reading the same file, so the library is
 * not measured against its own reader. What must last is checked through a second PhotoLibrary
 * opened on the same folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QSizeF>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "ApertureExportKeys.h"
#include "HostTestSupport.h"
#include "PhotoLibrary.h"
#include "TestSupport.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace {

// Base of the tests that need an open library. A failed ASSERT in SetUp keeps the test's body from
// running, so the bodies may use `library` without checking it.
struct LibraryFixture : ::testing::Test {
    // Declared before `library` and therefore destroyed after it: the folder is still there while
    // the library closes.
    QTemporaryDir temp;
    std::unique_ptr<PhotoLibrary> library;
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QString error;
        // With true, a library is made where there is none; with false, a missing one is refused.
        library = PhotoLibrary::open(temp.filePath(QStringLiteral("Library")), true, &error);
        ASSERT_TRUE(library) << qPrintable(error);
    }
    QString import(const QString& fixture)
    {
        QString error;
        const QString id = library->importFile(hosttest::fixture(fixture), QStringLiteral("Trips"), false, &error);
        // A failed import is reported here with the library's own message and answers an empty id;
        // the test goes on.
        EXPECT_FALSE(id.isEmpty()) << qPrintable(error);
        return id;
    }
};

// Each fixture's host EXIF dictionary against exiftool's own reading of the same file.
class HostPropertiesMatchExiftool : public LibraryFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostPropertiesMatchExiftool, ExposureDateGPSAndLens)
{
    const QString fixture = QString::fromLatin1(GetParam());
    const QString id = import(fixture);
    const QJsonObject tool = hosttest::exiftool(hosttest::fixture(fixture));
    // Without exiftool's answer each expected value would be 0 or empty and could match a property
    // that is missing.
    ASSERT_FALSE(tool.isEmpty());
    const QVariantMap properties = library->hostProperties(id);
    const QVariantMap exif = properties.value(QLatin1String(kExportKeyEXIFProperties)).toMap();

    // The shutter speed is the exposure time in seconds, not the logarithmic value of EXIF's own
    // ShutterSpeedValue tag.
    EXPECT_NEAR(exif.value(QLatin1String(kHostEXIFShutterSpeed)).toDouble(), tool.value("EXIF:ExposureTime").toDouble(), 1e-9);
    EXPECT_EQ(exif.value(QLatin1String(kHostEXIFISOSpeedRating)).toInt(), tool.value("EXIF:ISO").toInt());
    // Despite its key, this entry holds the f-number. EXIF's own ApertureValue is logarithmic:
    // f/2.8 would be about 2.97 there.
    EXPECT_NEAR(exif.value(QStringLiteral("ApertureValue")).toDouble(), tool.value("EXIF:FNumber").toDouble(), 1e-9);
    EXPECT_EQ(exif.value(QLatin1String(kHostEXIFDateTimeOriginal)).toString(), tool.value("EXIF:DateTimeOriginal").toString());
    // The same moment is given twice, as EXIF text above and as a date here; formatting the date
    // back in EXIF's pattern shows that no time zone shift crept in.
    const QDateTime date = exif.value(QLatin1String(kHostEXIFImageDate)).toDateTime();
    EXPECT_EQ(date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")), tool.value("EXIF:DateTimeOriginal").toString());
    // Signed coordinates: south and west negative, as exiftool's composite position.
    EXPECT_NEAR(exif.value(QLatin1String(kHostEXIFLatitude)).toDouble(), tool.value("Composite:GPSLatitude").toDouble(), 1e-4);
    EXPECT_NEAR(exif.value(QLatin1String(kHostEXIFLongitude)).toDouble(), tool.value("Composite:GPSLongitude").toDouble(), 1e-4);
    EXPECT_NEAR(exif.value(QLatin1String(kHostEXIFAltitude)).toDouble(), tool.value("Composite:GPSAltitude").toDouble(), 1e-6);
    // With -n exiftool writes the version as numbers with spaces between, so "2 3 0 0" must match
    // the list 2, 3, 0, 0. Splitting an empty text gives one empty item, not none, so each fixture
    // needs this tag.
    const QStringList version = tool.value("EXIF:GPSVersionID").toString().split(u' ');
    QStringList ours;
    for (const QVariant& v : exif.value(QLatin1String(kHostEXIFGPSVersion)).toList())
        ours.append(v.toString());
    EXPECT_EQ(ours, version);
    if (tool.contains("EXIF:GPSMapDatum")) {
        EXPECT_EQ(exif.value(QLatin1String(kHostEXIFMapDatum)).toString(), tool.value("EXIF:GPSMapDatum").toString());
    }
    // A photo without a lens name passes too, as both sides are then empty text.
    EXPECT_EQ(exif.value(QLatin1String(kHostEXIFLensModel)).toString(), tool.value("EXIF:LensModel").toString());
    if (tool.contains("EXIF:LensInfo")) {
        // LensInfo holds four numbers: shortest and longest focal length, then the smallest
        // f-number at each. Only the first two are compared.
        const QStringList lens = tool.value("EXIF:LensInfo").toString().split(u' ');
        EXPECT_DOUBLE_EQ(exif.value(QLatin1String(kHostEXIFLensMinMM)).toDouble(), lens.value(0).toDouble());
        EXPECT_DOUBLE_EQ(exif.value(QLatin1String(kHostEXIFLensMaxMM)).toDouble(), lens.value(1).toDouble());
    } else {
        // An unknown lens range must be absent rather than 0, so that a reader can tell the two
        // apart.
        EXPECT_FALSE(exif.contains(QLatin1String(kHostEXIFLensMaxMM)));
    }
    EXPECT_EQ(exif.value(QLatin1String(kHostEXIFMasterFileName)).toString(), QFileInfo(fixture).fileName());
    EXPECT_EQ(exif.value(QStringLiteral("Model")).toString(), tool.value("EXIF:Model").toString());

    // Upright size: exiftool gives the stored size; orientations 5 to 8 turn it.
    const int orientation = tool.contains("EXIF:Orientation") ? tool.value("EXIF:Orientation").toInt() : 1;
    const QStringList stored = tool.value("Composite:ImageSize").toString().split(u' ');
    QSizeF expected(stored.value(0).toDouble(), stored.value(1).toDouble());
    // Orientations 5 to 8 involve a quarter turn, so a picture stored as 64 × 48 is expected as 48
    // × 64.
    if (orientation >= 5)
        expected.transpose();
    EXPECT_EQ(properties.value(QLatin1String(kExportKeyImageSize)).toSizeF(), expected);
    EXPECT_EQ(properties.value(QLatin1String(kExportKeyUniqueID)).toString(), id);
    EXPECT_EQ(properties.value(QLatin1String(kExportKeyProjectName)).toString(), QStringLiteral("Trips"));
    // The version's name is the file's name without its last extension: "photo16.tif" gives
    // "photo16".
    EXPECT_EQ(properties.value(QLatin1String(kExportKeyVersionName)).toString(), QFileInfo(fixture).completeBaseName());
}

// GoogleTest allows only letters, digits and underscores in these names, so the cases are named by
// index and not by path.
INSTANTIATE_TEST_SUITE_P(Fixtures, HostPropertiesMatchExiftool,
                         ::testing::Values("imageio/photo.jpg", "imageio/photo-sw.png", "imageio/photo16.tif",
                                           "host/lens.jpg"),
                         [](const auto& info) { return std::to_string(info.index); });

// The non-ASCII city and keyword show that the text is decoded properly, and the keywords must
// keep their order.
TEST_F(LibraryFixture, IPTCFieldsComeUnderTheirIPTCNames)
{
    const QVariantMap iptc = library->hostProperties(import(QStringLiteral("imageio/photo.jpg")))
                                 .value(QLatin1String(kExportKeyIPTCProperties)).toMap();
    EXPECT_EQ(iptc.value(QStringLiteral("ObjectName")).toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(iptc.value(QStringLiteral("City")).toString(), QString::fromUtf8("Zürich"));
    EXPECT_EQ(iptc.value(QStringLiteral("Keywords")).toStringList(),
              (QStringList{QStringLiteral("boats"), QStringLiteral("harbour"), QString::fromUtf8("Zürich")}));
}

TEST_F(LibraryFixture, MastersAreReadOnlyCopiesAndTheCatalogSurvivesReopening)
{
    const QString source = hosttest::fixture(QStringLiteral("imageio/photo.jpg"));
    const QString first = import(QStringLiteral("imageio/photo.jpg"));
    // The same photo a second time is no error: it gets an id and a master file of its own.
    const QString second = import(QStringLiteral("imageio/photo.jpg"));
    ASSERT_NE(first, second);
    const QString master = library->imagePath(first);
    EXPECT_TRUE(master.startsWith(library->folder() + QStringLiteral("/Masters/Trips/")));
    EXPECT_NE(master, library->imagePath(second));
    EXPECT_EQ(hosttest::checksum(master), hosttest::checksum(source));
    // No write permission for owner, group or others: a master is not meant to be changed after
    // import.
    EXPECT_FALSE(QFileInfo(master).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    library->addKeywords({{QStringLiteral("Orvelle")}}, {first});
    library->setCustomProperty(first, QStringLiteral("Rating"), 3);

    QString error;
    // The first library is still open, so this reads only what is already on disk: each change
    // must be saved when it is made, not on closing.
    auto reopened = PhotoLibrary::open(library->folder(), false, &error);
    ASSERT_TRUE(reopened) << qPrintable(error);
    // Ids come back in the order of import.
    EXPECT_EQ(reopened->versionIds(), (QStringList{first, second}));
    EXPECT_EQ(reopened->version(first)->keywords, (QList<QStringList>{{QStringLiteral("Orvelle")}}));
    EXPECT_EQ(reopened->hostProperties(first).value(QLatin1String(kExportKeyCustomProperties)).toMap()
                  .value(QStringLiteral("Rating")).toInt(), 3);
    // Compares the whole property map, so a value held only in memory, or changed by saving and
    // loading, shows up here.
    EXPECT_EQ(reopened->hostProperties(first), library->hostProperties(first));
}

TEST_F(LibraryFixture, EditableVersionIsAnUpright16BitTiffWithTheMastersMetadata)
{
    const QString original = import(QStringLiteral("host/lens.jpg"));
    // Taken before the editable copies are made, to prove at the end that the master's bytes did
    // not change.
    const QByteArray before = hosttest::checksum(library->imagePath(original));
    const QString editable = library->makeEditableVersion(original, true);
    ASSERT_FALSE(editable.isEmpty());
    const QString path = library->editableFilePath(editable);
    // Named after the version, never over another's file.
    EXPECT_EQ(path, library->folder() + QStringLiteral("/Versions/lens.tif"));
    // The name lens.tif is taken by now, so the second copy is numbered. It is made with false and
    // stays out of the stack, which is why the stack below holds only the original and the first
    // copy.
    EXPECT_EQ(library->editableFilePath(library->makeEditableVersion(original, false)),
              library->folder() + QStringLiteral("/Versions/lens (1).tif"));
    // An original has no editable file, so nobody is handed the master's path to write to.
    EXPECT_TRUE(library->editableFilePath(original).isEmpty());
    EXPECT_EQ(library->version(editable)->originalVersion, original);
    EXPECT_EQ(library->stacks(), (QList<QStringList>{{original, editable}}));

    const QJsonObject tool = hosttest::exiftool(path);
    EXPECT_EQ(tool.value("File:FileType").toString(), QStringLiteral("TIFF"));
    // Three channels of 16 bits; this opaque photo gains no alpha channel.
    EXPECT_EQ(tool.value("EXIF:BitsPerSample").toString(), QStringLiteral("16 16 16"));
    EXPECT_EQ(tool.value("Composite:ImageSize").toString(), QStringLiteral("48 64"));
    // The pixels are already turned, so the tag must be 1 or missing; toInt(1) lets a missing tag
    // count as 1.
    EXPECT_EQ(tool.value("EXIF:Orientation").toInt(1), 1);
    EXPECT_EQ(tool.value("EXIF:LensModel").toString(), QStringLiteral("24-70mm f/2.8"));
    EXPECT_NEAR(tool.value("Composite:GPSLatitude").toDouble(), 52.3702, 1e-4);
    EXPECT_EQ(tool.value("IPTC:ObjectName").toString(), QStringLiteral("Canal"));
    EXPECT_EQ(library->hostProperties(editable).value(QLatin1String(kExportKeyImageSize)).toSizeF(), QSizeF(48, 64));
    EXPECT_EQ(hosttest::checksum(library->imagePath(original)), before);
}

// The editable copy carries everything the master's file holds, as an export does: XMP, time
// offsets, version tags, makers' notes and IPTC record versions, read the same by exiftool.
TEST_F(LibraryFixture, EditableVersionCarriesTheMastersWholeMetadata)
{
    const struct {
        const char* fixture;
        QStringList tags;
    } cases[] = {
        {"road/xmp.jpg", {"XMP-xmp:Rating", "XMP-dc:Subject", "XMP-dc:Description", "XMP-dc:Creator", "IFD0:Make"}},
        {"road/tags.jpg",
         {"ExifIFD:OffsetTime", "ExifIFD:OffsetTimeOriginal", "ExifIFD:OffsetTimeDigitized", "ExifIFD:ExifVersion",
          "ExifIFD:FlashpixVersion", "ExifIFD:LensInfo", "Pentax:Quality", "IPTC:ApplicationRecordVersion", "IPTC:TimeCreated"}},
    };
    // Both cases share one library, and their differing names keep the copies apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString editable = library->makeEditableVersion(import(QString::fromLatin1(c.fixture)), false);
        ASSERT_FALSE(editable.isEmpty());
        const QJsonObject before = testsupport::exiftool(hosttest::fixture(QString::fromLatin1(c.fixture)), {});
        const QJsonObject after = testsupport::exiftool(library->editableFilePath(editable), {});
        for (const QString& tag : c.tags) {
            SCOPED_TRACE(tag.toStdString());
            // A tag missing from both files would otherwise compare as equal and prove nothing.
            ASSERT_TRUE(before.contains(tag)) << "the fixture lacks it";
            EXPECT_EQ(after.value(tag), before.value(tag));
        }
        // The editable copy may leave the tag out, which means the same as the upright value; the
        // master's own orientation must not be carried over onto turned pixels.
        EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")).toString(QStringLiteral("Horizontal (normal)")),
                  QStringLiteral("Horizontal (normal)"));
    }
}

// A master with transparent parts keeps them in its editable copy.
TEST_F(LibraryFixture, EditableVersionOfATransparentPictureKeepsItsAlpha)
{
    // Transparent all over except for an opaque block from (10, 10) to (29, 19). PNG stores it
    // without loss, so any change of colour comes from the library.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            picture.setPixelColor(x, y, QColor(30, 120, 220));
    const QString master = temp.filePath(QStringLiteral("Logo.png"));
    ASSERT_TRUE(picture.save(master));
    QString error;
    const QString original = library->importFile(master, QStringLiteral("Trips"), false, &error);
    ASSERT_FALSE(original.isEmpty()) << qPrintable(error);
    const QString editable = library->makeEditableVersion(original, false);
    ASSERT_FALSE(editable.isEmpty());
    // Reads the copy through the project's own image reader, so the alpha has to survive writing
    // as well as reading.
    auto source = imageio::ImageSource::createWithFile(library->editableFilePath(editable));
    ASSERT_TRUE(source);
    // This format keeps colours unmultiplied by alpha and at 8 bits a channel. Converting to it
    // may round, hence the tolerance of 1 below.
    const QImage pixels = source->createImageAtIndex(0).qimage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(pixels.size(), QSize(40, 30));
    // (2, 2) lies outside the opaque block and (20, 15) well inside it, so both points are clear
    // of its edges.
    EXPECT_EQ(qAlpha(pixels.pixel(2, 2)), 0);
    const QRgb inside = pixels.pixel(20, 15);
    EXPECT_EQ(qAlpha(inside), 255);
    EXPECT_NEAR(qRed(inside), 30, 1);
    EXPECT_NEAR(qGreen(inside), 120, 1);
    EXPECT_NEAR(qBlue(inside), 220, 1);
}

TEST_F(LibraryFixture, PicturesAreHandedOutUpright)
{
    // The stored picture's top-left corner is dark (x and y both small); turned a quarter clockwise it
    // is at the top right.
    const QString id = import(QStringLiteral("imageio/rotated.jpg"));
    const gfx::Image upright = library->uprightImage(id);
    ASSERT_EQ(upright.width(), 48);
    ASSERT_EQ(upright.height(), 64);
    const QImage pixels = upright.qimage().convertToFormat(QImage::Format_RGB888);
    // The dark corner must be at the top right and the top left must be brighter. The size alone
    // would not tell a clockwise turn from one the other way.
    EXPECT_LT(qRed(pixels.pixel(47, 0)) + qGreen(pixels.pixel(47, 0)), 30);
    EXPECT_GT(qRed(pixels.pixel(0, 0)) + qGreen(pixels.pixel(0, 0)), 100);
    // 32 bounds the longer side: 64 shrinks to 32 and 48 to 24, so the thumbnail is upright as
    // well.
    const QImage thumbnail = library->thumbnail(id, 32);
    EXPECT_EQ(thumbnail.size(), QSize(24, 32));
}

TEST_F(LibraryFixture, RemovingVersionsAnswersTheFilesThatWereOnlyTheirs)
{
    const QString original = import(QStringLiteral("imageio/photo.jpg"));
    const QString editable = library->makeEditableVersion(original, true);
    const QString editablePath = library->editableFilePath(editable);
    // Only the copy's own file is answered; the original's master is not listed, as the original
    // still needs it.
    EXPECT_EQ(library->removeVersions({editable}), QStringList{editablePath});
    // A stack with a single version left is no stack any more.
    EXPECT_TRUE(library->stacks().isEmpty());
    const QString master = library->imagePath(original);
    // An unknown id is passed over and does not stop the removal of the others.
    EXPECT_EQ(library->removeVersions({original, QStringLiteral("nonesuch")}), QStringList{master});
    EXPECT_TRUE(library->versionIds().isEmpty());
}

// Only a referenced master may lie outside the library, and it is only read: an editable file or a
// copied master the catalog places outside (climbing out, or by an absolute path) is neither handed out
// for writing nor removed.
class CatalogNamingFilesOutside : public LibraryFixture, public ::testing::WithParamInterface<bool> {};

// The catalog is doctored through snapshot and restore, then read again from disk, so the refusal
// is tested on what a damaged or foreign library folder would contain.
TEST_P(CatalogNamingFilesOutside, ReachesNone)
{
    const bool absolute = GetParam();
    const QString id = import(QStringLiteral("imageio/photo.jpg"));
    const QString outside = temp.filePath(QStringLiteral("outside.tif"));
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    LibraryCatalog catalog = library->catalogSnapshot();
    // Counted from the library's folder, one step up is the temporary folder, so both forms name
    // the same outside.tif.
    catalog.versions.first().file = absolute ? outside : QStringLiteral("../outside.tif");
    // Begins with Masters/ and still climbs out: one ".." undoes Masters, the second leaves the
    // library. Comparing only the start of the path would let it through.
    catalog.versions.first().master = QStringLiteral("Masters/../../outside.tif");
    ASSERT_TRUE(library->restoreCatalog(catalog));
    QString error;
    auto reopened = PhotoLibrary::open(library->folder(), false, &error);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->imagePath(id).isEmpty());
    EXPECT_TRUE(reopened->editableFilePath(id).isEmpty());
    // The version is removed but no file is answered, so a caller who deletes the answered files
    // does not touch outside.tif.
    EXPECT_TRUE(reopened->removeVersions({id}).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// Names the two cases by the form of path they use, instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Paths, CatalogNamingFilesOutside, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Absolute" : "Relative"); });

TEST(PhotoLibraryOpen, RefusesWhatIsNotALibrary)
{
    QTemporaryDir temp;
    QString error;
    EXPECT_FALSE(PhotoLibrary::open(temp.filePath(QStringLiteral("missing")), false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no photo library")));
    QFile plain(temp.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Even when creating is allowed, a plain file in the folder's place is refused.
    EXPECT_FALSE(PhotoLibrary::open(plain.fileName(), true, &error));
    QDir().mkpath(temp.filePath(QStringLiteral("broken")));
    QFile catalog(temp.filePath(QStringLiteral("broken/Library.plist")));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    catalog.write("not a property list");
    catalog.close();
    // Creating is allowed here too, but a catalog that cannot be read must be refused and not
    // replaced by an empty one, which would lose the user's library.
    EXPECT_FALSE(PhotoLibrary::open(temp.filePath(QStringLiteral("broken")), true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("catalog")));
}

TEST_F(LibraryFixture, ImportRefusesFilesThatAreNotPhotos)
{
    // The extension says photo and the content does not: the import has to judge by the content.
    QFile text(temp.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    QString error;
    EXPECT_TRUE(library->importFile(text.fileName(), {}, false, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("notes.jpg")));
    // A refused import leaves no entry behind in the catalog.
    EXPECT_TRUE(library->versionIds().isEmpty());
}

}  // namespace
