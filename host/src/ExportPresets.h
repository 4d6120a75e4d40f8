#pragma once
// The host's export presets: how the host renders each version it hands an export plug-in. Each is an
// export preset dictionary ("Name", "ExportSizeStyle", "WatermarkSettings", "ImageFormat",
// "ColorSyncProfileName"); every preset keeps the version's own size and colour profile.
#include <QList>
#include <QString>
#include <QVariantMap>

class ExportPresets {
public:
    static constexpr int kImageFormatJPEG = 0;
    static constexpr int kImageFormatTIFF = 1;

    static QList<QVariantMap> all();
    // The preset of that name; the first preset for an empty name; empty for an unknown name.
    static QVariantMap named(const QString& name);
    // "public.jpeg" or "public.tiff", and the file extension, for a preset.
    static QString typeIdentifier(const QVariantMap& preset);
    static QString extension(const QVariantMap& preset);
};
