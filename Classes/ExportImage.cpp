/*
 * Holds the data of one image behind a mutex, decodes its pixels on demand and answers text
 * requests from the host's metadata. Accessors copy a field in or out under the mutex, which is
 * not recursive, so code that already holds it must use the members directly. The metadata answers
 * copy the properties first and then work without the lock. Among them a null string means there
 * is nothing to show, while an empty one is a real but blank text.
 */
#include "ExportImage.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "IFEXIFFormatter.h"
#include "IFUserDefaults.h"
#include "foundation/Log.h"
#include "imageio/ImageOrientation.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"
#include "text/DateFormatter.h"

namespace {

const char* const kClassName = "ExportImage";

// ImageIO's EXIF key names that the exposure summary reads.
constexpr const char* kExifFocalLenIn35mmFilm = "FocalLenIn35mmFilm";
constexpr const char* kExifFocalLength = "FocalLength";
constexpr const char* kExifApertureValue = "ApertureValue";
constexpr const char* kExifExposureBiasValue = "ExposureBiasValue";
constexpr const char* kTIFFDateTime = "DateTime";
// "ƒ", the sign before an aperture.
constexpr char16_t kFlorin = 0x0192;

// A key missing from a map gives an invalid QVariant, so this covers both absent entries and
// stored nulls.
bool isNone(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// A property value as text: strings as they are, numbers in their shortest form, lists of values
// joined with commas (the library keeps repeatable IPTC fields as lists); a null string for none.
QString valueText(const QVariant& value)
{
    if (isNone(value))
        return {};
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList parts;
        // Items go through the same conversion, so the list {"sea", "sky"} becomes "sea, sky".
        for (const QVariant& item : value.toList())
            parts.append(valueText(item));
        return parts.join(QStringLiteral(", "));
    }
    QString text = value.toString();
    // Present but without a text form: an empty text, never none.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Text that holds a number is accepted as well; an absent, unreadable or non-finite entry gives
// none, and the summary then skips that part.
std::optional<double> number(const QVariantMap& dictionary, const char* key)
{
    const QVariant value = dictionary.value(QLatin1String(key));
    if (isNone(value))
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok && std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

text::DateFormatter::Style style(qint64 value)
{
    // Preferences can hold any integer; clamping keeps the cast inside 0 to 4, so 9 becomes 4 and
    // -1 becomes 0.
    return text::DateFormatter::Style(std::clamp<qint64>(value, 0, 4));
}

}  // namespace

ExportImage::ExportImage(std::optional<QVariantMap> properties) : m_imageProperties(std::move(properties))
{
    // No lock is needed while the object is being built. A missing thumbnail, or one that cannot
    // be had as a QImage, leaves the preview null.
    if (m_imageProperties)
        m_image = m_imageProperties->value(QLatin1String(kExportKeyThumbnailImage)).value<QImage>();
}

// --- fields

QVariantMap ExportImage::imageProperties() const
{
    std::lock_guard lock(m_mutex);
    return m_imageProperties.value_or(QVariantMap());
}

bool ExportImage::hasImageProperties() const
{
    std::lock_guard lock(m_mutex);
    return m_imageProperties.has_value();
}

void ExportImage::setImageProperties(std::optional<QVariantMap> properties)
{
    // The preview image is not taken again from the new properties; only the constructor does
    // that.
    setLocked(m_imageProperties, std::move(properties));
}

std::optional<QVariantMap> ExportImage::propertiesCopy() const
{
    // Unlike imageProperties, this keeps "no properties" apart from an empty dictionary, which the
    // text answers rely on.
    return locked(m_imageProperties);
}

std::optional<QVariantMap> ExportImage::imageAttributes() const
{
    return locked(m_imageAttributes);
}

void ExportImage::setImageAttributes(std::optional<QVariantMap> attributes)
{
    setLocked(m_imageAttributes, std::move(attributes));
}

QImage ExportImage::NSImage() const
{
    return locked(m_image);
}

void ExportImage::setNSImage(const QImage& image)
{
    if (image.isNull())
        foundation::logMessage("%@.setNSImage new image is nil\n", {QString::fromLatin1(kClassName)});
    std::lock_guard lock(m_mutex);
    m_image = image;
}

gfx::Image ExportImage::CGImage() const
{
    return locked(m_cgImage);
}

void ExportImage::setCGImage(const gfx::Image& image)
{
    setLocked(m_cgImage, image);
}

QString ExportImage::versionID() const
{
    return locked(m_versionID);
}

void ExportImage::setVersionID(const QString& identifier)
{
    setLocked(m_versionID, identifier);
}

QString ExportImage::editableVersionID() const
{
    return locked(m_editableVersionID);
}

void ExportImage::setEditableVersionID(const QString& identifier)
{
    setLocked(m_editableVersionID, identifier);
}

QString ExportImage::filename() const
{
    return locked(m_filename);
}

void ExportImage::setFilename(const QString& path)
{
    // Only the path changes: pixels already cached stay until clearCaches or setCGImage replaces
    // them.
    setLocked(m_filename, path);
}

QString ExportImage::title() const
{
    return locked(m_title);
}

void ExportImage::setTitle(const QString& title)
{
    setLocked(m_title, title);
}

QString ExportImage::imageType() const
{
    return locked(m_imageType);
}

void ExportImage::setImageType(const QString& type)
{
    setLocked(m_imageType, type);
}

quint64 ExportImage::index() const
{
    return locked(m_index);
}

void ExportImage::setIndex(quint64 index)
{
    setLocked(m_index, index);
}

qint64 ExportImage::hostProgram() const
{
    return locked(m_hostProgram);
}

void ExportImage::setHostProgram(unsigned hostProgram)
{
    setLocked(m_hostProgram, hostProgram);
}

foundation::Size ExportImage::imageSize() const
{
    return locked(m_imageSize);
}

void ExportImage::setImageSize(const foundation::Size& size)
{
    setLocked(m_imageSize, size);
}

QString ExportImage::versionName() const
{
    std::lock_guard lock(m_mutex);
    return m_imageProperties ? m_imageProperties->value(QLatin1String(kExportKeyVersionName)).toString() : QString();
}

QString ExportImage::metadataSourcePath() const
{
    return filename();
}

// --- pixels

gfx::Image ExportImage::decodeImageFile(const QString& path, QString* type)
{
    if (path.isEmpty())
        return {};
    auto source = imageio::ImageSource::createWithFile(path);
    if (!source)
        return {};
    // Set before decoding, so a caller can receive a type even though the returned image is null.
    if (type)
        *type = source->type();
    const gfx::Image stored = source->createImageAtIndex(0);
    if (stored.isNull())
        return {};
    // Without a tag the value 1 is used, which in EXIF means the rows are already upright.
    const QVariant orientation = source->propertiesAtIndex(0).value(QLatin1String(imageio::kPropertyOrientation));
    return imageio::ImageOrientation::upright(stored, orientation.isValid() ? orientation.toInt() : 1);
}

gfx::Image ExportImage::CGImageLoadIfAbsent()
{
    QString path;
    {
        // The first of two short locks: it returns cached pixels or picks up the path. The member
        // is read directly because filename() would lock the same mutex again and hang.
        std::lock_guard lock(m_mutex);
        if (!m_cgImage.isNull())
            return m_cgImage;
        path = m_filename;
    }
    if (path.isEmpty())
        return {};
    // Decoded without the lock, so the main thread is not held up by a large file.
    QString type;
    // The type goes to a local first, so a failed decode leaves the record's own type as it was.
    const gfx::Image decoded = decodeImageFile(path, &type);
    if (decoded.isNull())
        return {};
    std::lock_guard lock(m_mutex);
    // Whoever stored pixels meanwhile wins; both come from the same file.
    if (m_cgImage.isNull()) {
        // Pixels and type are stored under one lock, so no reader finds the new pixels with the
        // old type.
        m_cgImage = decoded;
        m_imageType = type;
    }
    return m_cgImage;
}

void ExportImage::clearCaches()
{
    std::lock_guard lock(m_mutex);
    if (m_cgImage.isNull())
        return;
    // m_index is read directly since index() would take the lock already held. The type and the
    // path stay, so CGImageLoadIfAbsent can decode the file again later.
    foundation::logMessage("%@.clearCaches for image: %lu\n", {QString::fromLatin1(kClassName), m_index});
    m_cgImage = gfx::Image();
}

// --- per-image texts

std::optional<text::AttributedString> ExportImage::attributedString(qint64 tag) const
{
    std::lock_guard lock(m_mutex);
    // Entries are keyed by the tag in decimal, so tag 7 is found under "7"; insert and remove must
    // build the key the same way.
    const auto found = m_tagDictionary.constFind(QString::number(tag));
    if (found == m_tagDictionary.constEnd())
        return std::nullopt;
    return *found;
}

void ExportImage::setAttributedString(const std::optional<text::AttributedString>& string, qint64 tag)
{
    std::lock_guard lock(m_mutex);
    if (string)
        m_tagDictionary.insert(QString::number(tag), *string);
    else
        m_tagDictionary.remove(QString::number(tag));
}

std::optional<std::optional<text::AttributedString>> ExportImage::attributedStringWithTag(qint64 tag)
{
    // The result is wrapped once more, so the outer optional is always set; a tag without a text
    // gives an outer value that holds none.
    return attributedString(tag);
}

bool ExportImage::setAttributedStringWithTag(const text::AttributedString& string, qint64 tag)
{
    setAttributedString(string, tag);
    return true;
}

// --- metadata answers

QDateTime ExportImage::captureDate(const QVariantMap& properties)
{
    const QVariantMap exif = properties.value(QLatin1String(kExportKeyEXIFProperties)).toMap();
    // The sources are tried in order and only an absent or null entry moves on to the next. An
    // entry that is there but cannot be read ends the search with an invalid date.
    QVariant raw = exif.value(QLatin1String(kHostEXIFImageDate));
    if (isNone(raw))
        raw = exif.value(QLatin1String(kHostEXIFDateTimeOriginal));
    if (isNone(raw))
        raw = properties.value(QLatin1String(imageio::kPropertyTIFFDictionary)).toMap().value(QLatin1String(kTIFFDateTime));
    if (raw.typeId() == QMetaType::QDateTime) {
        // Kept to the second, as the written form with its zone offset would keep it.
        const QDateTime date = raw.toDateTime();
        // The milliseconds are subtracted rather than rounded: 10:21:05.730 becomes 10:21:05.
        return date.isValid() ? date.addMSecs(-date.time().msec()) : QDateTime();
    }
    // Other types, numbers among them, are not interpreted as dates; this also catches the case
    // where no source had an entry.
    if (raw.typeId() != QMetaType::QString)
        return {};
    // The EXIF form "2009:06:14 10:21:05" becomes "2009-06-14 10:21:05". The fixed form is read in
    // the POSIX locale: the user's locale may count years in another calendar.
    QString text = raw.toString();
    // Only the first ten characters, the date part, are changed, so the colons of the time
    // survive. The bound also covers texts shorter than that, and a date already written with "-"
    // passes unchanged.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, text.size()); ++i) {
        if (text[i] == QLatin1Char(':'))
            text[i] = QLatin1Char('-');
    }
    return text::DateFormatter::dateFromFixedFormat(text);
}

std::optional<QString> ExportImage::textStringFromEXIFField(const QString& field)
{
    // A null string inside a set optional is the answer for "nothing", here and in the early
    // returns below.
    if (field != QLatin1String(kFieldImageDate))
        return QString();
    const std::optional<QVariantMap> properties = propertiesCopy();
    if (!properties)
        return QString();
    const QDateTime date = captureDate(*properties);
    if (!date.isValid())
        return QString();

    const IFUserDefaults& defaults = IFUserDefaults::standardUserDefaults();
    qint64 dateStyle = defaults.integerForKey(QLatin1String(IFDefaultsKey::EXIFDateStyle));
    const qint64 timeStyle = defaults.integerForKey(QLatin1String(IFDefaultsKey::EXIFTimeStyle));
    // With both styles at 0 neither date nor time would be asked for, so the date gets style 3 and
    // the time stays out.
    if (dateStyle == 0 && timeStyle == 0)
        dateStyle = 3;
    text::DateFormatter formatter;
    const QString locale = defaults.stringForKey(QLatin1String(IFDefaultsKey::FormatLocale));
    if (!locale.isEmpty())
        formatter.setLocale(locale);
    const QVariant pattern = defaults.objectForKey(QLatin1String(IFDefaultsKey::EXIFDateFormat));
    // A stored pattern takes the place of both styles; they are used only when there is none.
    if (!isNone(pattern)) {
        // A stored empty pattern means an empty text, not the styles.
        if (pattern.toString().isEmpty())
            return QString(QLatin1String(""));
        formatter.setDateFormat(pattern.toString());
    } else {
        formatter.setDateStyle(style(dateStyle));
        formatter.setTimeStyle(style(timeStyle));
    }
    return formatter.stringFromDate(date);
}

std::optional<QString> ExportImage::textStringFromEXIFWithFormat(const QString& format)
{
    IFEXIFFormatter formatter;
    // hostProgram() takes and releases the lock by itself. The value is stored as unsigned, so
    // this cast loses nothing.
    formatter.setHostProgram(unsigned(hostProgram()));
    formatter.setEXIFFormat(format);
    // A record without properties still goes through the formatter, with an empty dictionary.
    return formatter.stringFromEXIFDictionary(propertiesCopy().value_or(QVariantMap()));
}

// Builds the summary from left to right and skips each part whose value is missing. The parts
// before the exposure time end in a space and those after it begin with one, so the order of the
// blocks is also what spaces the line.
std::optional<QString> ExportImage::textStringFromEXIF()
{
    const std::optional<QVariantMap> properties = propertiesCopy();
    QString line;
    line.reserve(32);
    if (!properties)
        return line;
    const QVariantMap exif = properties->value(QLatin1String(kExportKeyEXIFProperties)).toMap();
    const bool useFocalLength =
        IFUserDefaults::standardUserDefaults().boolForKey(QLatin1String(IFDefaultsKey::UseEXIFFocalLength));

    // The 35 mm equivalent is preferred and the real focal length is the fallback; with the
    // preference on, the equivalent is not looked at.
    std::optional<double> focal = useFocalLength ? std::nullopt : number(exif, kExifFocalLenIn35mmFilm);
    if (!focal)
        focal = number(exif, kExifFocalLength);
    // The cast drops the fraction, so 52.5 shows as "52mm ".
    if (focal)
        line += QString::asprintf("%dmm ", int(*focal));

    if (const std::optional<double> aperture = number(exif, kExifApertureValue)) {
        // Whole values lose their decimal: 8 gives "ƒ/8 " and 2.8 gives "ƒ/2.8 ".
        const float v = float(*aperture);
        line += QChar(kFlorin);
        line += v == std::trunc(v) ? QString::asprintf("/%0.0f ", double(v)) : QString::asprintf("/%0.1f ", double(v));
    }

    // A time of zero or less says nothing (and has no reciprocal).
    if (const std::optional<double> seconds = number(exif, kHostEXIFShutterSpeed); seconds && *seconds > 0) {
        // Up to half a second is shown as a rounded reciprocal, longer times in seconds: 0.004
        // gives "1/250s", 0.5 gives "1/2s" and 2 gives "2.0sec".
        const float t = float(*seconds);
        line += t <= 0.5f ? QString::asprintf("1/%ds", int(std::lround(1.0 / double(t))))
                          : QString::asprintf("%0.1fsec", double(t));
    }

    if (const std::optional<double> bias = number(exif, kExifExposureBiasValue)) {
        // The sign is part of each format, so a negative value is negated first: -0.33 gives "
        // -0.3ev", not a doubled minus.
        const float b = float(*bias);
        if (b == 0)
            line += QStringLiteral(" 0ev");
        else if (b > 0)
            line += QString::asprintf(" +%0.1fev", double(b));
        else
            line += QString::asprintf(" -%0.1fev", double(-b));
    }

    // Read as text rather than as a number, because valueText also handles a list: {100, 200}
    // gives " ISO100, 200".
    const QVariant iso = exif.value(QLatin1String(kHostEXIFISOSpeedRating));
    if (!isNone(iso))
        line += QStringLiteral(" ISO") + valueText(iso);
    return line;
}

// Picks the source by the field's name: the version and project aliases first, then the host's own
// keys, then IPTC, and last the EXIF formatter. The first three end in valueText, so their values
// share one text form.
std::optional<QString> ExportImage::textStringFromIPTCField(const QString& field)
{
    const std::optional<QVariantMap> properties = propertiesCopy();
    // Without properties (a rendered result) or without a name there is nothing to answer.
    if (!properties || field.isEmpty())
        return QString();

    QVariant value;
    if (field == QLatin1String(kExportKeyVersionName) || field == QLatin1String(kFieldVersion)
        || field == QLatin1String(kFieldVersionName)) {
        // The three names are aliases of one host property, so "Version" and "VersionName" give
        // the same text.
        value = properties->value(QLatin1String(kExportKeyVersionName));
    } else if (field == QLatin1String(kFieldProject) || field == QLatin1String(kFieldProjectName)) {
        value = properties->value(QLatin1String(kExportKeyProjectName));
    } else if (field.startsWith(QLatin1String(kHostKeyPrefix))) {
        // A host key that is absent ends here with a null string; it is not looked up in IPTC or
        // EXIF.
        value = properties->value(field);
    } else {
        const QVariantMap iptc = properties->value(QLatin1String(kExportKeyIPTCProperties)).toMap();
        value = iptc.value(field);
        // "Title" tries "ObjectName" before EXIF. Only an absent or null entry falls through: a
        // title stored as an empty text is returned as empty. With neither entry there, the
        // formatter gets "<Title>".
        if (isNone(value) && field == QLatin1String(kFieldTitle))
            value = iptc.value(QLatin1String(kFieldObjectName));
        // Any EXIF field name works as a field name.
        if (isNone(value))
            return textStringFromEXIFWithFormat(QStringLiteral("<%1>").arg(field));
    }
    return valueText(value);
}
