/*
 * Builds the nested property dictionary a plug-in receives for a version. hostEXIFProperties()
 * starts from the image's EXIF dictionary, lays TIFF, GPS and lens values over it and converts
 * exposure, aperture, date and coordinates to the host's form; hostProperties() adds the file
 * names and wraps the result with the catalog's values. A number or date that cannot be read
 * yields no converted value, not a zero.
 */
#include "VersionProperties.h"

#include <QSizeF>
#include <cmath>
#include <optional>

#include "ApertureExportKeys.h"
#include "imageio/PropertyKeys.h"

namespace {

// Takes a list's first entry, so an ISO stored as {400, 800} gives 400. An empty list, a value
// that does not convert, an infinity or a NaN gives nullopt, which callers treat like a missing
// tag.
std::optional<double> number(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? std::nullopt : number(list.first());
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// "2009:06:14 10:21:05" (or with dashes) as a local date and time.
QDateTime exifDate(const QVariant& value)
{
    QString text = value.toString().trimmed();
    // The pattern below takes 19 characters; what follows them, such as fractions of a second, is
    // cut off.
    if (text.size() < 19)
        return {};
    // Only the date's colons change, within the first 10 characters, because the pattern expects
    // those of the time: "2009:06:14 10:21:05" becomes "2009-06-14 10:21:05".
    for (int i = 0; i < 10; ++i) {
        if (text[i] == u':')
            text[i] = u'-';
    }
    QDateTime date = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return date.isValid() ? date : QDateTime();
}

// A coordinate with its reference: negative towards `negativeRef`.
std::optional<double> signedCoordinate(const QVariantMap& gps, const char* key, const char* refKey, QChar negativeRef)
{
    const std::optional<double> value = number(gps.value(QLatin1String(key)));
    if (!value)
        return std::nullopt;
    const QString ref = gps.value(QLatin1String(refKey)).toString().trimmed().toUpper();
    // The reference alone decides the sign, and the value's own is dropped: 33.9 with "S" gives
    // -33.9, while -33.9 with "N" or no reference gives 33.9.
    return ref.startsWith(negativeRef) ? -std::fabs(*value) : std::fabs(*value);
}

}  // namespace

QVariantMap VersionProperties::hostEXIFProperties(const QVariantMap& metadata)
{
    using namespace imageio;
    const QVariantMap exif = metadata.value(QLatin1String(kPropertyExifDictionary)).toMap();
    const QVariantMap tiff = metadata.value(QLatin1String(kPropertyTIFFDictionary)).toMap();
    const QVariantMap aux = metadata.value(QLatin1String(kPropertyExifAuxDictionary)).toMap();
    const QVariantMap gps = metadata.value(QLatin1String(kPropertyGPSDictionary)).toMap();
    // Every EXIF entry is passed on; the steps below add to this copy or replace entries in it,
    // while still reading from the unchanged `exif`.
    QVariantMap host = exif;
    for (const char* key : {"Make", "Model", "Software", "Artist", "Copyright"}) {
        if (tiff.contains(QLatin1String(key)))
            host.insert(QLatin1String(key), tiff.value(QLatin1String(key)));
    }

    std::optional<double> seconds = number(exif.value(QStringLiteral("ExposureTime")));
    if (!seconds) {
        // The APEX value is the negative base-2 logarithm of the time: 7 gives 2^-7, or 1/128
        // second.
        if (const std::optional<double> tv = number(exif.value(QStringLiteral("ShutterSpeedValue"))))
            seconds = std::exp2(-*tv);
    }
    if (seconds && *seconds > 0)
        host.insert(QLatin1String(kHostEXIFShutterSpeed), *seconds);
    if (const std::optional<double> iso = number(exif.value(QStringLiteral("ISOSpeedRatings"))))
        host.insert(QLatin1String(kHostEXIFISOSpeedRating), qint64(std::llround(*iso)));
    // The host gives the aperture as the f-number under both names.
    std::optional<double> fNumber = number(exif.value(QStringLiteral("FNumber")));
    if (!fNumber) {
        // The APEX aperture gives the f-number as 2^(value / 2), rounded to one decimal: 5 gives
        // 5.657, so 5.7.
        if (const std::optional<double> av = number(exif.value(QStringLiteral("ApertureValue"))))
            fNumber = std::round(std::exp2(*av / 2.0) * 10.0) / 10.0;
    }
    if (fNumber) {
        host.insert(QStringLiteral("FNumber"), *fNumber);
        // Replaces the APEX number copied from EXIF, which would otherwise be read as an f-number.
        host.insert(QStringLiteral("ApertureValue"), *fNumber);
    }
    QDateTime date;
    // The first candidate that parses wins, so a blank "0000:00:00 00:00:00" for the capture falls
    // through to the digitising date and then to the TIFF one.
    for (const QVariant& candidate : {exif.value(QStringLiteral("DateTimeOriginal")),
                                      exif.value(QStringLiteral("DateTimeDigitized")), tiff.value(QStringLiteral("DateTime"))}) {
        date = exifDate(candidate);
        if (date.isValid())
            break;
    }
    if (date.isValid())
        host.insert(QLatin1String(kHostEXIFImageDate), date);

    if (const auto latitude = signedCoordinate(gps, kPropertyGPSLatitude, kPropertyGPSLatitudeRef, u'S'))
        host.insert(QLatin1String(kHostEXIFLatitude), *latitude);
    if (const auto longitude = signedCoordinate(gps, kPropertyGPSLongitude, kPropertyGPSLongitudeRef, u'W'))
        host.insert(QLatin1String(kHostEXIFLongitude), *longitude);
    if (const std::optional<double> altitude = number(gps.value(QLatin1String(kPropertyGPSAltitude)))) {
        // A reference of 1 means below sea level: 12 then gives -12. A missing reference converts
        // to 0, so the altitude stays positive.
        const bool below = gps.value(QLatin1String(kPropertyGPSAltitudeRef)).toInt() == 1;
        host.insert(QLatin1String(kHostEXIFAltitude), below ? -std::fabs(*altitude) : std::fabs(*altitude));
    }
    if (gps.contains(QLatin1String(kPropertyGPSVersion)))
        host.insert(QLatin1String(kHostEXIFGPSVersion), gps.value(QLatin1String(kPropertyGPSVersion)));
    if (gps.contains(QLatin1String(kPropertyGPSMapDatum)))
        host.insert(QLatin1String(kHostEXIFMapDatum), gps.value(QLatin1String(kPropertyGPSMapDatum)));

    const QVariant lensModel = aux.contains(QStringLiteral("LensModel")) ? aux.value(QStringLiteral("LensModel"))
                                                                           : exif.value(QStringLiteral("LensModel"));
    if (lensModel.isValid())
        host.insert(QLatin1String(kHostEXIFLensModel), lensModel);
    // The lens info tag: shortest and longest focal length, then the widest apertures at each.
    QVariantList lensInfo = aux.value(QStringLiteral("LensInfo")).toList();
    // Two entries are enough, since only the focal lengths are used: {24, 70, 2.8, 2.8} gives 24
    // and 70.
    if (lensInfo.size() < 2)
        lensInfo = exif.value(QStringLiteral("LensSpecification")).toList();
    if (lensInfo.size() >= 2) {
        const std::optional<double> minimum = number(lensInfo.at(0));
        const std::optional<double> maximum = number(lensInfo.at(1));
        // Each end is checked alone, so an unknown one given as 0 does not cost the other.
        if (minimum && *minimum > 0)
            host.insert(QLatin1String(kHostEXIFLensMinMM), *minimum);
        if (maximum && *maximum > 0)
            host.insert(QLatin1String(kHostEXIFLensMaxMM), *maximum);
    }
    return host;
}

QVariantMap VersionProperties::hostProperties(const LibraryVersion& version, const QString& fileName)
{
    QVariantMap exif = hostEXIFProperties(version.metadata);
    // Inserted after the conversion, so that these names win over entries the file's metadata has
    // under the same keys.
    exif.insert(QLatin1String(kHostEXIFFileName), fileName);
    exif.insert(QLatin1String(kHostEXIFMasterFileName), version.masterFileName);
    // The size is that of the upright picture. The IPTC entry is there even when the metadata has
    // none, as an empty map.
    QVariantMap properties{
        {QLatin1String(kExportKeyUniqueID), version.uniqueID},
        {QLatin1String(kExportKeyImageSize), QSizeF(version.uprightWidth(), version.uprightHeight())},
        {QLatin1String(kExportKeyVersionName), version.name},
        {QLatin1String(kExportKeyProjectName), version.project},
        {QLatin1String(kExportKeyEXIFProperties), exif},
        {QLatin1String(kExportKeyIPTCProperties),
         version.metadata.value(QLatin1String(imageio::kPropertyIPTCDictionary)).toMap()},
        {QLatin1String(kExportKeyCustomProperties), version.customProperties},
    };
    return properties;
}
