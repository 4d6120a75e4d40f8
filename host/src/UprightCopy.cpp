/*
 * Decodes a picture file, turns its pixels upright and encodes them again with properties that
 * match the turned pixels. encode() takes the image and its properties from one source;
 * uprightProperties() derives the destination's properties from those, resetting the orientation
 * and naming the source file for the remaining metadata. A step that fails ends in an empty
 * result.
 */
#include "UprightCopy.h"

#include "UprightImage.h"
#include "foundation/Log.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

QVariantMap UprightCopy::uprightProperties(const QVariantMap& sourceProperties, const QString& sourcePath)
{
    using namespace imageio;
    QVariantMap properties;
    for (const char* key : {kPropertyExifDictionary, kPropertyExifAuxDictionary, kPropertyTIFFDictionary,
                            kPropertyGPSDictionary, kPropertyIPTCDictionary, kPropertyDPIWidth, kPropertyDPIHeight}) {
        if (sourceProperties.contains(QLatin1String(key)))
            properties.insert(QLatin1String(key), sourceProperties.value(QLatin1String(key)));
    }
    // The pixels are turned already, so the orientation must say 1 here and in the TIFF
    // dictionary: a 6 carried over would make a viewer turn the picture again.
    properties.insert(QLatin1String(kPropertyOrientation), 1);
    // toMap() gives a copy, so the changed dictionary has to be inserted again; it is created when
    // the source had none.
    QVariantMap tiff = properties.value(QLatin1String(kPropertyTIFFDictionary)).toMap();
    tiff.insert(QStringLiteral("Orientation"), 1);
    tiff.insert(QLatin1String(kPropertyTIFFCompression), 5);
    properties.insert(QLatin1String(kPropertyTIFFDictionary), tiff);
    // The dictionaries hold only what they map; the rest (XMP, makers' notes, time offsets, version
    // tags) comes from the file itself.
    properties.insert(QLatin1String(kDestinationMetadataSource), sourcePath);
    return properties;
}

QByteArray UprightCopy::encode(const QString& sourcePath, const QString& type, int bitsPerComponent)
{
    using namespace imageio;
    auto source = ImageSource::createWithFile(sourcePath);
    const gfx::Image stored = source ? source->createImageAtIndex(0) : gfx::Image();
    if (stored.isNull()) {
        foundation::logMessage("Cannot read the picture '%@'\n", {sourcePath});
        return {};
    }
    const QVariantMap sourceProperties = source->propertiesAtIndex(0);
    // A file without an orientation counts as 1, upright already.
    const gfx::Image upright =
        UprightImage::apply(stored, sourceProperties.value(QLatin1String(kPropertyOrientation), 1).toInt());
    const QImage pixels = upright.qimage().convertToFormat(gfx::Image::formatFor(upright.isGray(), bitsPerComponent));
    auto destination = ImageDestination::createWithData(type);
    if (!destination)
        return {};
    // The converted pixels are wrapped in a new image, which needs the colour space handed over
    // again.
    destination->addImage(gfx::Image(pixels, upright.colorSpace()), uprightProperties(sourceProperties, sourcePath));
    if (!destination->finalize()) {
        foundation::logMessage("Cannot encode the picture '%@'\n", {sourcePath});
        return {};
    }
    return destination->data();
}
