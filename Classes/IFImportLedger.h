#pragma once
// The bookkeeping of the end of an edit session's saving: the imports handed to the host and not yet
// reported, the editable versions to delete at the end, the images that could not be saved, and the
// one decision that ends the session.
//
// The saving worker counts imports up, the host's reports (on the main thread) count them down, and
// the worker's end may come before or after the last report; whichever comes last ends the session,
// and it ends exactly once: after the first answer other than `Continue`, every call answers
// `Continue`.
//
// A session that ends normally deletes the collected editable versions, whether the imports were
// reported before or after the worker ended. A version whose file received a result in place is
// never deleted, even when it was collected. A session in which every image failed (no import and no
// in-place write succeeded) is cancelled, so the host takes back what it made; otherwise the results
// that were saved stay and the session ends normally, reporting the failures.
#include <QString>
#include <QStringList>
#include <mutex>

class IFImportLedger {
public:
    enum class Action { Continue, End, Cancel };

    // The worker handed a file to the host for import.
    void importRequested();
    // An editable version the session made only to have a file to work on.
    void collectForDeletion(const QString& versionID);
    // A result was written over this version's file; it is never deleted.
    void writtenInPlace(const QString& versionID);
    // An image that could not be rendered or written (counted, not imported).
    void imageFailed();

    // The worker has ended; `End` or `Cancel` when the session ends now.
    Action workerFinished();
    // The host reported one import, taken in or not.
    Action importReported(bool imported);
    // The user cancelled: `Cancel` unless the session already ended.
    Action cancel();

    // The versions to delete when the session ends normally, in the order collected, each once.
    QStringList versionsToDelete() const;
    int pendingImportCount() const;
    int failureCount() const;
    // Images saved: imports taken in and files written in place.
    int savedCount() const;
    bool didImportImages() const;
    bool deactivateOnLastImport() const;
    bool hasEnded() const;

private:
    Action endLocked(Action action);

    mutable std::mutex m_mutex;
    QStringList m_deleteVersionUniqueIDs;
    QStringList m_writtenInPlace;
    int m_pendingImportCount = 0;
    int m_failures = 0;
    int m_saved = 0;
    bool m_didImportImages = false;
    bool m_deactivateOnLastImport = false;
    bool m_ended = false;
};
