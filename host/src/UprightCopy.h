#pragma once
// A copy of a photo file as the library hands pictures out: decoded, turned upright by its orientation
// tag, and encoded again with the file's metadata (EXIF, TIFF, GPS, IPTC, resolution), which then says
// the picture is upright. Used for editable versions and for the host's own rendering of an export.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

class UprightCopy {
public:
    // The file's picture encoded as `type` ("public.tiff", "public.jpeg") at 8 or 16 bits per component
    // (JPEG is always 8); empty, with a log line, when the file cannot be read or encoded.
    static QByteArray encode(const QString& sourcePath, const QString& type, int bitsPerComponent);
    // The metadata of an image property dictionary to write with its upright picture.
    static QVariantMap uprightProperties(const QVariantMap& sourceProperties);
};
