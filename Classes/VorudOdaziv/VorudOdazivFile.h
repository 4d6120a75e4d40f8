#pragma once
// Writing a rendered picture as an image file, for every road that writes one (the export, the engine's
// own write, the edit plug-in's saves): the file type and extension of an output format, the one builder
// of a written file's properties (quality, resolution, pixel size, TIFF dictionary, the photo's
// metadata), names that stay inside the folder, names that never replace an existing file, and the
// writes themselves.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <optional>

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

    // What a written file says besides its pixels. Each road says which of its photo's metadata goes
    // along; this builds the properties from that, the same way for all of them.
    struct FileDescription {
        float quality = 0.9f;
        std::optional<qint64> dpi;        // the resolution written, in the file and its TIFF dictionary
        std::optional<QSize> pixelSize;   // the pixel size written
        // The output size's metadata switch: off, nothing of `metadata` that describes the photo (EXIF,
        // auxiliary EXIF, GPS, IPTC, makers' notes) is written, nor the metadata source, and the TIFF
        // dictionary starts empty.
        bool includeMetadata = true;
        qint64 tiffCompression = 1;
        // The dictionaries and other properties the file starts from.
        QVariantMap metadata;
        // The TIFF dictionary it starts from; none: the file gets none.
        std::optional<QVariantMap> tiff;
        // Where the rest of the photo's metadata (XMP, every maker's notes) is carried from: a file, or
        // a file's bytes.
        QString metadataSource;
        QByteArray metadataSourceData;
    };
    // The destination properties of one written file. The picture is upright: the file says so.
    static QVariantMap properties(const FileDescription& description);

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
    // The destination properties for one image of the engine's own write.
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
    // Writes the image over the file at `path` as type `typeIdentifier`, which is replaced only by a
    // complete file; on failure the old file is kept, and the caller says what failed.
    enum class Overwrite { Written, NotCreated, NotFinished };
    static Overwrite writeImageOver(const gfx::Image& image, const QString& path, const QString& typeIdentifier,
                                    const QVariantMap& properties);
};
