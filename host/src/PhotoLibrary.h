#pragma once
// The photo library the plug-ins work against: a folder holding the imported masters ("Masters/PROJECT/"),
// the files of editable versions ("Versions/") and the catalog ("Library.plist", a property list written
// atomically) of versions, stacks, keywords and custom properties. Masters are copied in once and never
// written again (they are made read-only). Pictures are handed out upright.
//
// One library object may be used from several threads: every call takes the library's lock, and image
// files are read and written outside it.
//
// An edit session holds a lock file of its own in the library (".EditSessions/ID") while it runs; the
// system lets go of it when the process ends, however it ends. The versions the session makes or imports
// carry its identifier until the session ends and claims them, so a session that was killed, or never
// ended, leaves nothing behind once the library is opened again: its versions and their files go.
#include <QHash>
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
    static constexpr const char* kEditSessionsFolder = ".EditSessions";

    // "Orvelle Library" in the user's pictures folder.
    static QString defaultFolder();
    // Opens the library in `folder`; with `create`, a missing folder or catalog starts an empty library.
    // Null, with `error` set, when the folder or its catalog cannot be read or made.
    static std::unique_ptr<PhotoLibrary> open(const QString& folder, bool create, QString* error);
    ~PhotoLibrary();

    QString folder() const { return m_folder; }
    QStringList versionIds() const;
    std::optional<LibraryVersion> version(const QString& uniqueID) const;
    bool contains(const QString& uniqueID) const;
    QList<QStringList> stacks() const;
    // The file the version's picture is read from: its editable file, else its master.
    QString imagePath(const QString& uniqueID) const;
    // The file of the version's master (imported or referenced), which an editable version shares with
    // the version it was made from.
    QString masterImagePath(const QString& uniqueID) const;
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
    // copied. `editSession`: the session it is imported for (empty: none).
    QString importFile(const QString& path, const QString& project, bool referenced, QString* error,
                       const QString& editSession = {});
    // Makes an editable version of a version: a 16-bit TIFF of its picture, upright, carrying the
    // master's metadata, named after the version ("Harbour.tif", "Harbour (1).tif" … in "Versions/") and
    // appearing there only once complete; stacked with the version when asked. Answers the new
    // identifier (empty, with a log line, on failure).
    QString makeEditableVersion(const QString& uniqueID, bool stackWithOriginal, const QString& editSession = {});

    // Begins an edit session: its identifier, or empty (logged) when its lock cannot be made, when its
    // versions carry none.
    QString beginEditSession();
    // The session is over. With `claim` its versions stay for good; without, the next opening of the
    // library takes out those still in the catalog.
    void endEditSession(const QString& session, bool claim);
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
    // The file a catalog path names inside the library (empty when it would lie outside: absolute, or
    // leaving the folder), and the file of a master, which may also be a referenced file anywhere.
    QString libraryPath(const QString& stored) const;
    QString masterPath(const QString& stored) const;
    QString newUniqueID() const;
    bool saveLocked();
    // Takes out what edit sessions that can no longer end left in the catalog (at opening).
    void removeVersionsOfEndedSessions();
    // Takes versions out of the catalog, answering the files that were only theirs; the lock is held.
    QStringList removeVersionsLocked(const QStringList& uniqueIDs);

    mutable QMutex m_mutex;
    QString m_folder;
    LibraryCatalog m_catalog;
    QHash<QString, int> m_sessionLocks;  // session → its open, locked lock file
};
