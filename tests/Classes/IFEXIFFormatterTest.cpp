/*
 * Checks how a format such as "<FNumber; Alt>" and a dictionary of photo properties become text.
 * Most cases go through expand(), which builds a new formatter, sets the host and the format and
 * then asks for the text, so formatter state does not carry over between them. The host decides
 * which dictionaries are read, the style words pick the variant, and a field without a usable
 * value contributes no text of its own. Capture dates also depend on the default locale and the
 * preferences store, which the tests change and put back. The last test takes the same path with
 * properties read from an image file.
 */
#include "IFEXIFFormatter.h"
#include "IFEXIFToken.h"
#include "IFUserDefaults.h"

#include "TestSupport.h"

#include "imageio/ImageSource.h"
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Shaped like the image-file layer's properties of a photo taken south and west of the origin.
QVariantMap imageFileProperties()
{
    // The GPS numbers are positive and the reference letters S and W carry the sign, so the
    // formatter has to combine the two. The model name has a leading space and a trailing tab that
    // must not reach the output.
    return {
        {"{Exif}", QVariantMap{
                       {"ExposureTime", 0.005},
                       {"FNumber", 2.8f},
                       {"FocalLength", 50.0},
                       {"FocalLenIn35mmFilm", qint64(75)},
                       {"ExposureBiasValue", -0.67f},
                       {"ISOSpeedRatings", QVariantList{qint64(400)}},
                       {"ExposureProgram", qint64(3)},
                       {"MeteringMode", qint64(5)},
                       {"Flash", qint64(0x19)},
                       {"WhiteBalance", qint64(0)},
                       {"LightSource", qint64(1)},
                       {"DateTimeOriginal", "2009:06:14 10:21:05"},
                   }},
        {"{TIFF}", QVariantMap{{"Model", " Nikon D300s\t"}}},
        {"{ExifAux}", QVariantMap{{"LensModel", "18.0-200.0 mm f/3.5-5.6"}}},
        {"{GPS}", QVariantMap{{"Latitude", 34.6037}, {"LatitudeRef", "S"},
                              {"Longitude", 58.3816}, {"LongitudeRef", "W"}}},
    };
}

// The host has to match the shape of the dictionary: the default reads nested groups such as
// "{Exif}", while IFEXIFHostLibrary expects the flat dictionary of a library photo.
QString expand(const QString& format, const QVariantMap& properties, unsigned host = IFEXIFHostImageSource)
{
    IFEXIFFormatter formatter;
    formatter.setHostProgram(host);
    formatter.setEXIFFormat(format);
    return formatter.stringFromEXIFDictionary(properties);
}

QVariantMap exifOnly(const QVariantMap& exif)
{
    return {{"{Exif}", exif}};
}

// The expected text is UTF-8 and is decoded before comparing, because it holds signs such as ƒ and
// ⅔.
struct FormatCase {
    const char* format;
    const char* expected;
};

}  // namespace

TEST(IFEXIFFormatter, BundledResourceIsFound)
{
    // Units, prefixes and some of the value names expected further down come from this resource,
    // so when it is not found, other tests fail along with this one.
    const QVariantMap resource = IFEXIFFormatter::bundledEXIFFormatDictionary();
    EXPECT_TRUE(resource.contains("ShutterSpeedValue"));
    EXPECT_TRUE(resource.value("MeteringMode").toMap().contains("Mapping"));
}

TEST(IFEXIFFormatter, EveryFieldOfAnImageFile)
{
    // An exposure of 0.005 s is shown as 1 / 0.005 = 200, hence 1/200. Alt switches the source or
    // the notation: 75 for the 35 mm equivalent in place of 50, f/ in place of ƒ/, ⅔ in place of
    // 0.7. LightSource holds a value yet writes nothing, whereas FocalLenIn35mmFilm writes its
    // bare number. Latitude 34.6037 leaves 0.6037 * 60 = 36.222 minutes, and 0.222 * 60 = 13.32
    // seconds.
    const FormatCase cases[] = {
        {"<FocalLength>", "50mm"},
        {"<FocalLength; Alt>", "75mm"},
        {"<FNumber>", "\u0192/2.8"},
        {"<ApertureValue; Alt>", "f/2.8"},
        {"<ShutterSpeedValue; Short>", "1/200"},
        {"<ShutterSpeedValue>", "1/200s"},
        {"<ShutterSpeedValue; Long>", "1/200th"},
        {"<ShutterSpeedValue; Custom>", "1/200s"},
        {"<ExposureTime>", "1/200s"},
        {"<ExposureBiasValue>", "-0.7 ev"},
        {"<ExposureBiasValue; Long>", "-0.7 EV"},
        {"<ExposureBiasValue; Long, Alt>", "-\u2154 EV"},
        {"<ISOSpeedRatings>", "ISO 400"},
        {"<ISOSpeedRatings; Short>", "ISO400"},
        {"<ExposureProgram>", "Aperture priority"},
        {"<MeteringMode>", "Pattern"},
        {"<Flash>", "Flash fired, auto mode"},
        {"<WhiteBalance>", "Auto white balance"},
        {"<LightSource>", ""},
        {"<Model>", "Nikon D300s"},
        {"<LensModel>", "18.0-200.0 mm f/3.5-5.6"},
        {"<FocalLenIn35mmFilm>", "75"},
        {"<GPSPosition>", "34\u00B0 36' 13.320\" S  58\u00B0 22' 53.760\" W"},
        {"<GPSPosition; Short>", "34\u00B036'13.320\" S  58\u00B022'53.760\" W"},
        {"<GPSPosition; Alt>", "-34.603700, -58.381600"},
        {"<SP>", " "},
        {"<CR>", "\n"},
    };
    const QVariantMap properties = imageFileProperties();
    for (const FormatCase& c : cases)
        EXPECT_EQ(expand(c.format, properties), QString::fromUtf8(c.expected)) << c.format;
}

TEST(IFEXIFFormatter, LiteralsSpacingAndSeparation)
{
    // An underscore in literal text stands for a space, and leading white space is dropped while a
    // trailing space stays. Neighbouring fields are parted by one space, but none is added where
    // the text already ends in a space or line break. An unknown field or an empty "<>" leaves no
    // gap behind, and a last field without its closing bracket is still expanded.
    const FormatCase cases[] = {
        {"", ""},
        {" \n\t Hello_world ", "Hello world "},
        {kIFDefaultEXIFFormat, "50mm \u0192/2.8 1/200s -0.7 ev ISO 400"},
        {"<FocalLength><FNumber>", "50mm \u0192/2.8"},
        {"<FocalLength>_<FNumber>", "50mm \u0192/2.8"},
        {"<SP><FNumber>", " \u0192/2.8"},
        {"<CR><FNumber>", "\n\u0192/2.8"},
        {"ISO:<ISOSpeedRatings>", "ISO: ISO 400"},
        {"at <FNumber>", "at \u0192/2.8"},
        {"<NoSuchField><FNumber>", "\u0192/2.8"},
        {"<FNumber>, <Model", "\u0192/2.8, Nikon D300s"},
        {"<>x", "x"},
    };
    const QVariantMap properties = imageFileProperties();
    for (const FormatCase& c : cases)
        EXPECT_EQ(expand(c.format, properties), QString::fromUtf8(c.expected)) << c.format;

    // A field with a rule of its own still asks for a space when it has no value; a plain field does not.
    EXPECT_EQ(expand("<Flash><FNumber>", exifOnly({{"FNumber", 8.0}})), QString::fromUtf8(" \u0192/8"));
    EXPECT_EQ(expand("<Lens><FNumber>", exifOnly({{"FNumber", 8.0}})), QString::fromUtf8("\u0192/8"));
}

TEST(IFEXIFFormatter, ExposureTimeAndAperture)
{
    struct Case {
        QVariantMap exif;
        const char* format;
        const char* expected;
    };
    // Times up to 0.5 s are written as a fraction, so 0.004 gives 1 / 0.004 = 250, and 0.6 and
    // above are written as decimals. Zero and negative times give nothing. The two APEX
    // conversions are time = 2^-Tv and f-number = 2^(Av / 2): 2^(6 / 2) = 8 and 2^(2.97 / 2) is
    // about 2.8. Where both kinds are present, the APEX value alone would give another result, 1/2
    // s or ƒ/8, which shows which one was used.
    const Case cases[] = {
        {{{"ExposureTime", 0.004}}, "<ShutterSpeedValue>", "1/250s"},
        {{{"ExposureTime", 0.5}}, "<ShutterSpeedValue>", "1/2s"},
        {{{"ExposureTime", 0.6}}, "<ShutterSpeedValue>", "0.6s"},
        {{{"ExposureTime", 2.0}}, "<ShutterSpeedValue; Long>", "2.0 sec"},
        {{{"ExposureTime", 0.0}}, "<ShutterSpeedValue>", ""},
        {{{"ExposureTime", -1.0}}, "<ShutterSpeedValue>", ""},
        // APEX: Tv = log2(200) is 1/200 s; an ExposureTime next to it wins.
        {{{"ShutterSpeedValue", std::log2(200.0)}}, "<ShutterSpeedValue>", "1/200s"},
        {{{"ShutterSpeedValue", 1.0}, {"ExposureTime", 0.008}}, "<ShutterSpeedValue>", "1/125s"},
        {{{"ShutterSpeed", 0.25}}, "<ShutterSpeed>", "1/4s"},
        {{{"FNumber", 8.0}}, "<FNumber>", "\u0192/8"},
        {{{"FNumber", 2.8f}}, "<FNumber; Alt>", "f/2.8"},
        // APEX: Av = 6 is f/8, Av = 2.97 is f/2.8; an FNumber next to it wins.
        {{{"ApertureValue", 6.0}}, "<ApertureValue>", "\u0192/8"},
        {{{"ApertureValue", 2.97}}, "<FNumber>", "\u0192/2.8"},
        {{{"ApertureValue", 6.0}, {"FNumber", 5.6}}, "<ApertureValue>", "\u0192/5.6"},
        {{{"FNumber", "abc"}}, "<FNumber>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.format, exifOnly(c.exif)), QString::fromUtf8(c.expected)) << c.format;
}

TEST(IFEXIFFormatter, ExposureBiasDecimalAndFraction)
{
    struct Case {
        float bias;
        const char* decimal;
        const char* fraction;
    };
    // Alt rounds to the nearest of 0, ⅓, ½, ⅔ and 1 beyond the whole number. So 0.4 goes to ⅓
    // (0.07 away, against 0.1 to ½), 0.8 to ⅔ (0.13 against 0.2 to 1) and 0.9 to a full 1. A value
    // that rounds to zero loses its sign, as -0.1 does, while the decimal form keeps it.
    const Case cases[] = {
        {0.0f, "0 ev", "0 ev"},
        {0.33f, "+0.3 ev", "+\u2153 ev"},
        {0.4f, "+0.4 ev", "+\u2153 ev"},
        {0.8f, "+0.8 ev", "+\u2154 ev"},
        {-1.7f, "-1.7 ev", "-1\u2154 ev"},
        {-0.67f, "-0.7 ev", "-\u2154 ev"},
        {0.6667f, "+0.7 ev", "+\u2154 ev"},
        {-1.5f, "-1.5 ev", "-1\u00BD ev"},
        {2.0f, "+2.0 ev", "+2 ev"},
        {0.9f, "+0.9 ev", "+1 ev"},
        {-0.1f, "-0.1 ev", "0 ev"},
    };
    for (const Case& c : cases) {
        const QVariantMap properties = exifOnly({{"ExposureBiasValue", c.bias}});
        EXPECT_EQ(expand("<ExposureBiasValue>", properties), QString::fromUtf8(c.decimal)) << c.bias;
        EXPECT_EQ(expand("<ExposureBiasValue; Alt>", properties), QString::fromUtf8(c.fraction)) << c.bias;
    }
}

TEST(IFEXIFFormatter, FlashFollowsTheFiredBit)
{
    // Bit 0 says whether the flash fired, and without it the other bits add no words: 0x18 reads
    // the same as 0x00. With it set, 0x19 adds auto mode, 0x09 compulsory mode and 0x41 red-eye
    // reduction; 0x59 is 0x19 plus 0x40 and lists both notes.
    const std::pair<qint64, const char*> cases[] = {
        {0x00, "Flash did not fire"},
        {0x01, "Flash fired"},
        {0x10, "Flash did not fire"},
        {0x18, "Flash did not fire"},
        {0x20, "Flash did not fire"},
        {0x19, "Flash fired, auto mode"},
        {0x09, "Flash fired, compulsory flash mode"},
        {0x41, "Flash fired, red-eye reduction mode"},
        {0x59, "Flash fired, auto mode, red-eye reduction mode"},
    };
    for (const auto& [flash, expected] : cases)
        EXPECT_EQ(expand("<Flash>", exifOnly({{"Flash", flash}})), QString::fromUtf8(expected)) << flash;
}

TEST(IFEXIFFormatter, ValueNamesWithoutAResource)
{
    IFEXIFFormatter formatter;
    // An empty dictionary takes the place of the bundled one, leaving just the names the formatter
    // knows by itself. A value outside that small set, such as exposure program 2, gives empty
    // text and not the raw number.
    formatter.setEXIFFormatDictionary({});
    formatter.setHostProgram(IFEXIFHostImageSource);
    const std::tuple<const char*, qint64, const char*> cases[] = {
        {"ExposureProgram", 1, "Manual"},
        {"ExposureProgram", 2, ""},
        {"MeteringMode", 2, "Center average"},
        {"MeteringMode", 9, ""},
        {"WhiteBalance", 1, "Manual white balance"},
    };
    for (const auto& [field, value, expected] : cases) {
        formatter.setEXIFFormat(QStringLiteral("<%1>").arg(field));
        EXPECT_EQ(formatter.stringFromEXIFDictionary(exifOnly({{field, value}})), QString::fromUtf8(expected))
            << field << value;
    }
    // Without the resource there are no prefixes and suffixes either.
    formatter.setEXIFFormat("<ISOSpeedRatings><FocalLength>");
    // The focal length is cut to whole millimetres, not rounded: 35.7 gives 35. The space between
    // the fields does not depend on the resource.
    EXPECT_EQ(formatter.stringFromEXIFDictionary(exifOnly({{"ISOSpeedRatings", QVariantList{qint64(200)}},
                                                           {"FocalLength", 35.7}})),
              "200 35");
}

TEST(IFEXIFFormatter, HostLibraryPropertiesAndSignedCoordinates)
{
    // Library photos keep everything in one flat dictionary. The names and types differ from an
    // image file: ShutterSpeed is in seconds, ISOSpeedRating is singular and a string, and the
    // coordinates carry their own sign with no reference letters, so -27.46778 has to become S.
    const QVariantMap host{{"kExportKeyEXIFProperties",
                            QVariantMap{{"ShutterSpeed", 0.25f}, {"FNumber", 2.8f},
                                        {"ISOSpeedRating", "400"}, {"Latitude", -27.46778},
                                        {"Longitude", 153.02778}, {"Model", "Nikon D300s"}}}};
    EXPECT_EQ(expand("<ShutterSpeedValue> <ISOSpeedRatings>", host, IFEXIFHostLibrary), "1/4s ISO 400");
    EXPECT_EQ(expand("<GPSPosition>", host, IFEXIFHostLibrary),
              QString::fromUtf8("27\u00B0 28' 4.008\" S  153\u00B0 1' 40.008\" E"));
    // The image file's dictionaries are not read for host-library photos, nor anything for other hosts.
    EXPECT_EQ(expand("<FNumber>", imageFileProperties(), IFEXIFHostLibrary), "");
    EXPECT_EQ(expand("<FNumber>", host, 7), "");
    // An empty ISO list writes nothing at all.
    EXPECT_EQ(expand("<ISOSpeedRatings>", exifOnly({{"ISOSpeedRatings", QVariantList{}}})), "");
}

TEST(IFEXIFFormatter, DegreesMinutesSeconds)
{
    struct Case {
        unsigned style;
        double latitude;
        double longitude;
        const char* expected;
    };
    // At exactly zero there is no hemisphere letter, but the space before it stays, which is why
    // the first coordinate is followed by three spaces and the second ends in one. Short removes
    // the spaces inside a coordinate but keeps the one before the letter.
    const Case cases[] = {
        {IFEXIFStylePlain, -27.46778, 153.02778, "27\u00B0 28' 4.008\" S  153\u00B0 1' 40.008\" E"},
        {IFEXIFStyleShort, -27.46778, 153.02778, "27\u00B028'4.008\" S  153\u00B01'40.008\" E"},
        {IFEXIFStylePlain, 0.0, 0.0, "0\u00B0 0' 0.000\"   0\u00B0 0' 0.000\" "},
        // 59.99996″ shows as 60.000″ unless carried: 11° 0′ 0″ and 0° 59′ 60″ → 1° 0′ 0″.
        {IFEXIFStylePlain, 10.99999999, -0.99999999, "11\u00B0 0' 0.000\" N  1\u00B0 0' 0.000\" W"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IFEXIFFormatter::gpsPositionFormat(c.style, c.latitude, c.longitude), QString::fromUtf8(c.expected))
            << c.latitude << ", " << c.longitude;
    }
    unsigned degrees = 0, minutes = 0;
    double seconds = 0;
    // The results come back through the three reference arguments: 27.5 is 27 degrees and 0.5 * 60
    // = 30 minutes, with the seconds left at zero apart from floating-point error.
    EXPECT_TRUE(IFEXIFFormatter::coordinateConverteDegrees(27.5, degrees, minutes, seconds));
    EXPECT_EQ(degrees, 27u);
    EXPECT_EQ(minutes, 30u);
    EXPECT_NEAR(seconds, 0.0, 1e-9);
}

TEST(IFEXIFFormatter, GPSPositionNeedsBothCoordinates)
{
    const QVariantMap onlyLatitude{{"{GPS}", QVariantMap{{"Latitude", 10.0}, {"LatitudeRef", "N"}}}};
    EXPECT_EQ(expand("<GPSPosition>", onlyLatitude), "");
    // A coordinate missing from the EXIF dictionary sends both to the GPS dictionary.
    QVariantMap mixed = imageFileProperties();
    // The latitude 1.0 must not be paired with the longitude of the GPS dictionary, since that
    // would name a place the photo was not taken at.
    mixed["{Exif}"] = QVariantMap{{"Latitude", 1.0}};
    EXPECT_EQ(expand("<GPSPosition; Alt>", mixed), "-34.603700, -58.381600");
}

TEST(IFEXIFFormatter, CaptureDatesAreReadInThePOSIXLocale)
{
    const QLocale saved;
    // A default locale with other digits and month names shows that parsing does not depend on the
    // user's settings.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QDateTime local = IFEXIFFormatter::dateFromString("2009:06:14 10:21:05");
    const QDateTime dashed = IFEXIFFormatter::dateFromString("2009-06-14 10:21:05");
    const QDateTime zoned = IFEXIFFormatter::dateFromString("2009:06:14 10:21:05 -0330");
    const QVariant fromDictionary =
        IFEXIFFormatter::exifValueForField("ImageDate", {{"DateTimeOriginal", "2009:06:14 10:21:05"}});
    // Parsing is finished here, so the default goes back before the checks and later tests do not
    // run under the Arabic locale.
    QLocale::setDefault(saved);

    EXPECT_EQ(local, QDateTime(QDate(2009, 6, 14), QTime(10, 21, 5)));
    EXPECT_EQ(dashed, local);
    // An offset of -0330 is behind UTC, so 10:21:05 plus 3:30 is 13:51:05.
    EXPECT_EQ(zoned.toUTC(), QDateTime(QDate(2009, 6, 14), QTime(13, 51, 5), QTimeZone::utc()));
    EXPECT_EQ(fromDictionary.toDateTime(), local);
    for (const char* bad : {"", "yesterday", "2009:06:14", "2009:13:14 10:21:05", "2009:06:14 10:21:05 X0200"})
        EXPECT_FALSE(IFEXIFFormatter::dateFromString(bad).isValid()) << bad;
    // "ImageDate" wins over "DateTimeOriginal"; a date object keeps whole seconds; other kinds give none.
    const QDateTime precise(QDate(2020, 1, 2), QTime(3, 4, 5, 678));
    EXPECT_EQ(IFEXIFFormatter::exifValueForField("ImageDate", {{"ImageDate", precise},
                                                               {"DateTimeOriginal", "2009:06:14 10:21:05"}})
                  .toDateTime(),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    EXPECT_FALSE(IFEXIFFormatter::exifValueForField("ImageDate", {{"ImageDate", 12}}).isValid());
}

namespace {

// Binds the preferences store to an empty domain in a private folder for the date defaults.
class DateDefaults {
public:
    // The variable is changed before the domain is named, and the destructor goes the other way
    // round, so the named domain is bound only while the variable points to the private folder.
    DateDefaults()
    {
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        store().setPersistentDomainForName("org.orvelle.exif-dates");
    }
    ~DateDefaults()
    {
        store().setPersistentDomainForName({});
        // A null value means the variable was not set at all, and it is then removed again instead
        // of being left behind as an empty one.
        if (m_savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }
    static IFUserDefaults& store() { return IFUserDefaults::standardUserDefaults(); }

private:
    // Created before the constructor body runs and removed after the destructor body, so the
    // folder exists for as long as the domain is bound.
    QTemporaryDir m_config;
    QByteArray m_savedConfig;
};

}  // namespace

TEST(IFEXIFFormatter, CaptureDateStyles)
{
    DateDefaults defaults;
    IFUserDefaults& store = DateDefaults::store();
    // The locale is fixed so that the English texts below do not depend on the machine. The
    // settings add up from here on, so the order of the steps matters.
    store.setObject("en_US", IFDefaultsKey::FormatLocale);
    const QVariantMap properties = imageFileProperties();

    EXPECT_EQ(expand("<ImageDate>", properties), "June 14, 2009");
    EXPECT_EQ(expand("<ImageDate; Short>", properties), "Jun 14, 2009");
    const QString withTime = expand("<ImageDate; Long>", properties);
    // Just the date at the start and the clock time are checked, which leaves the wording between
    // them open.
    EXPECT_TRUE(withTime.startsWith("June 14, 2009")) << withTime.toStdString();
    EXPECT_TRUE(withTime.contains("10:21:05")) << withTime.toStdString();
    // Custom without a pattern and without styles is a long date; with styles, those styles.
    EXPECT_EQ(expand("<ImageDate; Custom>", properties), "June 14, 2009");
    store.setInteger(1, IFDefaultsKey::EXIFDateStyle);
    EXPECT_EQ(expand("<ImageDate; Custom>", properties), "6/14/09");
    store.setInteger(1, IFDefaultsKey::EXIFTimeStyle);
    EXPECT_TRUE(expand("<ImageDate; Custom>", properties).contains("10:21"));
    // The two styles set above are still stored, so this also shows that a pattern takes
    // precedence over them.
    store.setObject("yyyy.MM.dd HH:mm", IFDefaultsKey::EXIFDateFormat);
    EXPECT_EQ(expand("<ImageDate; Custom>", properties), "2009.06.14 10:21");
    // The date text carries no prefix or suffix, and the locale default changes the language.
    store.setObject("de_DE", IFDefaultsKey::FormatLocale);
    // The stored pattern has no effect here, because the plain style does not use it.
    EXPECT_EQ(expand("<ImageDate>", properties), "14. Juni 2009");
    EXPECT_EQ(expand("<ImageDate>", exifOnly({{"DateTimeOriginal", "not a date"}})), "");
}

TEST(IFEXIFFormatter, PropertiesReadFromAnImageFile)
{
    const auto source = imageio::ImageSource::createWithFile(testsupport::fixturePath("imageio/photo-sw.png"));
    // The pointer is used in the next statement, so a file that cannot be opened has to end the
    // test here.
    ASSERT_NE(source, nullptr);
    const QVariantMap properties = source->propertiesAtIndex(0);
    DateDefaults defaults;
    DateDefaults::store().setObject("en_US", IFDefaultsKey::FormatLocale);
    // A line break placed after a field still gets the separating space in front of it, hence "ISO
    // 200 \n", but the text after the break starts without one.
    EXPECT_EQ(expand(QString(kIFDefaultEXIFFormat) + "<CR><Model>, <Flash><CR><GPSPosition>", properties)
                  .toStdString(),
              "50mm \u0192/2.8 1/250s +0.3 ev ISO 200 \nCanon EOS 5D Mark II, Flash fired, auto mode \n"
              "34\u00B0 36' 13.320\" S  58\u00B0 22' 53.760\" W");
    EXPECT_EQ(expand("<LensModel> <FocalLength; Alt> <ImageDate; Short>", properties).toStdString(),
              "EF50mm f/1.4 USM 75mm Jun 14, 2009");
}
