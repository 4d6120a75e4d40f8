/*
 * Decides whether a picture's own bytes can serve for the preset, then either reads them whole or
 * has UprightCopy encode a new picture; failure on either path shows as empty data.
 */
#include "ExportImageData.h"

#include <QFile>
#include <QFileInfo>

#include "ApertureExportKeys.h"
#include "ExportPresets.h"
#include "UprightCopy.h"
#include "WholeFileReader.h"
#include "foundation/Log.h"

bool ExportImageData::handsFileAsIs(const QString& path, int orientation, const QVariantMap& preset)
{
    if (preset.value(QLatin1String(kExportPresetImageFormat)).toInt() != ExportPresets::kImageFormatJPEG)
        return false;
    // Orientations 2 to 8 need turning; 1 and values outside the range, such as 0, count as
    // upright.
    if (orientation > 1 && orientation <= 8)
        return false;
    if (!QFileInfo(path).isFile())
        return false;
    // A JPEG stream, by its start-of-image and first marker.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(3) == QByteArrayLiteral("\xFF\xD8\xFF");
}

QByteArray ExportImageData::render(const QString& path, int orientation, const QVariantMap& preset, bool* fileAsIs)
{
    const bool asIs = handsFileAsIs(path, orientation, preset);
    // Set before the file is read, so it can be true even when the read below fails and the data
    // is empty.
    if (fileAsIs)
        *fileAsIs = asIs;
    if (asIs) {
        if (std::optional<QByteArray> data = WholeFileReader::read(path); data && !data->isEmpty())
            return *data;
        foundation::logMessage("Cannot read the picture '%@'\n", {path});
        return {};
    }
    return UprightCopy::encode(path, ExportPresets::typeIdentifier(preset),
                               preset.value(QLatin1String(kExportPresetImageFormat)).toInt() == ExportPresets::kImageFormatJPEG ? 8 : 16);
}
