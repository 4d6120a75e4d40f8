#include "VorudOdazivFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageDestination.h"
#include "imageio/PropertyKeys.h"

namespace {

// Leaves room for " (nnnn)" and the extension within the usual 255-byte limit of a file name.
constexpr int kMaximumBaseNameBytes = 200;

// Drops the extension of the name's last component; a leading dot does not start one.
QString stripExtension(const QString& name)
{
    const int separator = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > separator + 1 ? name.left(dot) : name;
}

}  // namespace

VorudOdazivFile::FileType VorudOdazivFile::fileTypeForOutputFormat(quint64 format)
{
    switch (format) {
    case 3:
        return {QStringLiteral("tiff"), QString::fromLatin1(imageio::kTypeTIFF)};
    case 1:
        return {QStringLiteral("png"), QString::fromLatin1(imageio::kTypePNG)};
    default:
        return {QStringLiteral("jpg"), QString::fromLatin1(imageio::kTypeJPEG)};
    }
}

qint64 VorudOdazivFile::tiffCompression(const QVariant& preference)
{
    bool ok = false;
    const qint64 value = preference.toLongLong(&ok);
    return ok && (value == 1 || value == 5 || value == 32773) ? value : 1;
}

QVariantMap VorudOdazivFile::imageProperties(const Settings& s)
{
    using namespace imageio;
    QVariantMap properties;
    properties.insert(kDestinationLossyCompressionQuality, double(s.quality));
    properties.insert(kPropertyDPIWidth, s.dpi);
    properties.insert(kPropertyDPIHeight, s.dpi);

    // Without metadata the photo's TIFF dictionary (maker, model, artist, dates) is not carried
    // either; only what describes the new file is written.
    QVariantMap tiff;
    if (s.includeMetadata) {
        tiff = s.recordProperties.value(kPropertyTIFFDictionary).toMap();
        const QVariantMap exif = s.recordProperties.value(kExportKeyEXIFProperties).toMap();
        if (!exif.isEmpty())
            properties.insert(kPropertyExifDictionary, exif);
        const QVariantMap iptc = s.recordProperties.value(kExportKeyIPTCProperties).toMap();
        if (!iptc.isEmpty())
            properties.insert(kPropertyIPTCDictionary, iptc);
        const QVariantMap gps = s.recordProperties.value(kPropertyGPSDictionary).toMap();
        if (!gps.isEmpty())
            properties.insert(kPropertyGPSDictionary, gps);
        if (!s.metadataSource.isEmpty())
            properties.insert(kDestinationMetadataSource, s.metadataSource);
    }
    // The engine draws the photo upright, so the file says so whatever the photo's tag said.
    properties.insert(kPropertyOrientation, qint64(1));
    tiff.insert(kPropertyTIFFXResolution, s.dpi);
    tiff.insert(kPropertyTIFFYResolution, s.dpi);
    tiff.insert(kPropertyTIFFCompression, s.tiffCompression);
    tiff.insert(QStringLiteral("Software"), QString::fromLatin1(kSoftware));
    properties.insert(kPropertyTIFFDictionary, tiff);
    return properties;
}

QString VorudOdazivFile::safeBaseName(const QString& name)
{
    QString base;
    base.reserve(name.size());
    for (const QChar c : stripExtension(name)) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            base.append(QLatin1Char('-'));
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            base.append(c);
    }
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    base = base.trimmed();
    while (base.toUtf8().size() > kMaximumBaseNameBytes)
        base.chop(base.back().isLowSurrogate() ? 2 : 1);
    return foundation::isSafeFileName(base) ? base : QString();
}

QString VorudOdazivFile::uniqueFilename(const QString& base, const QString& extension, const QString& folder)
{
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(QStringLiteral("%1/%2.%3").arg(folder, candidate, extension)); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return candidate;
}

QString VorudOdazivFile::writeImage(const gfx::Image& image, const QString& folder, const QString& name,
                                    const Settings& settings)
{
    return writeImage(image, folder, name, fileTypeForOutputFormat(settings.outputFormat), imageProperties(settings));
}

QString VorudOdazivFile::writeImage(const gfx::Image& image, const QString& folder, const QString& name,
                                    const FileType& type, const QVariantMap& properties)
{
    if (image.isNull())
        return {};
    QString base = safeBaseName(name);
    if (base.isEmpty())
        base = stripExtension(QString::fromLatin1(kDefaultName));
    const QString fileName = base + QLatin1Char('.') + type.extension;

    // The confined path proves the name stays in the folder; the file then takes the first free
    // "Name (n)" only once it is complete, so nothing is ever replaced and an interrupted export
    // leaves no empty file behind.
    if (foundation::confinedPath(folder, fileName).isEmpty()) {
        foundation::logMessage("'%@', path:'%@'\n", {folder, name});
        return {};
    }
    auto destination = imageio::ImageDestination::createWithUniqueFileName(folder, fileName, type.typeIdentifier);
    if (!destination)
        return {};
    destination->addImage(image, properties);
    if (!destination->finalize())
        return {};
    return destination->path();
}
