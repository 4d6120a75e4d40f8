#pragma once
// The keys of the host's per-image property dictionaries and of its export presets, spelled as the
// plug-ins read them. Shared by the host and both plug-ins.

// A version's (or an exported image's) property dictionary.
inline constexpr const char* kExportKeyUniqueID = "kExportKeyUniqueID";              // QString
inline constexpr const char* kExportKeyImageSize = "kExportKeyImageSize";            // QSizeF, upright pixels
inline constexpr const char* kExportKeyVersionName = "kExportKeyVersionName";        // QString
inline constexpr const char* kExportKeyProjectName = "kExportKeyProjectName";        // QString
inline constexpr const char* kExportKeyEXIFProperties = "kExportKeyEXIFProperties";  // QVariantMap, below
inline constexpr const char* kExportKeyIPTCProperties = "kExportKeyIPTCProperties";  // QVariantMap, IPTC names
inline constexpr const char* kExportKeyCustomProperties = "kExportKeyCustomProperties";  // QVariantMap
inline constexpr const char* kExportKeyThumbnailImage = "kExportKeyThumbnailImage";  // QImage, upright

// Entries of "kExportKeyEXIFProperties" under the host's own names; the other entries carry the image
// file's EXIF values under the image layer's names ("FNumber", "FocalLength", "FocalLenIn35mmFilm",
// "ExposureBiasValue", …), except that "ApertureValue" is the f-number itself, not its APEX value.
inline constexpr const char* kHostEXIFShutterSpeed = "ShutterSpeed";        // exposure time in seconds
inline constexpr const char* kHostEXIFISOSpeedRating = "ISOSpeedRating";    // the first ISO rating
inline constexpr const char* kHostEXIFImageDate = "ImageDate";              // QDateTime, the capture time
inline constexpr const char* kHostEXIFDateTimeOriginal = "DateTimeOriginal";  // the file's "YYYY:MM:DD hh:mm:ss"
inline constexpr const char* kHostEXIFLatitude = "Latitude";                // signed degrees, south negative
inline constexpr const char* kHostEXIFLongitude = "Longitude";              // signed degrees, west negative
inline constexpr const char* kHostEXIFAltitude = "Altitude";                // signed metres, below sea level negative
inline constexpr const char* kHostEXIFGPSVersion = "GPSVersion";            // the file's GPS version numbers
inline constexpr const char* kHostEXIFMapDatum = "MapDatum";
inline constexpr const char* kHostEXIFLensModel = "LensModel";
inline constexpr const char* kHostEXIFLensMaxMM = "LensMaxMM";              // longest focal length of the lens
inline constexpr const char* kHostEXIFLensMinMM = "LensMinMM";              // shortest focal length of the lens
inline constexpr const char* kHostEXIFFileName = "FileName";                // the file the version is read from
inline constexpr const char* kHostEXIFMasterFileName = "MasterFileName";    // the name the imported file had

// The export preset dictionary (`selectedExportPresetDictionary`).
inline constexpr const char* kExportPresetName = "Name";
inline constexpr const char* kExportPresetSizeStyle = "ExportSizeStyle";  // 2: the version's own size
inline constexpr const char* kExportPresetWatermarkSettings = "WatermarkSettings";
inline constexpr const char* kExportPresetWatermarkEnabled = "enabled";
inline constexpr const char* kExportPresetImageFormat = "ImageFormat";    // 0 JPEG, 1 TIFF
inline constexpr const char* kExportPresetColorSyncProfileName = "ColorSyncProfileName";
// The longest side an exported picture may have, in pixels; absent or 0: no limit. The host hands its
// data at the version's own size and the plug-in fits its output within, never enlarging.
inline constexpr const char* kExportPresetMaximumLongSide = "MaximumLongSide";
