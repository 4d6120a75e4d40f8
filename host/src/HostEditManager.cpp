/*
 * Runs one edit session as a state that leaves Open once, for Ended or Cancelled, and never
 * returns. Calls that change the library first check that the session is open, make their change,
 * then record it under the mutex. Those records decide which files go at the close: an end removes
 * the files of deleted versions, a cancel those the session made. An import's result travels
 * through queueReport, which holds or queues it, to deliver, which checks the state again before
 * telling the plug-in.
 */
#include "HostEditManager.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "ApertureEditPlugIn.h"
#include "PhotoLibrary.h"
#include "foundation/Log.h"

// Members are initialised in the order the header declares them, so the catalog is copied before
// the library's session begins. Keep that order: a cancel restores this copy, which must hold
// nothing of the session's.
HostEditManager::HostEditManager(PhotoLibrary& library, QStringList selectedVersionIds, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_selection(std::move(selectedVersionIds))
    , m_catalogAtStart(library.catalogSnapshot())
    , m_session(library.beginEditSession())
{
}

HostEditManager::~HostEditManager()
{
    // False is what a cancel passes too, but here no catalog is restored and no file removed.
    m_library.endEditSession(m_session, false);
}

void HostEditManager::setCanImport(bool canImport)
{
    QMutexLocker lock(&m_mutex);
    m_canImport = canImport;
}

void HostEditManager::setImportReportsHeld(bool held)
{
    // Turning holding off does not queue the reports already held; they still need
    // releaseImportReports.
    QMutexLocker lock(&m_mutex);
    m_reportsHeld = held;
}

void HostEditManager::releaseImportReports()
{
    QList<ImportReport> reports;
    {
        QMutexLocker lock(&m_mutex);
        // Swapping empties the held list under the lock, so a second release cannot queue the same
        // report again. The holding flag stays as it was, and later reports may be held anew.
        reports.swap(m_heldReports);
    }
    for (const ImportReport& report : reports)
        QMetaObject::invokeMethod(this, [this, report] { deliver(report); }, Qt::QueuedConnection);
}

HostEditManager::State HostEditManager::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QStringList HostEditManager::createdVersionIds() const
{
    QMutexLocker lock(&m_mutex);
    return m_created;
}

QStringList HostEditManager::deletedVersionIds() const
{
    QMutexLocker lock(&m_mutex);
    return m_deleted;
}

int HostEditManager::keywordedVersionCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_keyworded.size());
}

bool HostEditManager::isOpen(const char* call) const
{
    // state() takes the mutex, which is not recursive, so a caller must not hold it here.
    if (state() == State::Open)
        return true;
    foundation::logMessage("%@ after the edit session ended: ignored\n", {QString::fromLatin1(call)});
    return false;
}

QStringList HostEditManager::selectedVersionIds()
{
    return m_selection;
}

QVariantMap HostEditManager::propertiesWithoutThumbnailForVersion(const QString& versionUniqueID)
{
    return m_library.hostProperties(versionUniqueID);
}

QString HostEditManager::pathOfEditableFileForVersion(const QString& versionUniqueID)
{
    return m_library.editableFilePath(versionUniqueID);
}

QStringList HostEditManager::makeEditableVersions(const QStringList& versionUniqueIDs, bool stackWithOriginal)
{
    QStringList made;
    if (!isOpen("editableVersionsOfVersions"))
        return made;
    // Versions that are unknown or yield no copy are skipped, so the answer can be shorter than
    // the request and must not be matched to it by position.
    for (const QString& id : versionUniqueIDs) {
        if (!m_library.contains(id)) {
            foundation::logMessage("No version %@ to make an editable version of\n", {id});
            continue;
        }
        // The copy is made outside the session's lock: the saving worker and the main thread may both ask.
        const QString editable = m_library.makeEditableVersion(id, stackWithOriginal, m_session);
        if (editable.isEmpty())
            continue;
        made.append(editable);
        // Taken anew on each pass and released at its end, so the lock is not held while the next
        // copy is made.
        QMutexLocker lock(&m_mutex);
        m_created.append(editable);
        m_createdFiles.append(m_library.editableFilePath(editable));
        // Only a version from the selection gets an entry here. With A and B selected, a copy of B
        // is stored under 1, and a second copy of B replaces the first there, though both stay in
        // m_created.
        const qsizetype index = m_selection.indexOf(id);
        if (index >= 0)
            m_editableBySelection[index] = editable;
    }
    return made;
}

QVariantList HostEditManager::editableVersionsOfVersionsRequestedFormat(const QStringList& versionUniqueIDs,
                                                                        int requestedFormat, bool stackWithOriginal)
{
    // The library keeps one editable format, the one a plug-in asks for (2); others get it too.
    if (requestedFormat != kEditableFormatTIFF16)
        foundation::logMessage("Editable format %d is made as format 2\n", {requestedFormat});
    QVariantList answer;
    for (const QString& id : makeEditableVersions(versionUniqueIDs, stackWithOriginal))
        answer.append(m_library.hostProperties(id));
    return answer;
}

void HostEditManager::editableVersionsOfVersionsStackWithOriginal(const QStringList& versionUniqueIDs,
                                                                  bool stackWithOriginal)
{
    makeEditableVersions(versionUniqueIDs, stackWithOriginal);
}

QStringList HostEditManager::editableVersionIds()
{
    QMutexLocker lock(&m_mutex);
    QStringList ids;
    // Stops at the first selected version without an editable one, so that position i of the
    // answer belongs to position i of the selection. With A, B and C selected and copies of A and
    // C, only A's copy is returned.
    for (qsizetype i = 0; i < m_selection.size(); ++i) {
        const auto found = m_editableBySelection.find(i);
        if (found == m_editableBySelection.end())
            break;
        ids.append(found->second);
    }
    return ids;
}

bool HostEditManager::canImport()
{
    QMutexLocker lock(&m_mutex);
    // Reads m_state directly, because state() would lock the mutex a second time and deadlock.
    return m_canImport && m_state == State::Open;
}

void HostEditManager::importImageAtPath(const QString& path, bool referenced, const QStringList& stackWithVersions)
{
    // A closed session gets no report at all, whereas a refused import in an open one is reported
    // with an error.
    if (!isOpen("importImageAtPath"))
        return;
    ImportReport report{path, {}, {}};
    if (!canImport()) {
        report.error = QStringLiteral("The library cannot import now.");
    } else {
        // The file is read now: the plug-in removes it when the report comes.
        QString project;
        // Only the first partner decides the project; it stays empty when there is no partner or
        // the library does not know it.
        if (!stackWithVersions.isEmpty()) {
            if (const std::optional<LibraryVersion> partner = m_library.version(stackWithVersions.first()))
                project = partner->project;
        }
        report.versionUniqueID = m_library.importFile(path, project, referenced, &report.error, m_session);
        if (!report.versionUniqueID.isEmpty()) {
            for (const QString& partner : stackWithVersions)
                m_library.stack(partner, report.versionUniqueID);
            QMutexLocker lock(&m_mutex);
            m_created.append(report.versionUniqueID);
            // A referenced import is not recorded here, so a cancel leaves its file on disk.
            if (!referenced)
                m_createdFiles.append(m_library.imagePath(report.versionUniqueID));
        }
    }
    queueReport(report);
}

void HostEditManager::queueReport(const ImportReport& report)
{
    {
        // The flag is tested and the list extended under one lock, so a concurrent release either
        // takes this report or comes before it.
        QMutexLocker lock(&m_mutex);
        if (m_reportsHeld) {
            m_heldReports.append(report);
            return;
        }
    }
    QMetaObject::invokeMethod(this, [this, report] { deliver(report); }, Qt::QueuedConnection);
}

void HostEditManager::deliver(const ImportReport& report)
{
    // The session may have closed between queueing and delivery, so the state is checked again
    // here.
    if (state() != State::Open) {
        foundation::logMessage("Import report for '%@' after the edit session ended: dropped\n", {report.path});
        return;
    }
    if (!m_plugIn)
        return;
    if (report.versionUniqueID.isEmpty())
        m_plugIn->editManagerDidNotImportImageAtPath(this, report.path, report.error);
    else
        m_plugIn->editManagerDidImportImageAtPath(this, report.path, report.versionUniqueID);
}

void HostEditManager::addHierarchicalKeywords(const QList<QStringList>& keywordPaths, const QStringList& versionUniqueIDs)
{
    if (!isOpen("addHierarchicalKeywords"))
        return;
    m_library.addKeywords(keywordPaths, versionUniqueIDs);
    QMutexLocker lock(&m_mutex);
    // Each version is kept once: adding keywords to the same one twice counts as one in
    // keywordedVersionCount.
    for (const QString& id : versionUniqueIDs) {
        if (!m_keyworded.contains(id))
            m_keyworded.append(id);
    }
}

void HostEditManager::deleteVersions(const QStringList& versionUniqueIDs)
{
    if (!isOpen("deleteVersions"))
        return;
    const QStringList files = m_library.removeVersions(versionUniqueIDs);
    QMutexLocker lock(&m_mutex);
    for (const QString& id : versionUniqueIDs) {
        if (!m_deleted.contains(id))
            m_deleted.append(id);
    }
    // Only endEditSession uses these paths; a cancel ignores them, so the files are still there
    // for the restored catalog.
    m_filesToRemoveAtEnd.append(files);
}

void HostEditManager::endEditSession()
{
    QStringList files;
    {
        QMutexLocker lock(&m_mutex);
        ++m_endingCalls;
        // Test and change share one lock, so of two threads closing the session only the first
        // goes on. The files are copied out because the work below runs without the lock.
        if (m_state != State::Open)
            return;
        m_state = State::Ended;
        files = m_filesToRemoveAtEnd;
    }
    m_library.endEditSession(m_session, true);
    for (const QString& file : files)
        QFile::remove(file);
    // Queued, so receivers run from the event loop of this object's thread and not inside the
    // caller's call.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT sessionFinished(); }, Qt::QueuedConnection);
}

void HostEditManager::cancelEditSession()
{
    QStringList files;
    {
        QMutexLocker lock(&m_mutex);
        ++m_endingCalls;
        if (m_state != State::Open)
            return;
        m_state = State::Cancelled;
        files = m_createdFiles;
        // Reports already queued are not cleared here; deliver drops them because the state is no
        // longer Open.
        m_heldReports.clear();
    }
    // The catalog goes back before the files are removed, so it no longer lists the session's
    // versions when their files disappear.
    m_library.restoreCatalog(m_catalogAtStart);
    m_library.endEditSession(m_session, false);
    for (const QString& file : files)
        QFile::remove(file);
    QMetaObject::invokeMethod(this, [this] { Q_EMIT sessionFinished(); }, Qt::QueuedConnection);
}

int HostEditManager::endingCallCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_endingCalls;
}
