#pragma once
// Writing the edit session's rendered images: over an image's editable file, into a temporary file the
// host imports, or to a file the user chose. All three write one image with the JPEG quality, the pixel
// size and a TIFF dictionary naming the software, through VorudOdazivFile's one builder and writer; they
// differ in where the properties start from, how the format is chosen and how much of the source's
// metadata is carried over.
//
// Temporary files go to the user's private temporary folder under names no other image of the session
// has taken. A file written in place replaces the editable file only once it is complete. With the
// output size's metadata switch off, nothing of the source's EXIF, GPS, IPTC, maker notes or XMP is
// written: only what describes the new file.
#include <QString>
#include <QVariantMap>

#include "VorudOdazivFile.h"
#include "gfx/Image.h"

class ExportImage;

class IFRenderedImageWriter {
public:
    // Output file type codes ("DefaultFileFormat"): 0 JPEG, 1 PNG, 3 TIFF, 10 the source's format.
    static constexpr qint64 kFileFormatSource = 10;
    // The highest JPEG quality step; the quality written is the step divided by it.
    static constexpr quint64 kQualitySteps = 12;

    // What a write is given besides the image.
    struct Options {
        quint64 qualityStep = kQualitySteps;
        // The output size's metadata switch.
        bool includeMetadata = true;
    };

    // "DefaultTiffCompression" when it is stored and is 5 (LZW); 1 (none) otherwise.
    static qint64 tiffCompressionPreference();
    static float quality(quint64 qualityStep);

    // The type to write for a "DefaultFileFormat" code: 0 JPEG, 1 PNG, 3 TIFF, 10 the source's type
    // when it is JPEG, PNG or TIFF and otherwise TIFF; any other code `otherwise`.
    static VorudOdazivFile::FileType fileTypeForFileFormat(qint64 format, const QString& sourceType,
                                                           const VorudOdazivFile::FileType& otherwise);
    static VorudOdazivFile::FileType fileTypeForIdentifier(const QString& typeIdentifier);

    // The properties of the source file at `sourcePath` as the output starts from them.
    struct Source {
        bool opened = false;
        // The file's type identifier; TIFF when it could not be read.
        QString type;
        // Empty when the file could not be read.
        QVariantMap properties;
    };
    static Source readSource(const QString& sourcePath);

    // The output properties of the saving worker: a copy of the source's properties (or empty ones) with
    // the quality, the pixel size, the source's TIFF dictionary naming the software and compression, and,
    // when the source has properties, a GPS dictionary rebuilt from the host's EXIF, the lens fields the
    // source lacks and the maker notes.
    static QVariantMap workerProperties(const Source& source, const QString& sourcePath, const QVariantMap& hostEXIF,
                                        const gfx::Image& image, const Options& options);

    // The saving worker's write of a record's rendered image from its file `path` (a generated name for a
    // result without a file): the import way writes a temporary file in the format "DefaultFileFormat"
    // asks for; otherwise the record's file is replaced in its own format. Answers the path written, or
    // an empty string (logged) when nothing was written.
    static QString writeForWorker(const ExportImage& record, const QString& path, const gfx::Image& image, bool importWay,
                                  const Options& options);

    // A sub-editor's result as a temporary file named after `filename`, with the properties of that
    // file when it can be read. Answers the path written, or an empty string.
    static QString importImage(const gfx::Image& image, const QString& filename, const Options& options);

    // A result saved to the path the user chose, in the format its extension names ("tiff" or "tif",
    // "png", anything else JPEG), replacing what is there; false (logged) when the write failed.
    static bool saveImage(const gfx::Image& image, const QString& path, const Options& options);

    // The folder of the temporary files; empty (logged) when it cannot be had.
    static QString temporaryFolder();

private:
    static VorudOdazivFile::FileDescription startDescription(const Source& source, const gfx::Image& image,
                                                             const Options& options);
    static QString writeTemporary(const gfx::Image& image, const QString& name, const VorudOdazivFile::FileType& type,
                                  const QVariantMap& properties);
};
