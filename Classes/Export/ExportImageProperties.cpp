/*
 * Turns what the host and the user supply for an export into two results: the property dictionary
 * of a written file, and the parameters of a photo upload. imageProperties fills a file
 * description from the settings and the decoded image's dictionaries, calls gpsFromHostEXIF when
 * the image has no GPS dictionary of its own, and hands the description to
 * VorudOdazivFile::properties. uploadParameters stands apart and asks the record for its texts.
 * Nothing is kept between calls.
 */
#include "ExportImageProperties.h"

#include <QVariantList>
#include <cmath>
#include <optional>

#include "ApertureExportKeys.h"
#include "ExportImage.h"
#include "VorudOdazivFile.h"
#include "foundation/Log.h"
#include "imageio/PropertyKeys.h"

namespace {

std::optional<double> finiteNumber(const QVariant& value)
{
    // Text that reads as a number passes too; a missing, null, unreadable, NaN or infinite value
    // gives none, and the callers then leave the entry out.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && !value.isNull() && ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

}  // namespace

QVariantMap ExportImageProperties::gpsFromHostEXIF(const QVariantMap& hostEXIF)
{
    using namespace imageio;
    const QVariant version = hostEXIF.value(QLatin1String(ExportImage::kHostEXIFGPSVersion));
    // The version is only a switch: coordinates without it are ignored, and its value is not
    // copied, as the entry written below is fixed.
    if (!version.isValid() || version.isNull())
        return {};
    foundation::logMessage("Has GPS Info in EXIF metadata.\n");
    QVariantMap gps;
    gps.insert(QLatin1String(kPropertyGPSVersion), QVariantList{2, 2, 0, 0});
    if (const auto latitude = finiteNumber(hostEXIF.value(QLatin1String(ExportImage::kHostEXIFLatitude)))) {
        // Size and sign are stored apart: -33.5 becomes 33.5 with "S", and exactly 0 counts as
        // "N". A missing latitude does not stop the longitude or the altitude.
        gps.insert(QLatin1String(kPropertyGPSLatitude), std::fabs(*latitude));
        gps.insert(QLatin1String(kPropertyGPSLatitudeRef), *latitude >= 0 ? QStringLiteral("N") : QStringLiteral("S"));
    }
    if (const auto longitude = finiteNumber(hostEXIF.value(QLatin1String(ExportImage::kHostEXIFLongitude)))) {
        gps.insert(QLatin1String(kPropertyGPSLongitude), std::fabs(*longitude));
        gps.insert(QLatin1String(kPropertyGPSLongitudeRef), *longitude >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
    }
    if (const auto altitude = finiteNumber(hostEXIF.value(QLatin1String(kHostEXIFAltitude)))) {
        gps.insert(QLatin1String(kPropertyGPSAltitude), std::fabs(*altitude));
        // Below zero gives reference 1: -12 is stored as 12 with 1.
        gps.insert(QLatin1String(kPropertyGPSAltitudeRef), qint64(*altitude >= 0 ? 0 : 1));
    }
    const QVariant datum = hostEXIF.value(QLatin1String(ExportImage::kHostEXIFMapDatum));
    if (datum.isValid() && !datum.isNull())
        gps.insert(QLatin1String(kPropertyGPSMapDatum), datum);
    return gps;
}

QVariantMap ExportImageProperties::imageProperties(const QVariantMap& source, const QVariantMap& hostEXIF,
                                                   const Settings& settings)
{
    using namespace imageio;
    VorudOdazivFile::FileDescription description;
    // The cast comes first because whole-number division would give 0 for every step below 12;
    // step 9 gives 0.75.
    description.quality = float(settings.qualityStep) / 12.0f;
    description.dpi = settings.dpi;
    description.includeMetadata = settings.includeMetadata;
    description.tiffCompression = settings.tiffCompression;
    for (const char* key : {kPropertyExifDictionary, kPropertyIPTCDictionary}) {
        const QVariantMap dictionary = source.value(QLatin1String(key)).toMap();
        if (!dictionary.isEmpty())
            description.metadata.insert(QLatin1String(key), dictionary);
    }
    QVariantMap gps = source.value(QLatin1String(kPropertyGPSDictionary)).toMap();
    // A GPS dictionary in the source is taken whole, never merged with the host's coordinates.
    if (gps.isEmpty() && settings.includeMetadata)
        gps = gpsFromHostEXIF(hostEXIF);
    if (!gps.isEmpty())
        description.metadata.insert(QLatin1String(kPropertyGPSDictionary), gps);
    // A TIFF dictionary only when the source has one.
    if (source.contains(QLatin1String(kPropertyTIFFDictionary)))
        description.tiff = source.value(QLatin1String(kPropertyTIFFDictionary)).toMap();
    description.metadataSourceData = settings.sourceData;
    return VorudOdazivFile::properties(description);
}

FlickrParameters ExportImageProperties::uploadParameters(quint32 flags, ExportImage& record, const QString& titleField,
                                                         const QString& descriptionField)
{
    FlickrParameters parameters;
    const bool isPrivate = flags & kFlagPrivate;
    parameters.insert(QStringLiteral("is_public"), isPrivate ? QStringLiteral("0") : QStringLiteral("1"));
    // The friend and family marks count only for a private photo: flags 0x31 give is_public "0"
    // with both marks, 0x30 gives is_public "1" with neither.
    if (isPrivate && (flags & kFlagFriends))
        parameters.insert(QStringLiteral("is_friend"), QStringLiteral("1"));
    if (isPrivate && (flags & kFlagFamily))
        parameters.insert(QStringLiteral("is_family"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("safety_level"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("content_type"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("hidden"), (flags & kFlagHidden) ? QStringLiteral("2") : QStringLiteral("1"));
    auto addText = [&](const char* name, const QString& field) {
        if (field.isEmpty())
            return;
        // The record can answer with an empty text as well as with none; either way the parameter
        // is left out.
        if (const std::optional<QString> text = record.textStringFromIPTCField(field); text && !text->isEmpty())
            parameters.insert(QLatin1String(name), *text);
    };
    addText("title", titleField);
    addText("description", descriptionField);
    return parameters;
}
