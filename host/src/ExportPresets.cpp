/*
 * Builds the presets as dictionaries, finds them by name, and derives both the file type and the
 * extension from a preset's format entry, so that the two agree.
 */
#include "ExportPresets.h"

#include "ApertureExportKeys.h"
#include "imageio/PropertyKeys.h"

namespace {
QVariantMap preset(const char* name, int format)
{
    return {{QLatin1String(kExportPresetName), QString::fromLatin1(name)},
            {QLatin1String(kExportPresetSizeStyle), qint64(2)},
            {QLatin1String(kExportPresetWatermarkSettings), QVariantMap{{QLatin1String(kExportPresetWatermarkEnabled), false}}},
            {QLatin1String(kExportPresetImageFormat), qint64(format)},
            {QLatin1String(kExportPresetColorSyncProfileName), QString()}};
}
}  // namespace

QList<QVariantMap> ExportPresets::all()
{
    // The order matters: the first entry is what named() gives for an empty name.
    return {preset("JPEG - Original Size", kImageFormatJPEG), preset("TIFF - Original Size", kImageFormatTIFF)};
}

QVariantMap ExportPresets::named(const QString& name)
{
    const QList<QVariantMap> presets = all();
    if (name.isEmpty())
        return presets.first();
    for (const QVariantMap& p : presets) {
        // Case is ignored, so "tiff - original size" finds the TIFF preset.
        if (p.value(QLatin1String(kExportPresetName)).toString().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    // The empty map is how a caller recognises an unknown name; ExportCommand::run tests for it
    // before it opens the library.
    return {};
}

QString ExportPresets::typeIdentifier(const QVariantMap& preset)
{
    // A map without a format entry converts to 0, the JPEG value, so it counts as JPEG; a number
    // other than 0 gives TIFF.
    return QLatin1String(preset.value(QLatin1String(kExportPresetImageFormat)).toInt() == kImageFormatJPEG
                             ? imageio::kTypeJPEG
                             : imageio::kTypeTIFF);
}

QString ExportPresets::extension(const QVariantMap& preset)
{
    return preset.value(QLatin1String(kExportPresetImageFormat)).toInt() == kImageFormatJPEG ? QStringLiteral("jpg")
                                                                                             : QStringLiteral("tif");
}
