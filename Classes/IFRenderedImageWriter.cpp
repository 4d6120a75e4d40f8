/*
 * Writes rendered images to files in three ways: writeForWorker for the saving worker, either as a
 * temporary file to import or over the editable file; importImage for a temporary file; saveImage
 * for a path whose extension picks the format. Each starts from startDescription, completes the
 * description, turns it into properties and passes them to VorudOdazivFile. The first two read
 * type and metadata from the source file beforehand and take the format of temporary files from
 * the user's preference. A null image or a failed write gives an empty path, or false from
 * saveImage.
 */
#include "IFRenderedImageWriter.h"

#include <QFileInfo>
#include <QVariantList>
#include <cmath>
#include <limits>

#include "ExportImage.h"
#include "IFUserDefaults.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace {

// ImageIO's auxiliary EXIF names of the lens: the model, and the lens info tag whose first two
// values are the shortest and longest focal lengths.
constexpr const char* kExifAuxLensModel = "LensModel";
constexpr const char* kExifAuxLensInfo = "LensInfo";

// A missing key, or a value that is no dictionary, gives an empty map, so callers can look up
// fields without checking.
QVariantMap dictionary(const QVariantMap& properties, const char* key)
{
    return properties.value(QLatin1String(key)).toMap();
}

bool isNone(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Takes whatever QVariant converts to a double, numeric text included. Null is tested separately
// because a null double would read as 0, and NaN and infinity are turned down so that they never
// reach a coordinate or focal length.
std::optional<double> number(const QVariant& value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    return !isNone(value) && ok && std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

// Drops only the last extension: "beach.edit.jpg" gives "beach.edit".
QString baseName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

}  // namespace

// Only a stored 5 is passed on; a missing key or any other stored value gives 1.
qint64 IFRenderedImageWriter::tiffCompressionPreference()
{
    const IFUserDefaults& defaults = IFUserDefaults::standardUserDefaults();
    const QString key = QLatin1String(IFDefaultsKey::DefaultTiffCompression);
    return defaults.keyExists(key) && defaults.integerForKey(key) == 5 ? 5 : 1;
}

// A step equal to kQualitySteps gives 1.0. Nothing is clamped, so the caller must keep the step
// within that range.
float IFRenderedImageWriter::quality(quint64 qualityStep)
{
    return float(qualityStep) / float(kQualitySteps);
}

// The empty extension of the last case is a marker: fileTypeForFileFormat tests it to tell that
// the source's type has no output format here.
VorudOdazivFile::FileType IFRenderedImageWriter::fileTypeForIdentifier(const QString& typeIdentifier)
{
    if (typeIdentifier == QLatin1String(imageio::kTypeJPEG))
        return VorudOdazivFile::fileTypeForOutputFormat(0);
    if (typeIdentifier == QLatin1String(imageio::kTypePNG))
        return VorudOdazivFile::fileTypeForOutputFormat(1);
    if (typeIdentifier == QLatin1String(imageio::kTypeTIFF))
        return VorudOdazivFile::fileTypeForOutputFormat(3);
    // Another format: its own identifier, which the image layer refuses to write.
    return {QString(), typeIdentifier};
}

// Formats 0, 1 and 3 are JPEG, PNG and TIFF, as in fileTypeForIdentifier. With kFileFormatSource a
// PNG source stays PNG, while a source of a type not handled there becomes TIFF. For other values
// the caller's choice applies: JPEG from writeForWorker, TIFF from importImage.
VorudOdazivFile::FileType IFRenderedImageWriter::fileTypeForFileFormat(qint64 format, const QString& sourceType,
                                                                       const VorudOdazivFile::FileType& otherwise)
{
    switch (format) {
    case 0:
    case 1:
    case 3:
        return VorudOdazivFile::fileTypeForOutputFormat(quint64(format));
    case kFileFormatSource: {
        const VorudOdazivFile::FileType type = fileTypeForIdentifier(sourceType);
        return type.extension.isEmpty() ? VorudOdazivFile::fileTypeForOutputFormat(3) : type;
    }
    default:
        return otherwise;
    }
}

IFRenderedImageWriter::Source IFRenderedImageWriter::readSource(const QString& sourcePath)
{
    Source source;
    // Set first, so a source that is missing or cannot be opened still has a usable type; `opened`
    // tells the two cases apart.
    source.type = QString::fromLatin1(imageio::kTypeTIFF);
    // A generated name names no file: no source, without a log line.
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isFile())
        return source;
    auto reader = imageio::ImageSource::createWithFile(sourcePath);
    if (!reader)
        return source;
    source.opened = true;
    source.type = reader->type();
    // Takes the properties of the first image only, even when the file holds several.
    source.properties = reader->propertiesAtIndex(0);
    return source;
}

VorudOdazivFile::FileDescription IFRenderedImageWriter::startDescription(const Source& source, const gfx::Image& image,
                                                                         const Options& options)
{
    VorudOdazivFile::FileDescription description;
    description.quality = quality(options.qualityStep);
    // The size comes from the rendered image, since the source's own dimensions need not match it.
    description.pixelSize = QSize(image.width(), image.height());
    description.includeMetadata = options.includeMetadata;
    description.metadata = source.properties;
    return description;
}

// Builds on the source's metadata and fills it in from the host's EXIF. The GPS, lens and maker
// steps run only when the source has properties; without them the host's values are not used at
// all.
QVariantMap IFRenderedImageWriter::workerProperties(const Source& source, const QString& sourcePath,
                                                    const QVariantMap& hostEXIF, const gfx::Image& image,
                                                    const Options& options)
{
    VorudOdazivFile::FileDescription description = startDescription(source, image, options);
    description.tiffCompression = tiffCompressionPreference();
    const bool hasSourceProperties = !source.properties.isEmpty();
    // Without source properties the output starts from an empty TIFF dictionary; a source whose
    // properties have none gets none.
    if (!hasSourceProperties)
        description.tiff = QVariantMap();
    else if (source.properties.contains(QLatin1String(imageio::kPropertyTIFFDictionary)))
        description.tiff = dictionary(source.properties, imageio::kPropertyTIFFDictionary);

    if (hasSourceProperties) {
        // Edits the description's own copy; source.properties stays as read, and the lens and
        // maker steps below still take their values from it.
        QVariantMap& metadata = description.metadata;
        // GPS: rebuilt from the host's signed coordinates when the host knows the version and datum.
        const QVariant version = hostEXIF.value(QLatin1String(ExportImage::kHostEXIFGPSVersion));
        const QVariant datum = hostEXIF.value(QLatin1String(ExportImage::kHostEXIFMapDatum));
        // When either value is missing, the source's own GPS dictionary stays. Otherwise the new
        // one replaces it whole, so only the fields set here are in it.
        if (!isNone(version) && !isNone(datum)) {
            foundation::logMessage("Has GPS Info in EXIF metadata.\n");
            QVariantMap gps;
            gps.insert(QLatin1String(imageio::kPropertyGPSVersion), version);
            if (const std::optional<double> latitude = number(hostEXIF.value(QLatin1String(ExportImage::kHostEXIFLatitude)))) {
                // EXIF keeps the size of a coordinate and its hemisphere apart: -33.9 becomes 33.9
                // with "S", and 0 counts as "N". A latitude that is no number leaves out both
                // fields instead of writing 0.
                gps.insert(QLatin1String(imageio::kPropertyGPSLatitude), std::fabs(*latitude));
                gps.insert(QLatin1String(imageio::kPropertyGPSLatitudeRef), *latitude >= 0 ? QStringLiteral("N") : QStringLiteral("S"));
            }
            if (const std::optional<double> longitude = number(hostEXIF.value(QLatin1String(ExportImage::kHostEXIFLongitude)))) {
                // The same split for longitude: -70.5 becomes 70.5 with "W".
                gps.insert(QLatin1String(imageio::kPropertyGPSLongitude), std::fabs(*longitude));
                gps.insert(QLatin1String(imageio::kPropertyGPSLongitudeRef), *longitude >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
            }
            gps.insert(QLatin1String(imageio::kPropertyGPSMapDatum), datum);
            metadata.insert(QLatin1String(imageio::kPropertyGPSDictionary), gps);
        }

        // The lens fields the source lacks, from the host.
        QVariantMap aux = dictionary(source.properties, imageio::kPropertyExifAuxDictionary);
        // The source wins: a host value is used only for a key the source does not have.
        for (const char* key : {kExifAuxLensModel, ExportImage::kHostEXIFLensMaxMM, ExportImage::kHostEXIFLensMinMM}) {
            const QVariant hostValue = hostEXIF.value(QLatin1String(key));
            if (!aux.contains(QLatin1String(key)) && !isNone(hostValue))
                aux.insert(QLatin1String(key), hostValue);
        }
        // The file keeps the focal range in the lens info tag; its apertures stay undefined.
        const std::optional<double> minMM = number(aux.value(QLatin1String(ExportImage::kHostEXIFLensMinMM)));
        const std::optional<double> maxMM = number(aux.value(QLatin1String(ExportImage::kHostEXIFLensMaxMM)));
        // A lens info tag already in the source is kept, and both ends of the range are needed to
        // make one. A 24 to 70 mm lens gives 24, 70, NaN, NaN; the order is fixed by the tag,
        // focal lengths before apertures.
        if (!aux.contains(QLatin1String(kExifAuxLensInfo)) && minMM && maxMM) {
            const double undefined = std::numeric_limits<double>::quiet_NaN();
            aux.insert(QLatin1String(kExifAuxLensInfo), QVariantList{*minMM, *maxMM, undefined, undefined});
        }
        metadata.insert(QLatin1String(imageio::kPropertyExifAuxDictionary), aux);

        // A source without one of these maker dictionaries gets an empty one under that key.
        for (const char* key : {imageio::kPropertyMakerCanonDictionary, imageio::kPropertyMakerNikonDictionary})
            metadata.insert(QLatin1String(key), dictionary(source.properties, key));

        // Everything else the file carries (XMP, every maker's notes) comes along whole.
        description.metadataSource = sourcePath;
    }
    return VorudOdazivFile::properties(description);
}

QString IFRenderedImageWriter::temporaryFolder()
{
    return foundation::processTemporaryFolder();
}

// Only the base name of `name` is used, so a full path may be passed; the folder is the temporary
// one and the extension follows from the type.
QString IFRenderedImageWriter::writeTemporary(const gfx::Image& image, const QString& name,
                                              const VorudOdazivFile::FileType& type, const QVariantMap& properties)
{
    const QString folder = temporaryFolder();
    // Without a temporary folder nothing is written, and the empty result tells the caller so.
    if (folder.isEmpty())
        return {};
    // Two images whose files share a base name get two files ("Name (1)" …), so the host imports each.
    return VorudOdazivFile::writeImage(image, folder, baseName(name), type, properties);
}

QString IFRenderedImageWriter::writeForWorker(const ExportImage& record, const QString& path, const gfx::Image& image,
                                              bool importWay, const Options& options)
{
    if (image.isNull())
        return {};
    // In the in-place case `path` is both source and target, so its type and properties must be
    // read before the write below replaces it.
    const Source source = readSource(path);
    const QVariantMap hostEXIF = dictionary(record.imageProperties(), ExportImage::kExportKeyEXIFProperties);
    const QVariantMap properties = workerProperties(source, path, hostEXIF, image, options);

    if (importWay) {
        // The format preference counts only for imports. The in-place write ignores it, because
        // the file keeps its name and so must keep its type.
        const qint64 format = IFUserDefaults::standardUserDefaults().integerForKey(QLatin1String(IFDefaultsKey::DefaultFileFormat));
        const VorudOdazivFile::FileType type =
            fileTypeForFileFormat(format, source.type, VorudOdazivFile::fileTypeForOutputFormat(0));
        return writeTemporary(image, path, type, properties);
    }

    // In place: the editable file is replaced only by a complete file of its own type.
    const QString type = source.opened ? source.type : QString::fromLatin1(imageio::kTypeTIFF);
    // The two failures differ only in what is logged; the caller sees an empty path for both.
    switch (VorudOdazivFile::writeImageOver(image, path, type, properties)) {
    case VorudOdazivFile::Overwrite::Written:
        return path;
    case VorudOdazivFile::Overwrite::NotCreated:
        foundation::logMessage("CGImageDestinationCreateWithURL for image %lu failed: (%@) %@\n",
                               {record.index(), type.isEmpty() ? QStringLiteral("nil") : type, path});
        return {};
    case VorudOdazivFile::Overwrite::NotFinished:
        foundation::logMessage("CGImageDestinationFinalize for image %lu failed. %@\n", {record.index(), properties});
        return {};
    }
    return {};
}

// Unlike writeForWorker, this uses no host EXIF, and the file type falls back to TIFF instead of
// JPEG.
QString IFRenderedImageWriter::importImage(const gfx::Image& image, const QString& filename, const Options& options)
{
    if (image.isNull())
        return {};
    const Source source = readSource(filename);
    VorudOdazivFile::FileDescription description = startDescription(source, image, options);
    // Starts from an empty TIFF dictionary even when the source has one of its own.
    description.tiff = QVariantMap();
    description.tiffCompression = tiffCompressionPreference();
    // A generated name has no file behind it and so no properties; metadataSource is then left
    // unset.
    if (!source.properties.isEmpty())
        description.metadataSource = filename;
    const qint64 format = IFUserDefaults::standardUserDefaults().integerForKey(QLatin1String(IFDefaultsKey::DefaultFileFormat));
    const VorudOdazivFile::FileType type =
        fileTypeForFileFormat(format, source.type, VorudOdazivFile::fileTypeForOutputFormat(3));
    return writeTemporary(image, filename, type, VorudOdazivFile::properties(description));
}

bool IFRenderedImageWriter::saveImage(const gfx::Image& image, const QString& path, const Options& options)
{
    if (image.isNull())
        return false;
    const QString extension = QFileInfo(path).suffix().toLower();
    // The extension is compared in lower case, so "Print.TIF" gives 3. Every other extension, or
    // none, gives JPEG, while the path itself is left as it was passed.
    const quint64 format = extension == QLatin1String("tiff") || extension == QLatin1String("tif") ? 3
                           : extension == QLatin1String("png")                                      ? 1
                                                                                                    : 0;
    // The empty Source means that no metadata of an original goes into this file.
    VorudOdazivFile::FileDescription description = startDescription(Source(), image, options);
    description.tiff = QVariantMap();
    return VorudOdazivFile::writeImageOver(image, path, VorudOdazivFile::fileTypeForOutputFormat(format).typeIdentifier,
                                           VorudOdazivFile::properties(description)) == VorudOdazivFile::Overwrite::Written;
}
