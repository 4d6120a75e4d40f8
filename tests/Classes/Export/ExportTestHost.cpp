/*
 * Builds the test data handed to the plug-in: a plain thumbnail, a preset, a property dictionary
 * and a one-colour photo encoded in memory. The photo and the properties both say 64 by 48, so a
 * change to one must be made to the other.
 */
#include "ExportTestHost.h"

#include <QSizeF>

#include "ApertureExportKeys.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"
#include "imageio/ImageDestination.h"

namespace exporttest {

QImage TestExportHost::thumbnailForImageAtIndex(unsigned index, int)
{
    // An index past the end gives a null image and never reaches the list.
    if (index >= unsigned(images.size()))
        return {};
    QImage thumbnail(320, 240, QImage::Format_RGB32);
    thumbnail.fill(images[int(index)].thumbnail);
    return thumbnail;
}

QVariantMap originalSizePreset(int imageFormat)
{
    return {{QLatin1String(kExportPresetName), QStringLiteral("Original Size")},
            {QLatin1String(kExportPresetSizeStyle), qint64(2)},
            {QLatin1String(kExportPresetWatermarkSettings), QVariantMap{{QLatin1String(kExportPresetWatermarkEnabled), false}}},
            {QLatin1String(kExportPresetImageFormat), qint64(imageFormat)}};
}

QByteArray encodedPhoto(const QVariantMap& properties, const char* type, QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    auto destination = imageio::ImageDestination::createWithData(QString::fromLatin1(type));
    // An encoder that cannot be made and a failed finalize() both give an empty array.
    if (!destination)
        return {};
    destination->addImage(gfx::Image(image, gfx::ColorSpace::sRGB()), properties);
    return destination->finalize() ? destination->data() : QByteArray();
}

QVariantMap hostProperties(const QString& name, const QVariantMap& hostEXIF, const QVariantMap& iptc)
{
    QVariantMap properties{{QLatin1String(kExportKeyVersionName), name},
                           {QLatin1String(kExportKeyImageSize), QSizeF(64, 48)}};
    // Empty dictionaries are left out, so the key is missing and not present with an empty map.
    if (!hostEXIF.isEmpty())
        properties.insert(QLatin1String(kExportKeyEXIFProperties), hostEXIF);
    if (!iptc.isEmpty())
        properties.insert(QLatin1String(kExportKeyIPTCProperties), iptc);
    return properties;
}

}  // namespace exporttest
