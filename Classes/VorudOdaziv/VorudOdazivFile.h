#pragma once
// Writing a rendered frame into a folder as an image file: the file type and extension of an output
// format, the destination properties (quality, resolution, TIFF compression, the photo's metadata),
// names that stay inside the folder, and names that never replace an existing file.
#include <QString>
#include <QVariantMap>

#include "gfx/Image.h"

class VorudOdazivFile {
public:
    static constexpr const char* kDefaultName = "OrvelleImage.jpg";
    static constexpr const char* kSoftware = "Aperture Orvelle";
    // The host's keys of the per-photo property dictionary.
    static constexpr const char* kExportKeyEXIFProperties = "kExportKeyEXIFProperties";
    static constexpr const char* kExportKeyIPTCProperties = "kExportKeyIPTCProperties";

    struct FileType {
        QString extension;       // "jpg", "png", "tiff"
        QString typeIdentifier;  // "public.jpeg", …
    };
    // 3 TIFF, 1 PNG, anything else JPEG.
    static FileType fileTypeForOutputFormat(quint64 format);

    // The TIFF compression to write for a stored preference: 1, 5 and 32773 as they are, anything
    // else (absent included) 1.
    static qint64 tiffCompression(const QVariant& preference);

    struct Settings {
        quint64 outputFormat = 0;
        float quality = 0.9f;
        qint64 dpi = 72;
        // The output size's choice; off, nothing of the photo's metadata is written.
        bool includeMetadata = true;
        qint64 tiffCompression = 1;
        // The photo record's host property dictionary (empty without a record).
        QVariantMap recordProperties;
        // The file whose metadata the written file carries (see IFExportImageRecord).
        QString metadataSource;
    };
    // The destination properties for one image.
    static QVariantMap imageProperties(const Settings& settings);

    // A name reduced to one safe path component without its extension: separators become "-",
    // control characters go, leading dots and surrounding blanks are dropped and the length is
    // bounded; empty when nothing usable is left.
    static QString safeBaseName(const QString& name);

    // A base name that names no existing "base.extension" in the folder: base, "base (1)",
    // "base (2)", …. A look-up only; `writeImage` takes its name without a race.
    static QString uniqueFilename(const QString& base, const QString& extension, const QString& folder);

    // Writes the image into the folder under the name (its extension replaced by the format's; an
    // empty or unusable name gives the default name), never replacing an existing file: the name
    // is taken with an exclusive create, "Name (1)" … when taken. Answers the path written, or an
    // empty string (with a log line, and no file left behind) on failure.
    static QString writeImage(const gfx::Image& image, const QString& folder, const QString& name,
                              const Settings& settings);
    // The same with the file type and the destination properties given whole.
    static QString writeImage(const gfx::Image& image, const QString& folder, const QString& name,
                              const FileType& type, const QVariantMap& properties);
};
