#include "ExportImageData.h"

#include <QFile>
#include <QFileInfo>

#include "ApertureExportKeys.h"
#include "ExportPresets.h"
#include "UprightCopy.h"
#include "foundation/Log.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

bool ExportImageData::handsFileAsIs(const QString& path, const QVariantMap& preset)
{
    if (preset.value(QLatin1String(kExportPresetImageFormat)).toInt() != ExportPresets::kImageFormatJPEG)
        return false;
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(3).startsWith("\xFF\xD8\xFF"))
        return false;
    file.close();
    auto source = imageio::ImageSource::createWithFile(path);
    if (!source || source->type() != QLatin1String(imageio::kTypeJPEG))
        return false;
    const QVariantMap properties = source->propertiesAtIndex(0);
    bool ok = false;
    const int orientation = properties.value(QLatin1String(imageio::kPropertyOrientation)).toInt(&ok);
    return !ok || orientation < 2 || orientation > 8;
}

QByteArray ExportImageData::render(const QString& path, const QVariantMap& preset, bool* fileAsIs)
{
    const bool asIs = handsFileAsIs(path, preset);
    if (fileAsIs)
        *fileAsIs = asIs;
    if (asIs) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray data = file.readAll();
            if (file.error() == QFile::NoError && !data.isEmpty())
                return data;
        }
        foundation::logMessage("Cannot read the picture '%@'\n", {path});
        return {};
    }
    return UprightCopy::encode(path, ExportPresets::typeIdentifier(preset),
                               preset.value(QLatin1String(kExportPresetImageFormat)).toInt() == ExportPresets::kImageFormatJPEG ? 8 : 16);
}
