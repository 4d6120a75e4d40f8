#pragma once
// Uniform type identifiers of image files: recognised from a file's first bytes, and mapped to and from
// file extensions.
#include <QByteArray>
#include <QString>

namespace imageio {

class TypeIdentifier {
public:
    // The type whose signature starts `head` (16 bytes are enough), or an empty string.
    static QString fromHeader(const QByteArray& head);
    // "public.jpeg" for "jpg"/"jpeg" (any case), and so on; empty when unknown.
    static QString fromExtension(const QString& extension);
    // "jpg", "png", "tiff", ...; empty when unknown.
    static QString preferredExtension(const QString& type);
    // JPEG, PNG and TIFF: the types an image destination can write.
    static bool isWritable(const QString& type);
};

}  // namespace imageio
