/*
 * Expands a format string such as "<FNumber> <Model>" into text for one photo.
 * stringFromEXIFDictionary walks the format, copies the literal stretches and hands each token to
 * stringForEXIFField, which picks a rule by field name, reads values through lookup and takes
 * wording from the format dictionary. Numeric fields pass through numberValue, so a missing or
 * malformed value ends as empty text rather than an error. Host program, format string and format
 * dictionary are members to be set before expanding; the expanding methods are const and only read
 * them. Token syntax and style bits are parsed by IFEXIFToken.
 */
#include "IFEXIFFormatter.h"

#include "IFEXIFToken.h"
#include "IFUserDefaults.h"
#include "PropertyValues.h"
#include "foundation/PropertyList.h"
#include "text/DateFormatter.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kExifDictionaryKey = QStringLiteral("{Exif}");
const QString kGPSDictionaryKey = QStringLiteral("{GPS}");
const QString kTIFFDictionaryKey = QStringLiteral("{TIFF}");
const QString kExifAuxDictionaryKey = QStringLiteral("{ExifAux}");
const QString kHostEXIFPropertiesKey = QStringLiteral("kExportKeyEXIFProperties");
const QString kEXIFFormatResource = QStringLiteral(":/Orvelle/EXIF-Format.plist");

// A finite number from a number or from text that is a whole number; anything else is none.
std::optional<double> numberValue(const QVariant& value)
{
    double number = 0;
    if (propertyvalues::isNumber(value)) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // The C locale keeps the decimal point a dot whatever the user's language. The trimmed
        // text must parse as a whole: " 2.8 " gives 2.8, while "1/250" and empty text give none.
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Infinities and NaN stop here, so callers can compare and round the result without checking
    // again.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<long long> integerValue(const QVariant& value)
{
    const std::optional<double> number = numberValue(value);
    // The limit lies just under 2^53 (about 9.007e15). Below it a double still holds each whole
    // number exactly and the cast to long long cannot overflow.
    if (!number || std::fabs(*number) > 9.0e15)
        return std::nullopt;
    // Fractions are cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<long long>(std::trunc(*number));
}

QString numberText(double number, int decimals)
{
    // asprintf ignores the user's locale, so the separator is a dot: (2.8, 1) gives "2.8".
    return QString::asprintf("%.*f", decimals, number);
}

// The text form of a value written into a plain field.
QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Float:
        // A float is printed as a float. Widened to double first, 0.1f would come out as
        // 0.10000000149011612.
        return QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return QLocale::c().toString(value.toDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
    case QMetaType::QVariantList: {
        QStringList parts;
        // Elements go through the same rules, nested lists included, so the numbers 100 and 200
        // become "100, 200". An element without a text form still takes its place between the
        // commas.
        for (const QVariant& element : value.toList())
            parts << valueText(element);
        return parts.join(QStringLiteral(", "));
    }
    default:
        if (propertyvalues::isNumber(value))
            return value.toString();
        // A null string tells the ISO rule that there is nothing to show.
        return {};
    }
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces and tabs go; other whitespace stays. If the text is all blanks, begin reaches
    // end, the second loop does not run and the result is empty.
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// EXIF Flash tag: bit 0 fired; bits 3–4 the mode (1 compulsory, 3 auto); bit 6 red-eye reduction.
QString flashText(long long flash)
{
    // Without bit 0 the mode and red-eye bits are ignored, so 0x18 reads as "Flash did not fire".
    if ((flash & 0x01) == 0)
        return QStringLiteral("Flash did not fire");
    QString text = QStringLiteral("Flash fired");
    // Both mode bits have to be tested before bit 3 alone, because 0x18 contains 0x08. For example
    // 0x59 gives "Flash fired, auto mode, red-eye reduction mode", and 0x09 gives the compulsory
    // text.
    if ((flash & 0x18) == 0x18)
        text += QStringLiteral(", auto mode");
    else if (flash & 0x08)
        text += QStringLiteral(", compulsory flash mode");
    if (flash & 0x40)
        text += QStringLiteral(", red-eye reduction mode");
    return text;
}

QString exposureProgramText(long long value)
{
    // Built-in names, used when the format dictionary has no "Mapping" for the field. A number not
    // listed gives empty text.
    switch (value) {
    case 1: return QStringLiteral("Manual");
    case 3: return QStringLiteral("Aperture priority");
    case 4: return QStringLiteral("Shutter priority");
    default: return {};
    }
}

QString meteringModeText(long long value)
{
    switch (value) {
    case 1: return QStringLiteral("Average");
    case 2: return QStringLiteral("Center average");
    case 3: return QStringLiteral("Spot");
    case 4: return QStringLiteral("Multi-spot");
    case 5: return QStringLiteral("Pattern");
    case 6: return QStringLiteral("Partial");
    default: return {};
    }
}

// Exposure bias as a whole number and the nearest of 0, ⅓, ½, ⅔ and 1 stop.
QString fractionalBiasText(double bias)
{
    // Splits the magnitude and leaves the sign for the end, so negative values round like positive
    // ones: -1.33 gives whole 1, fraction 0.33 and finally "-1⅓".
    double whole = std::floor(std::fabs(bias));
    const double fraction = std::fabs(bias) - whole;
    struct Step { double value; const char16_t* glyph; };
    static constexpr Step steps[] = {
        {0.0, u""}, {1.0 / 3.0, u"\u2153"}, {0.5, u"\u00BD"}, {2.0 / 3.0, u"\u2154"}, {1.0, u""},
    };
    const Step* nearest = &steps[0];
    for (const Step& step : steps) {
        // The strict comparison keeps the earlier, smaller step on a tie.
        if (std::fabs(fraction - step.value) < std::fabs(fraction - nearest->value))
            nearest = &step;
    }
    // The last step means the fraction rounds up to a full stop: 1.9 is nearest to 1.0, so whole
    // goes from 1 to 2 and the text is "+2".
    if (nearest->value == 1.0)
        whole += 1.0;
    const QString glyph = QString::fromUtf16(nearest->glyph);
    // Must come before the sign is chosen; otherwise a tiny bias such as -0.1, which rounds to
    // zero, would read "-0".
    if (whole == 0 && glyph.isEmpty())
        return QStringLiteral("0");
    QString text = bias < 0 ? QStringLiteral("-") : QStringLiteral("+");
    // A zero whole part is dropped in front of a glyph, so 0.5 reads "+½" and not "+0½".
    if (whole != 0 || glyph.isEmpty())
        text += numberText(whole, 0);
    return text + glyph;
}

// Hemisphere references of a GPS dictionary turn its unsigned coordinates into signed ones.
double applyReference(double value, const QVariant& reference, QChar negativeLetter, QChar positiveLetter)
{
    const QString ref = reference.toString().trimmed();
    // Without a reference the coordinate keeps the sign it came with.
    if (ref.isEmpty())
        return value;
    // Only the first letter counts, in either case. Taking the magnitude first means a value that
    // is already negative is not flipped back: -27.5 with "S" stays -27.5.
    if (ref[0].toUpper() == negativeLetter)
        return -std::fabs(value);
    if (ref[0].toUpper() == positiveLetter)
        return std::fabs(value);
    return value;
}

QString dmsText(double value, const QString& separator, QChar positive, QChar negative)
{
    unsigned degrees = 0;
    unsigned minutes = 0;
    double seconds = 0;
    // The split needs a non-negative value, so the magnitude goes in and the sign comes back as
    // the hemisphere letter: -27.5 as a latitude gives 27° 30' 0.000" S.
    IFEXIFFormatter::coordinateConverteDegrees(std::fabs(value), degrees, minutes, seconds);
    // Seconds are shown with three decimals; a value that rounds to 60 carries into the minutes.
    long long milliseconds = std::llround(seconds * 1000.0);
    // Works on whole milliseconds so the carry matches what is printed: 59.9996 seconds rounds to
    // 60000, which becomes 0.000 and one more minute. Minute 60 carries into the degrees in the
    // same way.
    if (milliseconds >= 60000) {
        milliseconds -= 60000;
        if (++minutes >= 60) {
            minutes -= 60;
            ++degrees;
        }
    }
    // Exactly zero belongs to neither hemisphere and gets no letter.
    const QString hemisphere = value > 0 ? QString(positive) : value < 0 ? QString(negative) : QString();
    return QString::number(degrees) + QStringLiteral("\u00B0") + separator + QString::number(minutes)
        + QStringLiteral("'") + separator + numberText(double(milliseconds) / 1000.0, 3)
        + QStringLiteral("\" ") + hemisphere;
}

}  // namespace

// Each formatter starts with its own value of the bundled dictionary, so setEXIFFormatDictionary
// changes this formatter only.
IFEXIFFormatter::IFEXIFFormatter()
    : m_exifFormatDictionary(bundledEXIFFormatDictionary())
{
}

const QVariantMap& IFEXIFFormatter::bundledEXIFFormatDictionary()
{
    // Initialisation of a local static runs once even when several threads arrive together. If the
    // resource cannot be opened the map stays empty for the rest of the process, and prefixes and
    // suffixes are simply blank.
    static const QVariantMap dictionary = [] {
        QFile file(kEXIFFormatResource);
        if (!file.open(QIODevice::ReadOnly))
            return QVariantMap();
        return foundation::propertyListFromData(file.readAll()).toMap();
    }();
    return dictionary;
}

QString IFEXIFFormatter::stringFromEXIFDictionary(const QVariantMap& imageProperties) const
{
    const QString& format = m_exifFormatString;
    QString result;
    qsizetype pos = 0;
    // Whitespace and line breaks at the very start of the format are not part of the text.
    while (pos < format.size() && format[pos].isSpace())
        ++pos;
    // Says whether the next token needs a space in front. It starts false so the result does not
    // open with a space.
    bool separate = false;
    while (pos < format.size()) {
        const qsizetype open = format.indexOf(u'<', pos);
        const qsizetype literalEnd = open < 0 ? format.size() : open;
        if (literalEnd > pos) {
            // After a token, pos still stands on its ">", which is stripped here. Between adjacent
            // tokens, as in "<FNumber><Model>", nothing remains, so separate keeps the value the
            // first token gave it and the two are set apart.
            QString literal = IFEXIFToken::stripAngleBrackets(format.mid(pos, literalEnd - pos));
            if (!literal.isEmpty()) {
                // An underscore in the format stands for a space, so a literal underscore cannot
                // be printed.
                literal.replace(u'_', u' ');
                result += literal;
                const QChar last = literal.back();
                // Literal text ending in one of these marks gets a space before the next token.
                // After any other ending, such as "(" or a space, the token follows directly.
                separate = last == u';' || last == u':' || last == u',' || last == u'.';
            }
        }
        pos = literalEnd;
        if (pos >= format.size())
            break;
        const qsizetype close = format.indexOf(u'>', pos);
        // A token without ">" runs to the end of the format, and the loop then stops.
        const qsizetype tokenEnd = close < 0 ? format.size() : close;
        const QString tokenText = IFEXIFToken::stripAngleBrackets(format.mid(pos, tokenEnd - pos));
        pos = tokenEnd;
        if (separate)
            result += u' ';
        // The token decides about the space after itself: its isToken result becomes the new
        // separate.
        result += stringForEXIFField(tokenText, imageProperties, &separate);
    }
    return result;
}

QVariantMap IFEXIFFormatter::exifDictionary(const QVariantMap& imageProperties) const
{
    // An unknown host program gives an empty dictionary, so fields read from it count as missing.
    switch (m_hostProgram) {
    case IFEXIFHostImageSource:
        return imageProperties.value(kExifDictionaryKey).toMap();
    case IFEXIFHostLibrary:
        return imageProperties.value(kHostEXIFPropertiesKey).toMap();
    default:
        return {};
    }
}

QVariant IFEXIFFormatter::lookup(const QString& fieldName, const QVariantMap& exif,
                                 const QVariantMap& imageProperties) const
{
    QVariant value = exifValueForField(fieldName, exif);
    // The main dictionary wins whenever it has a valid value. The fallbacks apply to image files
    // only, and TIFF is asked before the auxiliary dictionary.
    if (value.isValid() || m_hostProgram != IFEXIFHostImageSource)
        return value;
    // An image file keeps the camera model in its TIFF dictionary and lens data in the auxiliary one.
    for (const QString& key : {kTIFFDictionaryKey, kExifAuxDictionaryKey}) {
        value = exifValueForField(fieldName, imageProperties.value(key).toMap());
        if (value.isValid())
            return value;
    }
    return {};
}

QString IFEXIFFormatter::formatText(const QString& fieldName, const QString& key, unsigned style) const
{
    const QVariantMap entry = m_exifFormatDictionary.value(fieldName).toMap();
    // The variant is part of the key: "Prefix" with the short style looks up "Prefix-Short". There
    // is no fallback to the plain key, so a variant without an entry gives empty text.
    QString text = entry.value(key + IFEXIFToken::variantSuffix(style)).toString();
    text.replace(u'_', u' ');
    return text;
}

QString IFEXIFFormatter::stringForEXIFField(const QString& tokenText, const QVariantMap& imageProperties,
                                            bool* isToken) const
{
    QString field;
    unsigned style = IFEXIFStylePlain;
    // For example "FocalLength; Alt" becomes the field FocalLength with the Alt bit set.
    IFEXIFToken::splitTokenText(tokenText, field, style);
    const bool alt = style & IFEXIFStyleAlt;
    // Stays true for the early returns with empty text below; only SP, CR and a plain field
    // without a value clear it.
    if (isToken)
        *isToken = true;
    const QVariantMap exif = exifDictionary(imageProperties);
    auto value = [&](const QString& name) { return lookup(name, exif, imageProperties); };
    // Wording is looked up under the name in the token, not the name of the value finally used.
    // ExposureTime and ShutterSpeedValue can thus share a rule and still read differently.
    const QString prefix = formatText(field, QStringLiteral("Prefix"), style);
    const QString suffix = formatText(field, QStringLiteral("Suffix"), style);

    if (field == u"ShutterSpeed" || field == u"ShutterSpeedValue" || field == u"ExposureTime") {
        // Seconds from ExposureTime (or the host's ShutterSpeed); the APEX value Tv means 2^-Tv seconds.
        std::optional<double> seconds = numberValue(value(QStringLiteral("ExposureTime")));
        if (!seconds)
            seconds = numberValue(value(QStringLiteral("ShutterSpeed")));
        if (!seconds) {
            // The APEX value is the last choice because it is only a logarithm of the time: Tv 8
            // gives 2^-8, shown as 1/256.
            if (const std::optional<double> tv = numberValue(value(QStringLiteral("ShutterSpeedValue"))))
                seconds = std::exp2(-*tv);
        }
        // Zero and negative times have no text. The reciprocal is checked too, because a time
        // close to zero makes it infinite and llround has no defined result for that.
        if (!seconds || *seconds <= 0 || !std::isfinite(1.0 / *seconds))
            return {};
        // Up to half a second the time is shown as a fraction, so 0.004 gives 1/250. Above that
        // the rounded fraction would mislead, since 0.6 would also become 1/2, so it is written as
        // 0.6.
        if (*seconds <= 0.5) {
            return prefix + QStringLiteral("1/") + QString::number(std::llround(1.0 / *seconds))
                + formatText(field, QStringLiteral("SubSeconds"), style);
        }
        return prefix + numberText(*seconds, 1) + formatText(field, QStringLiteral("Seconds"), style);
    }
    if (field == u"ApertureValue" || field == u"FNumber") {
        // The f-number itself, else the APEX value Av, which means 2^(Av/2).
        std::optional<double> aperture = numberValue(value(QStringLiteral("FNumber")));
        if (!aperture) {
            // For example Av 6 gives 2^3, an f-number of 8.
            if (const std::optional<double> av = numberValue(value(QStringLiteral("ApertureValue"))))
                aperture = std::exp2(*av / 2.0);
        }
        if (!aperture || *aperture <= 0)
            return {};
        // Rounding comes before the test for a whole number, so 7.98 shows as 8 and not 8.0, while
        // 2.8 keeps its decimal.
        const double rounded = std::round(*aperture * 10.0) / 10.0;
        const QString f = alt ? QStringLiteral("f") : QStringLiteral("\u0192");
        return f + u'/' + numberText(rounded, rounded == std::floor(rounded) ? 0 : 1);
    }
    if (field == u"FocalLength") {
        std::optional<double> focal;
        if (alt)
            focal = numberValue(value(QStringLiteral("FocalLenIn35mmFilm")));
        // Also the fallback for Alt when the photo has no 35mm equivalent; the real focal length
        // is then shown.
        if (!focal)
            focal = numberValue(value(field));
        if (!focal)
            return {};
        return prefix + QString::number(static_cast<long long>(std::trunc(*focal))) + suffix;
    }
    if (field == u"ExposureBiasValue") {
        const std::optional<double> bias = numberValue(value(field));
        if (!bias)
            return {};
        // Alt shows stops as fractions. The other styles use one decimal, so -0.67 gives "-0.7",
        // and exactly 0 carries no sign.
        if (alt)
            return prefix + fractionalBiasText(*bias) + suffix;
        if (*bias == 0)
            return prefix + QStringLiteral("0") + suffix;
        return prefix + (*bias > 0 ? QStringLiteral("+") : QStringLiteral("-")) + numberText(std::fabs(*bias), 1)
            + suffix;
    }
    if (field == u"ISOSpeedRating" || field == u"ISOSpeedRatings") {
        QVariant iso = value(field);
        if (!iso.isValid())
            iso = value(QStringLiteral("ISOSpeedRating"));
        // The EXIF ratings field can hold several numbers. The first one is shown, and an empty
        // list counts as no value.
        if (iso.typeId() == QMetaType::QVariantList) {
            const QVariantList ratings = iso.toList();
            iso = ratings.isEmpty() ? QVariant() : ratings.first();
        }
        const QString text = valueText(iso);
        if (text.isEmpty())
            return {};
        return prefix + text + suffix;
    }
    if (field == u"ExposureProgram" || field == u"MeteringMode") {
        const std::optional<long long> number = integerValue(value(field));
        if (!number)
            return {};
        const QVariantMap entry = m_exifFormatDictionary.value(field).toMap();
        const QVariant mapping = entry.value(QStringLiteral("Mapping"));
        // A mapping in the format dictionary replaces the built-in names entirely: a number it
        // lacks gives empty text. Its keys are the numbers written as text, such as "3".
        if (mapping.typeId() == QMetaType::QVariantMap) {
            QString text = mapping.toMap().value(QString::number(*number)).toString();
            return text.replace(u'_', u' ');
        }
        return field == u"ExposureProgram" ? exposureProgramText(*number) : meteringModeText(*number);
    }
    if (field == u"Flash") {
        const std::optional<long long> flash = integerValue(value(field));
        return flash ? flashText(*flash) : QString();
    }
    if (field == u"WhiteBalance") {
        const std::optional<long long> balance = integerValue(value(field));
        if (!balance)
            return {};
        // Only 1 means manual; each other number reads as auto.
        return *balance == 1 ? QStringLiteral("Manual white balance") : QStringLiteral("Auto white balance");
    }
    // Returns before the general rule at the end, which would print the raw number.
    if (field == u"LightSource")
        return {};
    if (field == u"ImageDate") {
        const QDateTime date = value(field).toDateTime();
        return date.isValid() ? dateText(date, style) : QString();
    }
    if (field == u"GPSPosition")
        return gpsPositionText(style, exif, imageProperties);
    if (field == u"Model") {
        const QVariant model = value(field);
        return model.typeId() == QMetaType::QString ? trimSpacesAndTabs(model.toString()) : QString();
    }
    if (field == u"SP" || field == u"CR") {
        // These two supply the spacing themselves, so a token after them gets no extra space.
        if (isToken)
            *isToken = false;
        return field == u"SP" ? QStringLiteral(" ") : QStringLiteral("\n");
    }
    // Any name without a rule above ends here, Make or LensModel for example, and is shown without
    // prefix or suffix.
    const QVariant plain = value(field);
    if (!plain.isValid()) {
        if (isToken)
            *isToken = false;
        return {};
    }
    return valueText(plain);
}

QString IFEXIFFormatter::gpsPositionText(unsigned style, const QVariantMap& exif,
                                         const QVariantMap& imageProperties) const
{
    const QString latitudeKey = QStringLiteral("Latitude");
    const QString longitudeKey = QStringLiteral("Longitude");
    const QVariantMap* source = &exif;
    std::optional<double> latitude = numberValue(exifValueForField(latitudeKey, exif));
    std::optional<double> longitude = numberValue(exifValueForField(longitudeKey, exif));
    const QVariantMap gps = imageProperties.value(kGPSDictionaryKey).toMap();
    // Both coordinates must come from the same dictionary; if either is missing, both are read
    // again from the GPS one. The source pointer follows, so the hemisphere references match the
    // numbers they belong to.
    if (!latitude || !longitude) {
        source = &gps;
        latitude = numberValue(exifValueForField(latitudeKey, gps));
        longitude = numberValue(exifValueForField(longitudeKey, gps));
    }
    if (!latitude || !longitude)
        return {};
    const double lat = applyReference(*latitude, source->value(QStringLiteral("LatitudeRef")), u'S', u'N');
    const double lon = applyReference(*longitude, source->value(QStringLiteral("LongitudeRef")), u'W', u'E');
    // Alt gives signed decimal degrees, for example "-27.467780, 153.027780".
    if (style & IFEXIFStyleAlt)
        return numberText(lat, 6) + QStringLiteral(", ") + numberText(lon, 6);
    return gpsPositionFormat(style, lat, lon);
}

QVariant IFEXIFFormatter::exifValueForField(const QString& fieldName, const QVariantMap& exifDictionary)
{
    if (fieldName != u"ImageDate")
        return exifDictionary.value(fieldName);
    QVariant stored = exifDictionary.value(QStringLiteral("ImageDate"));
    // ImageDate need not be stored under that name; the original capture time stands in when it is
    // absent.
    if (!stored.isValid())
        stored = exifDictionary.value(QStringLiteral("DateTimeOriginal"));
    QDateTime date;
    if (stored.typeId() == QMetaType::QString) {
        date = dateFromString(stored.toString());
    } else if (stored.typeId() == QMetaType::QDateTime) {
        date = stored.toDateTime();
        if (date.isValid())
            date = date.addMSecs(-date.time().msec());  // whole seconds, as the stored text form carries
    }
    // A date that cannot be read becomes an invalid variant, so lookup goes on to the next
    // dictionary as if the field were absent.
    return date.isValid() ? QVariant(date) : QVariant();
}

QDateTime IFEXIFFormatter::dateFromString(const QString& text)
{
    // EXIF writes the date part with colons ("2009:06:14 10:21:05").
    QString normalized = text;
    // Only the first ten characters hold the date, so the colons of the time survive: "2009:06:14
    // 10:21:05" becomes "2009-06-14 10:21:05". The qMin covers shorter text.
    for (qsizetype i = 0; i < qMin<qsizetype>(10, normalized.size()); ++i) {
        if (normalized[i] == u':')
            normalized[i] = u'-';
    }
    return text::DateFormatter::dateFromFixedFormat(normalized);
}

QString IFEXIFFormatter::dateText(const QDateTime& date, unsigned style) const
{
    const IFUserDefaults& defaults = IFUserDefaults::standardUserDefaults();
    auto userStyle = [&](const char* key) {
        // Stored preferences are forced into the range before the cast, so -1 becomes 0 and 9
        // becomes 4.
        return static_cast<text::DateFormatter::Style>(std::clamp<qint64>(defaults.integerForKey(key), 0, 4));
    };
    text::DateFormatter formatter;
    formatter.setLocale(defaults.stringForKey(IFDefaultsKey::FormatLocale));
    using Style = text::DateFormatter::Style;
    // The first matching bit wins when several are set, in the same order as in IFEXIFToken.
    if (style & IFEXIFStyleShort) {
        formatter.setDateStyle(Style::Medium);
    } else if (style & IFEXIFStyleLong) {
        formatter.setDateStyle(Style::Long);
        formatter.setTimeStyle(Style::Long);
    } else if (style & IFEXIFStyleCustom) {
        const QString pattern = defaults.stringForKey(IFDefaultsKey::EXIFDateFormat);
        // A pattern set by the user overrides the two style preferences, which count only when it
        // is empty.
        if (!pattern.isEmpty()) {
            formatter.setDateFormat(pattern);
        } else {
            Style dateStyle = userStyle(IFDefaultsKey::EXIFDateStyle);
            const Style timeStyle = userStyle(IFDefaultsKey::EXIFTimeStyle);
            // With date and time both switched off the token would have nothing to show, so the
            // long date is used.
            if (dateStyle == Style::None && timeStyle == Style::None)
                dateStyle = Style::Long;
            formatter.setDateStyle(dateStyle);
            formatter.setTimeStyle(timeStyle);
        }
    } else {
        formatter.setDateStyle(Style::Long);
    }
    return formatter.stringFromDate(date);
}

QString IFEXIFFormatter::gpsPositionFormat(unsigned style, double latitude, double longitude)
{
    // The short style closes the gaps between degrees, minutes and seconds, as in 27°30'0.000" S.
    // The two spaces between latitude and longitude remain.
    const QString separator = (style & IFEXIFStyleShort) ? QString() : QStringLiteral(" ");
    return dmsText(latitude, separator, u'N', u'S') + QStringLiteral("  ")
        + dmsText(longitude, separator, u'E', u'W');
}

bool IFEXIFFormatter::coordinateConverteDegrees(double x, unsigned& degrees, unsigned& minutes, double& seconds)
{
    const double whole = std::floor(x);
    // For 27.5 the whole part is 27 and r is 30, giving 30 minutes and 0 seconds. Nothing is
    // rounded here, so seconds can lie just under 60; dmsText deals with that when it prints.
    const double r = (x - whole) * 60.0;
    degrees = static_cast<unsigned>(whole);
    minutes = static_cast<unsigned>(std::floor(r));
    seconds = (r - std::floor(r)) * 60.0;
    return true;
}
