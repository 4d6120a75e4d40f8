/*
 * Finds an image type from leading bytes or from a file extension, and an extension from a type.
 * The signature checks stand on their own, while both extension lookups walk one table. An empty
 * string is the answer when nothing matches.
 */
#include "TypeIdentifier.h"

#include "PropertyKeys.h"

#include <cstring>

namespace imageio {

namespace {
struct Entry {
    const char* type;
    const char* extension;
    const char* otherExtension;
};
const Entry kEntries[] = {
    {kTypeJPEG, "jpg", "jpeg"}, {kTypePNG, "png", nullptr},  {kTypeTIFF, "tiff", "tif"}, {kTypeGIF, "gif", nullptr},
    {kTypeHEIF, "heic", "heif"}, {kTypeWebP, "webp", nullptr}, {kTypePSD, "psd", nullptr},
};
}  // namespace

QString TypeIdentifier::fromHeader(const QByteArray& head)
{
    // The length is passed in because some signatures contain a zero byte, where strlen would
    // stop. The size check comes first, so a short head fails to match instead of being read past
    // its end.
    auto startsWith = [&head](const char* bytes, int length, int offset = 0) {
        return head.size() >= offset + length && memcmp(head.constData() + offset, bytes, size_t(length)) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return QString::fromLatin1(kTypeJPEG);
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return QString::fromLatin1(kTypePNG);
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4) || startsWith("II+\0", 4) || startsWith("MM\0+", 4))
        return QString::fromLatin1(kTypeTIFF);
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return QString::fromLatin1(kTypeGIF);
    // Bytes 4 to 7 hold the RIFF chunk size, which differs between files, so they are skipped.
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8))
        return QString::fromLatin1(kTypeWebP);
    if (startsWith("8BPS", 4))
        return QString::fromLatin1(kTypePSD);
    if (startsWith("ftyp", 4, 4)) {
        // A head shorter than 12 bytes gives a shorter brand, which equals none of these.
        const QByteArray brand = head.mid(8, 4);
        if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1" || brand == "heim" || brand == "avif")
            return QString::fromLatin1(kTypeHEIF);
    }
    return {};
}

QString TypeIdentifier::fromExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    for (const Entry& entry : kEntries) {
        // "JPEG" is lowered to "jpeg" and matches the second name of the first entry;
        // preferredExtension turns that type back into "jpg".
        if (lower == QLatin1String(entry.extension) || (entry.otherExtension && lower == QLatin1String(entry.otherExtension)))
            return QString::fromLatin1(entry.type);
    }
    return {};
}

QString TypeIdentifier::preferredExtension(const QString& type)
{
    for (const Entry& entry : kEntries) {
        if (type == QLatin1String(entry.type))
            return QString::fromLatin1(entry.extension);
    }
    return {};
}

bool TypeIdentifier::isWritable(const QString& type)
{
    return type == QLatin1String(kTypeJPEG) || type == QLatin1String(kTypePNG) || type == QLatin1String(kTypeTIFF);
}

}  // namespace imageio
