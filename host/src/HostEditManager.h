#pragma once
// The host's side of one edit session over the photo library: the versions the user selected, the
// editable versions and imports the session makes, keywords and deletions, and the end of the session.
// What the session changed is undone by `cancelEditSession`: the catalog returns to its state at the
// start and the files the session made are removed. Until the session ends, what it made is the
// library's edit session's (PhotoLibrary): a process killed meanwhile leaves nothing for good. Deleted versions keep their files until the
// session ends, so a cancel can bring them back.
//
// Import reports go to the plug-in later, on the main thread, in the order the imports were asked for:
// by default each is queued at once (so it arrives before anything the plug-in queues afterwards, such
// as the end of its worker); held reports wait for `releaseImportReports`.
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>

#include "ApertureEditManager.h"
#include "LibraryCatalog.h"

class ApertureEditPlugIn;
class PhotoLibrary;

class HostEditManager : public QObject, public ApertureEditManager {
    Q_OBJECT
public:
    enum class State { Open, Ended, Cancelled };

    HostEditManager(PhotoLibrary& library, QStringList selectedVersionIds, QObject* parent = nullptr);
    // A session that never ended leaves what it made for the library's next opening to take out.
    ~HostEditManager() override;
    // The plug-in that gets the import reports (not owned; null: reports are dropped).
    void setPlugIn(ApertureEditPlugIn* plugIn) { m_plugIn = plugIn; }
    void setCanImport(bool canImport);
    // Whether reports wait for `releaseImportReports` instead of being queued at once.
    void setImportReportsHeld(bool held);
    // Queues the held reports, in order.
    void releaseImportReports();

    State state() const;
    // What the session has made and asked for so far.
    QStringList createdVersionIds() const;
    QStringList deletedVersionIds() const;
    int keywordedVersionCount() const;
    // How often the session was ended or cancelled, by anyone (the first call counts; later ones are
    // ignored but counted too).
    int endingCallCount() const;

    // ApertureEditManager
    QStringList selectedVersionIds() override;
    QVariantMap propertiesWithoutThumbnailForVersion(const QString& versionUniqueID) override;
    QString pathOfEditableFileForVersion(const QString& versionUniqueID) override;
    QVariantList editableVersionsOfVersionsRequestedFormat(const QStringList& versionUniqueIDs, int requestedFormat,
                                                           bool stackWithOriginal) override;
    void editableVersionsOfVersionsStackWithOriginal(const QStringList& versionUniqueIDs, bool stackWithOriginal) override;
    QStringList editableVersionIds() override;
    bool canImport() override;
    void importImageAtPath(const QString& path, bool referenced, const QStringList& stackWithVersions) override;
    void addHierarchicalKeywords(const QList<QStringList>& keywordPaths, const QStringList& versionUniqueIDs) override;
    void deleteVersions(const QStringList& versionUniqueIDs) override;
    void endEditSession() override;
    void cancelEditSession() override;

Q_SIGNALS:
    // The session ended or was cancelled (emitted once, on the main thread).
    void sessionFinished();

private:
    struct ImportReport {
        QString path;
        QString versionUniqueID;  // empty: the import failed
        QString error;
    };
    bool isOpen(const char* call) const;
    QStringList makeEditableVersions(const QStringList& versionUniqueIDs, bool stackWithOriginal);
    void queueReport(const ImportReport& report);
    void deliver(const ImportReport& report);

    PhotoLibrary& m_library;
    const QStringList m_selection;
    const LibraryCatalog m_catalogAtStart;
    const QString m_session;  // the library's edit session: what it makes is claimed at its end
    ApertureEditPlugIn* m_plugIn = nullptr;

    mutable QMutex m_mutex;  // everything below: the saving worker calls in too
    State m_state = State::Open;
    bool m_canImport = true;
    bool m_reportsHeld = false;
    QList<ImportReport> m_heldReports;
    std::map<qsizetype, QString> m_editableBySelection;  // selection index → latest editable version
    QStringList m_created;
    QStringList m_createdFiles;
    QStringList m_deleted;
    QStringList m_filesToRemoveAtEnd;
    QStringList m_keyworded;
    int m_endingCalls = 0;
};
