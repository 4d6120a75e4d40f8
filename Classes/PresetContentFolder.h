#pragma once
// The content folder ("~/Library/Application Support/Orvelle/Content") where pictures that arrive
// with presets are placed: border textures in "Textures", watermark pictures in "Watermarks", others
// in a subfolder named as the folder they came from.
//
// Everything placed here comes from outside (a preset file or package someone shared), so every
// write is guarded: a subfolder and a file name are each one plain name (no separator, not "." or
// "..", no leading dot); the content folder and the subfolder are real folders, never symbolic links
// (a missing one is created); an existing file is never replaced; and only bytes that decode as a
// picture of a known image type within the size limits are written.
#include <QByteArray>
#include <QString>

class PresetContentFolder {
public:
    // Picture files larger than this are neither read into a preset nor written from one.
    static constexpr qint64 kMaximumImageBytes = 64 * 1024 * 1024;

    // The content folder's real path (the content library's folder).
    static QString path();

    // True for one plain name component: not empty, no separator or NUL, not "." or "..", and no
    // leading dot (hidden files and folders never come in with presets).
    static bool isAcceptableName(const QString& name);
    // True for a file name whose extension names an image type (any case).
    static bool hasImageExtension(const QString& fileName);
    // True when the bytes are within kMaximumImageBytes and decode as a picture within the image
    // layer's pixel limit.
    static bool isAcceptableImageData(const QByteArray& data);

    // The content subfolder `folderName`, created (with the content folder) when missing; empty, with
    // a log line, when the name is not acceptable or the folder (or the content folder) is anything
    // but a real folder.
    static QString subfolder(const QString& folderName);
    // The path of `folderName`/`fileName` in the content folder when the names are acceptable, else
    // empty. Nothing is created.
    static QString targetPath(const QString& folderName, const QString& fileName);
    // True when a regular file (not a link) is at `path`.
    static bool isRegularFile(const QString& path);

    // Writes a new picture file `fileName` into the subfolder `folderName` and answers its path; empty
    // (with a log line, except when the name was already taken) when the names, the folder or the
    // bytes are refused or something already has the name.
    static QString writeImage(const QString& folderName, const QString& fileName, const QByteArray& data);

    // The bytes of a regular file (links to one followed) of at most kMaximumImageBytes; empty for
    // anything else. Whether they are a picture is the caller's to check.
    static QByteArray readImageFile(const QString& path);

    // A picture file named by a preset being exported. A preset names files by path, and a stored
    // preset may be hand-edited or older, so only a file that decodes as a picture (within the size
    // limits) and lies in the content folder or was added to the content library by the user travels
    // with it; any other file there is left out, with a log line. A file that is not there at all is
    // nothing to carry and nothing left out.
    struct ExportablePicture {
        QByteArray data;       // the bytes to embed; empty when nothing travels
        bool leftOut = false;  // a file was there but may not travel
    };
    static ExportablePicture readExportablePicture(const QString& path);
};
