#pragma once
// A copy of a photo file as the library hands pictures out: decoded, turned upright by its orientation
// tag (keeping its transparency), and encoded again with everything the file's metadata holds, as an
// export carries it (EXIF with makers' notes, time offsets and version tags, TIFF, GPS, IPTC, XMP,
// resolution), which then says the picture is upright. Used for editable versions and for the host's
// own rendering of an export.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

class UprightCopy {
public:
    // The file's picture encoded as `type` ("public.tiff", "public.jpeg") at 8 or 16 bits per component
    // (JPEG is always 8); empty, with a log line, when the file cannot be read or encoded.
    static QByteArray encode(const QString& sourcePath, const QString& type, int bitsPerComponent);
    // The destination properties of the upright picture of the file at `sourcePath`, whose properties
    // are `sourceProperties`: the file's whole metadata carried, saying the picture is upright.
    static QVariantMap uprightProperties(const QVariantMap& sourceProperties, const QString& sourcePath);
};
