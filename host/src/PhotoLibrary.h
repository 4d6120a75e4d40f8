#pragma once
// The photo library the plug-ins work against: a folder holding the imported masters ("Masters/PROJECT/"),
// the files of editable versions ("Versions/") and the catalog ("Library.plist", a property list written
// atomically) of versions, stacks, keywords and custom properties. Masters are copied in once and never
// written again (they are made read-only). Pictures are handed out upright.
//
// One library object may be used from several threads: every call takes the library's lock, and image
// files are read and written outside it.
#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "LibraryCatalog.h"
#include "gfx/Image.h"

class PhotoLibrary {
public:
    static constexpr const char* kCatalogFileName = "Library.plist";
    static constexpr const char* kMastersFolder = "Masters";
    static constexpr const char* kVersionsFolder = "Versions";
    static constexpr const char* kDefaultProject = "Imports";

    // "Orvelle Library" in the user's pictures folder.
    static QString defaultFolder();
    // Opens the library in `folder`; with `create`, a missing folder or catalog starts an empty library.
    // Null, with `error` set, when the folder or its catalog cannot be read or made.
    static std::unique_ptr<PhotoLibrary> open(const QString& folder, bool create, QString* error);

    QString folder() const { return m_folder; }
    QStringList versionIds() const;
    std::optional<LibraryVersion> version(const QString& uniqueID) const;
    bool contains(const QString& uniqueID) const;
    QList<QStringList> stacks() const;
    // The file the version's picture is read from: its editable file, else its master.
    QString imagePath(const QString& uniqueID) const;
    // The editable file of an editable version; empty for any other version.
    QString editableFilePath(const QString& uniqueID) const;
    // The host property dictionary (VersionProperties); empty for an unknown version.
    QVariantMap hostProperties(const QString& uniqueID) const;

    // The version's picture decoded upright (null, with a log line, when it cannot be read).
    gfx::Image uprightImage(const QString& uniqueID) const;
    // An upright thumbnail whose longer side is at most `maxPixelSize`.
    QImage thumbnail(const QString& uniqueID, int maxPixelSize) const;

    // Takes a photo in as a new version of `project` (the default project when empty): a copy of the
    // file becomes its master, unless `referenced`, when the file itself is. Answers the new version's
    // identifier, or empty with `error` set when the file is not a photo the library reads or cannot be
    // copied.
    QString importFile(const QString& path, const QString& project, bool referenced, QString* error);
    // Makes an editable version of a version: a 16-bit TIFF of its picture, upright, carrying the
    // master's metadata; stacked with the version when asked. Answers the new identifier (empty, with a
    // log line, on failure).
    QString makeEditableVersion(const QString& uniqueID, bool stackWithOriginal);
    // Puts `added` into the stack of `partner`.
    void stack(const QString& partner, const QString& added);
    void addKeywords(const QList<QStringList>& keywordPaths, const QStringList& uniqueIDs);
    void setCustomProperty(const QString& uniqueID, const QString& key, const QVariant& value);
    // Takes the versions out of the catalog and answers the files that belonged only to them (editable
    // files, and masters the library copied in for them alone), for the caller to remove when it is sure.
    QStringList removeVersions(const QStringList& uniqueIDs);

    // The catalog as it stands, and a return to an earlier state (written out at once).
    LibraryCatalog catalogSnapshot() const;
    bool restoreCatalog(const LibraryCatalog& catalog);

private:
    explicit PhotoLibrary(QString folder);
    QString absolutePath(const QString& stored) const;
    QString newUniqueID() const;
    bool saveLocked();

    mutable QMutex m_mutex;
    QString m_folder;
    LibraryCatalog m_catalog;
};
