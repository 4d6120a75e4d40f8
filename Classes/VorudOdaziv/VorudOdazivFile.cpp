/*
 * Turns a rendered picture into an image file: picks the type for an output format, builds the map
 * of destination properties, and writes either under a free name in a folder or over a given path.
 * The Settings form of writeImage passes through imageProperties, which fills a FileDescription
 * and hands it to properties; the other form and writeImageOver take a finished map. The functions
 * are static and keep no state between calls. Failure comes back as an empty path or an Overwrite
 * value, so the caller has to look at the result.
 */
#include "VorudOdazivFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageDestination.h"
#include "imageio/PropertyKeys.h"

namespace {

constexpr const char* kTIFFSoftware = "Software";

// Leaves room for " (nnnn)" and the extension within the usual 255-byte limit of a file name.

// Drops the extension of the name's last component; a leading dot does not start one.
QString stripExtension(const QString& name)
{
    // Both kinds of slash count, so a dot in a folder part is not taken for an extension:
    // "a.b/photo" stays whole.
    const int separator = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Without a separator the dot must be past position 0, so ".profile" is kept while "a.jpg"
    // becomes "a"; only the last extension goes, "x.tar.gz" giving "x.tar".
    return dot > separator + 1 ? name.left(dot) : name;
}

}  // namespace

VorudOdazivFile::FileType VorudOdazivFile::fileTypeForOutputFormat(quint64 format)
{
    // A fresh Settings has format 0, which lands in the default branch and gives JPEG.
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
    // A value that does not convert leaves ok false and gives 1, as does a number outside the
    // three: 5 stays 5, 7 becomes 1.
    return ok && (value == 1 || value == 5 || value == 32773) ? value : 1;
}

QVariantMap VorudOdazivFile::properties(const FileDescription& d)
{
    using namespace imageio;
    // Works on a copy. Insert replaces an equal key, so what is set further down wins over what
    // the metadata brought along.
    QVariantMap properties = d.metadata;
    // With the switch off only the listed keys go; other entries of the metadata stay in the map.
    if (!d.includeMetadata) {
        for (const char* key : {kPropertyExifDictionary, kPropertyExifAuxDictionary, kPropertyGPSDictionary,
                                kPropertyIPTCDictionary, kPropertyMakerCanonDictionary, kPropertyMakerNikonDictionary,
                                kDestinationMetadataSource, kDestinationMetadataSourceData})
            properties.remove(QLatin1String(key));
    } else if (!d.metadataSourceData.isEmpty()) {
        // Bytes win over a file: when both are given, metadataSource is not entered.
        properties.insert(QLatin1String(kDestinationMetadataSourceData), d.metadataSourceData);
    } else if (!d.metadataSource.isEmpty()) {
        properties.insert(QLatin1String(kDestinationMetadataSource), d.metadataSource);
    }
    properties.insert(QLatin1String(kDestinationLossyCompressionQuality), d.quality);
    if (d.dpi) {
        properties.insert(QLatin1String(kPropertyDPIWidth), *d.dpi);
        properties.insert(QLatin1String(kPropertyDPIHeight), *d.dpi);
    }
    if (d.pixelSize) {
        properties.insert(QLatin1String(kPropertyPixelWidth), qint64(d.pixelSize->width()));
        properties.insert(QLatin1String(kPropertyPixelHeight), qint64(d.pixelSize->height()));
    }
    // The picture is upright: the file must not turn it again.
    properties.insert(QLatin1String(kPropertyOrientation), qint64(1));
    if (d.tiff) {
        // Without metadata the photo's TIFF tags (maker, model, artist, dates) go too; what describes
        // the new file stays.
        QVariantMap tiff = d.includeMetadata ? *d.tiff : QVariantMap();
        // Asks the incoming dictionary, not the copy, which is empty when metadata is switched
        // off. A photo that had the tag gets it back as 1, in step with the top-level orientation.
        if (d.tiff->contains(QLatin1String(kPropertyOrientation)))
            tiff.insert(QLatin1String(kPropertyOrientation), qint64(1));
        if (d.dpi) {
            tiff.insert(QLatin1String(kPropertyTIFFXResolution), *d.dpi);
            tiff.insert(QLatin1String(kPropertyTIFFYResolution), *d.dpi);
        }
        tiff.insert(QLatin1String(kPropertyTIFFCompression), d.tiffCompression);
        tiff.insert(QLatin1String(kTIFFSoftware), QString::fromLatin1(kSoftware));
        properties.insert(QLatin1String(kPropertyTIFFDictionary), tiff);
    } else {
        // A TIFF dictionary that came in through the metadata is dropped too.
        properties.remove(QLatin1String(kPropertyTIFFDictionary));
    }
    return properties;
}

QVariantMap VorudOdazivFile::imageProperties(const Settings& s)
{
    using namespace imageio;
    // The pixel size and the source bytes stay unset on this road, so no pixel size is entered and
    // the metadata source can only be a file.
    FileDescription d;
    d.quality = s.quality;
    d.dpi = s.dpi;
    d.includeMetadata = s.includeMetadata;
    d.tiffCompression = s.tiffCompression;
    // Each pair is the key in the record and the key in the file; a missing or empty dictionary
    // gets no entry.
    for (const auto& [from, to] : {std::pair{kExportKeyEXIFProperties, kPropertyExifDictionary},
                                   std::pair{kExportKeyIPTCProperties, kPropertyIPTCDictionary},
                                   std::pair{kPropertyGPSDictionary, kPropertyGPSDictionary}}) {
        const QVariantMap dictionary = s.recordProperties.value(QLatin1String(from)).toMap();
        if (!dictionary.isEmpty())
            d.metadata.insert(QLatin1String(to), dictionary);
    }
    // A missing entry gives an empty map, which still fills the optional, so this road always
    // writes a TIFF dictionary with at least compression and software.
    d.tiff = s.recordProperties.value(QLatin1String(kPropertyTIFFDictionary)).toMap();
    d.metadataSource = s.metadataSource;
    return properties(d);
}

QString VorudOdazivFile::safeBaseName(const QString& name)
{
    // The extension is cut first, while the separators that tell a folder's dot from the name's
    // are still there.
    return foundation::safeFileNameBase(stripExtension(name));
}

QString VorudOdazivFile::uniqueFilename(const QString& base, const QString& extension, const QString& folder)
{
    QString candidate = base;
    // With "Photo.jpg" and "Photo (1).jpg" in the folder, base "Photo" gives "Photo (2)".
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
    // The default name carries its own extension, cut here so that a TIFF becomes
    // "OrvelleImage.tiff".
    if (base.isEmpty())
        base = stripExtension(QString::fromLatin1(kDefaultName));
    const QString fileName = base + QLatin1Char('.') + type.extension;

    // The name is one safe component, so it stays in the folder. The file takes the first free
    // "Name (n)" only once it is complete: nothing is ever replaced, a symbolic link holding a name
    // counts as taken (never followed), and an interrupted export leaves no empty file behind.
    if (!QFileInfo(folder).isDir()) {
        foundation::logMessage("'%@', path:'%@'\n", {folder, name});
        return {};
    }
    auto destination = imageio::ImageDestination::createWithUniqueFileName(folder, fileName, type.typeIdentifier);
    if (!destination)
        return {};
    destination->addImage(image, properties);
    if (!destination->finalize())
        return {};
    // The destination settles the final name and may have added a number, so its own path is
    // answered instead of folder and fileName joined.
    return destination->path();
}

VorudOdazivFile::Overwrite VorudOdazivFile::writeImageOver(const gfx::Image& image, const QString& path,
                                                           const QString& typeIdentifier, const QVariantMap& properties)
{
    // A null image and a destination that cannot be made both end as NotCreated; the old file has
    // not been touched by then.
    auto destination = image.isNull() ? nullptr : imageio::ImageDestination::createWithFile(path, typeIdentifier);
    if (!destination)
        return Overwrite::NotCreated;
    destination->addImage(image, properties);
    return destination->finalize() ? Overwrite::Written : Overwrite::NotFinished;
}
