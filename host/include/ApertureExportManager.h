#pragma once
// The host's side of an export, offered to an export plug-in by the API manager under
// "ApertureExportManager". The three `should…` calls may be made from any thread (the plug-in makes
// them from the export thread too); the host acts on them on its main thread.
#include <QImage>
#include <QVariantMap>
#include <optional>

#include "PhotoPrefetch.h"

class QWidget;

class ApertureExportManager {
public:
    // Thumbnail sizes, by the longer side of the picture handed out.
    static constexpr int kThumbnailSizeLarge = 0;   // 1024 pixels
    static constexpr int kThumbnailSizeMedium = 1;  // 512 pixels
    static constexpr int kThumbnailSizeSmall = 2;   // 256 pixels

    virtual ~ApertureExportManager() = default;
    // The images of the export, in index order.
    virtual unsigned imageCount() = 0;
    // An image's properties (the keys of ApertureExportKeys.h, without "kExportKeyThumbnailImage");
    // empty for an index out of range.
    virtual QVariantMap propertiesWithoutThumbnailForImageAtIndex(unsigned index) = 0;
    // The image's upright thumbnail at one of the sizes above; null for an index out of range, and when
    // the export runs without windows (`window` is null), where nothing would show it.
    virtual QImage thumbnailForImageAtIndex(unsigned index, int size) = 0;
    // The export preset the user chose ("Name", "ExportSizeStyle", "WatermarkSettings" with "enabled",
    // "ImageFormat", "ColorSyncProfileName"); empty when none is chosen.
    virtual QVariantMap selectedExportPresetDictionary() = 0;
    // The export dialog's window; null when the export runs without windows.
    virtual QWidget* window() = 0;
    // The picture of the data being handed to `exportManagerShouldWriteImageData` for image `index`, as
    // the host has already begun decoding it, for a longer side of at least `longSide` pixels (0: its own
    // size); its rows may still be arriving. Nullopt when the host has none: the plug-in decodes the data.
    virtual std::optional<PrefetchedPhoto> decodedImageDataForImageAtIndex(unsigned index, int longSide)
    {
        (void)index;
        (void)longSide;
        return std::nullopt;
    }
    // The plug-in is ready: the host starts writing.
    virtual void shouldBeginExport() = 0;
    // The host stops the export after the image being written.
    virtual void shouldCancelExport() = 0;
    // The plug-in is done with the export: the host ends it.
    virtual void shouldFinishExport() = 0;
};
