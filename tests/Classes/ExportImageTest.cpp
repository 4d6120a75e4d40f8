// The per-image record: its fields, the decoded pixels it caches, its per-image texts and its answers
// as the metadata source of text objects (fields, capture dates, the exposure summary).
#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>
#include <thread>

#include "ExportImage.h"
#include "IFEXIFFormatter.h"
#include "TextObjectTestSupport.h"
#include "imageio/ImageSource.h"
#include "support/TestSupport.h"
#include "text/DateFormatter.h"

namespace {

using texttest::PreferencesAndLog;

QVariantMap hostProperties(const QVariantMap& exif = {}, const QVariantMap& iptc = {})
{
    return {{ExportImage::kExportKeyUniqueID, QStringLiteral("v1")},
            {ExportImage::kExportKeyVersionName, QStringLiteral("Harbour at dawn")},
            {ExportImage::kExportKeyProjectName, QStringLiteral("Coast")},
            {ExportImage::kExportKeyEXIFProperties, exif},
            {ExportImage::kExportKeyIPTCProperties, iptc}};
}

QString summary(const QVariantMap& exif)
{
    ExportImage record(hostProperties(exif));
    return record.textStringFromEXIF().value_or(QStringLiteral("<not answered>"));
}

// The date text that the formatter of the long date style and no time style gives.
QString longDate(const QDateTime& date, const QString& locale = {})
{
    text::DateFormatter formatter;
    if (!locale.isEmpty())
        formatter.setLocale(locale);
    formatter.setDateStyle(text::DateFormatter::Style::Long);
    return formatter.stringFromDate(date);
}

}  // namespace

TEST(ExportImage, CreationKeepsPropertiesAndTakesTheThumbnail)
{
    QImage thumbnail(4, 3, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    QVariantMap properties = hostProperties();
    properties.insert(ExportImage::kExportKeyThumbnailImage, thumbnail);
    ExportImage record(properties);
    EXPECT_TRUE(record.hasImageProperties());
    EXPECT_EQ(record.NSImage().size(), QSize(4, 3));
    EXPECT_EQ(record.versionName(), QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(record.hostProgram(), 0);
    EXPECT_EQ(record.editableVersionID(), QString());
    EXPECT_FALSE(record.imageAttributes().has_value());
    EXPECT_TRUE(record.CGImage().isNull());

    ExportImage rendered;
    EXPECT_FALSE(rendered.hasImageProperties());
    EXPECT_TRUE(rendered.imageProperties().isEmpty());
    EXPECT_EQ(rendered.versionName(), QString());
}

TEST(ExportImage, SettersReplaceValuesAndTheFileIsTheMetadataSource)
{
    ExportImage record(hostProperties());
    record.setFilename(QStringLiteral("/library/Versions/v2.tif"));
    record.setVersionID(QStringLiteral("v1"));
    record.setEditableVersionID(QStringLiteral("v2"));
    record.setIndex(3);
    record.setHostProgram(ExportImage::kRenderedImage);
    record.setImageSize(foundation::Size(640, 480));
    record.setImageAttributes(QVariantMap{{"Key", 1}});
    EXPECT_EQ(record.metadataSourcePath(), QStringLiteral("/library/Versions/v2.tif"));
    EXPECT_EQ(record.versionID(), QStringLiteral("v1"));
    EXPECT_EQ(record.editableVersionID(), QStringLiteral("v2"));
    EXPECT_EQ(record.index(), 3u);
    EXPECT_EQ(record.hostProgram(), 4);
    EXPECT_EQ(record.imageSize(), foundation::Size(640, 480));
    EXPECT_EQ(record.imageAttributes()->value("Key").toInt(), 1);
    record.setImageAttributes(std::nullopt);
    EXPECT_FALSE(record.imageAttributes().has_value());
}

TEST(ExportImage, ANullPreviewImageIsLoggedAndStoredAsNone)
{
    PreferencesAndLog log;
    QImage thumbnail(2, 2, QImage::Format_RGB32);
    ExportImage record;
    record.setNSImage(thumbnail);
    record.setNSImage(QImage());
    EXPECT_TRUE(record.NSImage().isNull());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ExportImage.setNSImage new image is nil")));
}

TEST(ExportImage, PerImageTextsAreStoredByTagAndRemovedByNone)
{
    ExportImage record;
    const auto before = record.attributedStringWithTag(7);
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->has_value());
    EXPECT_TRUE(record.setAttributedStringWithTag(text::AttributedString(QStringLiteral("Anna")), 7));
    ASSERT_TRUE(record.attributedString(7).has_value());
    EXPECT_EQ(record.attributedString(7)->string(), QStringLiteral("Anna"));
    EXPECT_FALSE(record.attributedString(8).has_value());
    record.setAttributedString(std::nullopt, 7);
    const auto answer = record.attributedStringWithTag(7);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST(ExportImage, FieldNamesAreResolvedInOrder)
{
    const QVariantMap iptc{{"ObjectName", QStringLiteral("Canal")},
                           {"Headline", QStringLiteral("Morning")},
                           {"Keywords", QStringList{"boats", "harbour"}}};
    QVariantMap exif{{"Model", QStringLiteral("Nikon D750")}};
    QVariantMap properties = hostProperties(exif, iptc);
    properties.insert(ExportImage::kExportKeyUniqueID, QStringLiteral("v9"));
    ExportImage record(properties);
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
        {"kExportKeyVersionName", "Harbour at dawn"},
        {"Version", "Harbour at dawn"},
        {"VersionName", "Harbour at dawn"},
        {"Project", "Coast"},
        {"ProjectName", "Coast"},
        {"kExportKeyUniqueID", "v9"},
        {"Headline", "Morning"},
        {"Title", "Canal"},  // no "Title": the object name
        {"Keywords", "boats, harbour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(record.textStringFromIPTCField(QLatin1String(c.field)), QString::fromUtf8(c.text)) << c.field;

    // A host key the properties do not hold is none, not an EXIF token.
    EXPECT_TRUE(record.textStringFromIPTCField(QStringLiteral("kExportKeyMissing"))->isNull());
    // Neither host key nor IPTC field: the EXIF field of that name.
    IFEXIFFormatter formatter;
    formatter.setEXIFFormat(QStringLiteral("<Model>"));
    const QString model = formatter.stringFromEXIFDictionary(properties);
    EXPECT_TRUE(model.contains(QStringLiteral("Nikon D750"))) << model.toStdString();
    EXPECT_EQ(record.textStringFromIPTCField(QStringLiteral("Model")), model);
}

TEST(ExportImage, TitleIsTakenBeforeTheObjectName)
{
    ExportImage record(hostProperties({}, {{"Title", QStringLiteral("Own title")}, {"ObjectName", QStringLiteral("Canal")}}));
    EXPECT_EQ(record.textStringFromIPTCField(QStringLiteral("Title")), QStringLiteral("Own title"));
}

TEST(ExportImage, WithoutPropertiesEveryFieldAndDateIsNoneAndTheSummaryEmpty)
{
    PreferencesAndLog preferences;
    ExportImage record;
    record.setHostProgram(ExportImage::kRenderedImage);
    for (const char* field : {"Title", "Version", "Model", "kExportKeyVersionName"}) {
        const auto answer = record.textStringFromIPTCField(QLatin1String(field));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->isNull()) << field;
    }
    EXPECT_TRUE(record.textStringFromEXIFField(QStringLiteral("ImageDate"))->isNull());
    EXPECT_EQ(record.textStringFromEXIF(), QString());
    EXPECT_TRUE(record.textStringFromEXIFWithFormat(QStringLiteral("<Model>")).has_value());
}

TEST(ExportImage, CaptureDatesAreFoundInOrderAndReadInThePOSIXLocale)
{
    const QDateTime local(QDate(2011, 3, 5), QTime(18, 4));
    const QDateTime hostDate(QDate(2012, 7, 1), QTime(9, 30, 15, 250));
    const struct {
        const char* name;
        QVariantMap properties;
        QDateTime expected;
    } cases[] = {
        {"EXIF text", hostProperties({{"DateTimeOriginal", "2011:03:05 18:04:00"}}), local},
        {"dashes", hostProperties({{"DateTimeOriginal", "2011-03-05 18:04:00"}}), local},
        {"host date first", hostProperties({{"ImageDate", hostDate}, {"DateTimeOriginal", "2011:03:05 18:04:00"}}),
         hostDate.addMSecs(-250)},
        {"zone offset", hostProperties({{"DateTimeOriginal", "2011:03:05 18:04:00 +0200"}}),
         QDateTime(QDate(2011, 3, 5), QTime(16, 4), Qt::UTC)},
        {"TIFF date", QVariantMap{{"{TIFF}", QVariantMap{{"DateTime", "2011:03:05 18:04:00"}}}}, local},
        {"unreadable", hostProperties({{"DateTimeOriginal", "March 2011"}}), QDateTime()},
        {"a number", hostProperties({{"DateTimeOriginal", 2011}}), QDateTime()},
        {"none", hostProperties(), QDateTime()},
    };
    for (const auto& c : cases) {
        const QDateTime date = ExportImage::captureDate(c.properties);
        EXPECT_EQ(date.isValid(), c.expected.isValid()) << c.name;
        if (c.expected.isValid()) {
            EXPECT_EQ(date.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.name;
        }
    }
}

TEST(ExportImage, CaptureDateTextFollowsTheDatePreferences)
{
    PreferencesAndLog preferences;
    auto& defaults = PreferencesAndLog::defaults();
    ExportImage record(hostProperties({{"DateTimeOriginal", "2011:03:05 18:04:00"}}));
    const QDateTime date(QDate(2011, 3, 5), QTime(18, 4));

    // No preferences: the long date of the current locale, no time.
    EXPECT_EQ(record.textStringFromEXIFField(QStringLiteral("ImageDate")), longDate(date));
    EXPECT_TRUE(record.textStringFromEXIFField(QStringLiteral("DateTimeOriginal"))->isNull());

    defaults.setObject(QStringLiteral("en_US"), IFDefaultsKey::FormatLocale);
    EXPECT_EQ(record.textStringFromEXIFField(QStringLiteral("ImageDate")), QStringLiteral("March 5, 2011"));

    defaults.setInteger(1, IFDefaultsKey::EXIFDateStyle);
    defaults.setInteger(1, IFDefaultsKey::EXIFTimeStyle);
    text::DateFormatter shortStyles;
    shortStyles.setLocale(QStringLiteral("en_US"));
    shortStyles.setDateStyle(text::DateFormatter::Style::Short);
    shortStyles.setTimeStyle(text::DateFormatter::Style::Short);
    EXPECT_EQ(record.textStringFromEXIFField(QStringLiteral("ImageDate")), shortStyles.stringFromDate(date));

    defaults.setObject(QStringLiteral("yyyy.MM.dd HH:mm"), IFDefaultsKey::EXIFDateFormat);
    EXPECT_EQ(record.textStringFromEXIFField(QStringLiteral("ImageDate")), QStringLiteral("2011.03.05 18:04"));
    // A pattern stored empty gives an empty text, not the styles.
    defaults.setObject(QString(QLatin1String("")), IFDefaultsKey::EXIFDateFormat);
    const auto empty = record.textStringFromEXIFField(QStringLiteral("ImageDate"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->isNull());
}

TEST(ExportImage, AYearIsReadAsWrittenWhateverTheUsersCalendar)
{
    PreferencesAndLog preferences;
    const QLocale held;
    // The Thai locale counts years in the Buddhist era: 2011 read in it would be another year.
    QLocale::setDefault(QLocale(QStringLiteral("th_TH")));
    PreferencesAndLog::defaults().setObject(QStringLiteral("en_US"), IFDefaultsKey::FormatLocale);
    ExportImage record(hostProperties({{"DateTimeOriginal", "2011:03:05 18:04:00"}}));
    const auto text = record.textStringFromEXIFField(QStringLiteral("ImageDate"));
    QLocale::setDefault(held);
    EXPECT_EQ(text, QStringLiteral("March 5, 2011"));
}

TEST(ExportImage, ExposureSummaryParts)
{
    PreferencesAndLog preferences;
    const struct {
        QVariantMap exif;
        const char* line;
    } cases[] = {
        {{{"FocalLength", 50}, {"ApertureValue", 2.8}, {"ShutterSpeed", 1.0 / 250}, {"ExposureBiasValue", 0.3}, {"ISOSpeedRating", 200}},
         "50mm \u0192/2.8 1/250s +0.3ev ISO200"},
        {{{"ShutterSpeed", 0.5}}, "1/2s"},
        {{{"ShutterSpeed", 0.6}}, "0.6sec"},
        {{{"ShutterSpeed", 2.0}}, "2.0sec"},
        {{{"ShutterSpeed", 0.0}}, ""},
        {{{"ApertureValue", 8.0}}, "\u0192/8 "},
        {{{"ApertureValue", 5.6}}, "\u0192/5.6 "},
        {{{"ExposureBiasValue", 0.0}}, " 0ev"},
        {{{"ExposureBiasValue", -0.7}}, " -0.7ev"},
        {{{"FocalLength", 50.9}, {"FocalLenIn35mmFilm", 75}}, "75mm "},
        {{{"ISOSpeedRating", QStringLiteral("1600")}}, " ISO1600"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.exif), QString::fromUtf8(c.line)) << c.line;

    PreferencesAndLog::defaults().setBool(true, IFDefaultsKey::UseEXIFFocalLength);
    EXPECT_EQ(summary({{"FocalLength", 50.9}, {"FocalLenIn35mmFilm", 75}}), QStringLiteral("50mm "));
    EXPECT_EQ(summary({{"FocalLenIn35mmFilm", 75}}), QString());
}

TEST(ExportImage, FormatsExpandOverTheRecordsProperties)
{
    ExportImage record(hostProperties({{"Model", QStringLiteral("Nikon D750")}}));
    EXPECT_TRUE(record.textStringFromEXIFWithFormat(QStringLiteral("<Model>"))->contains(QStringLiteral("Nikon D750")));
}

TEST(ExportImage, PixelsAreDecodedUprightOnceAndDroppedByClearCaches)
{
    PreferencesAndLog log;
    ExportImage record(hostProperties());
    record.setIndex(5);
    // Stored turned (tag 6), the picture is 120 x 80 upright with red at the top left.
    record.setFilename(testsupport::fixturePath(QStringLiteral("road/oriented-6.jpg")));
    const gfx::Image image = record.CGImageLoadIfAbsent();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 120);
    EXPECT_EQ(image.height(), 80);
    const QColor topLeft = image.qimage().pixelColor(5, 5);
    EXPECT_GT(topLeft.red(), 180);
    EXPECT_LT(topLeft.green(), 80);
    EXPECT_EQ(record.imageType(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(record.CGImage().qimage().constBits(), image.qimage().constBits());
    EXPECT_EQ(record.CGImageLoadIfAbsent().qimage().constBits(), image.qimage().constBits());

    record.clearCaches();
    EXPECT_TRUE(record.CGImage().isNull());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ExportImage.clearCaches for image: 5")));
    log.lines().clear();
    record.clearCaches();
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ExportImage, NoFileOrNoImageCachesNothing)
{
    PreferencesAndLog log;
    ExportImage record(hostProperties());
    EXPECT_TRUE(record.CGImageLoadIfAbsent().isNull());
    record.setFilename(QStringLiteral("/nonexistent/photo.jpg"));
    EXPECT_TRUE(record.CGImageLoadIfAbsent().isNull());
    EXPECT_TRUE(record.CGImage().isNull());

    // Over the image layer's pixel limit: refused, not decoded.
    const qint64 held = imageio::ImageSource::maximumPixelCount();
    imageio::ImageSource::setMaximumPixelCount(1000);
    record.setFilename(testsupport::fixturePath(QStringLiteral("road/oriented-1.jpg")));
    EXPECT_TRUE(record.CGImageLoadIfAbsent().isNull());
    imageio::ImageSource::setMaximumPixelCount(held);
    EXPECT_FALSE(record.CGImageLoadIfAbsent().isNull());
}

TEST(ExportImage, TheWorkerAndTheMainThreadShareARecord)
{
    PreferencesAndLog log;
    ExportImage record(hostProperties({{"ShutterSpeed", 0.004}}));
    record.setFilename(testsupport::fixturePath(QStringLiteral("road/oriented-3.jpg")));
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(record.CGImageLoadIfAbsent().isNull());
            EXPECT_EQ(record.textStringFromEXIF(), QStringLiteral("1/250s"));
            record.clearCaches();
        }
    });
    for (int i = 0; i < 200; ++i) {
        record.setAttributedString(text::AttributedString(QString::number(i)), i % 4);
        record.setTitle(QString::number(i));
        (void)record.CGImage();
    }
    worker.join();
    EXPECT_EQ(record.title(), QStringLiteral("199"));
}
