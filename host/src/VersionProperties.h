#pragma once
// The property dictionary the host hands plug-ins for a version, built from the catalog entry and the
// metadata the image layer read from its master: the keys of ApertureExportKeys.h, with the EXIF
// dictionary in the host's own shape (exposure time in seconds, signed GPS coordinates, the capture
// date as a date, the lens's focal range).
#include <QVariantMap>

#include "LibraryVersion.h"

class VersionProperties {
public:
    // `fileName`: the name of the file the version's picture is read from.
    static QVariantMap hostProperties(const LibraryVersion& version, const QString& fileName);
    // The host's EXIF dictionary from an image property dictionary.
    static QVariantMap hostEXIFProperties(const QVariantMap& metadata);
};
