/*
 * Counts imports, results and failures behind one mutex, and lets whichever call comes last end
 * the session. The worker must call importRequested before the host can report that file and
 * before workerFinished, or the count reaches 0 too early. Both workerFinished and importReported
 * decide through endLocked, which latches the first ending.
 */
#include "IFImportLedger.h"

void IFImportLedger::importRequested()
{
    std::lock_guard lock(m_mutex);
    ++m_pendingImportCount;
    m_didImportImages = true;
}

void IFImportLedger::collectForDeletion(const QString& versionID)
{
    if (versionID.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    m_deleteVersionUniqueIDs.append(versionID);
}

void IFImportLedger::writtenInPlace(const QString& versionID)
{
    std::lock_guard lock(m_mutex);
    ++m_saved;
    if (!versionID.isEmpty())
        m_writtenInPlace.append(versionID);
}

void IFImportLedger::imageFailed()
{
    std::lock_guard lock(m_mutex);
    ++m_failures;
}

// The caller holds m_mutex; std::mutex is not recursive, so locking again here would deadlock.
IFImportLedger::Action IFImportLedger::endLocked(Action action)
{
    if (m_ended)
        return Action::Continue;
    m_ended = true;
    return action;
}

// With 3 imports requested and 2 reported, the count is 1: this answers Continue and the third
// report ends the session. With no images at all, it answers End.
IFImportLedger::Action IFImportLedger::workerFinished()
{
    std::lock_guard lock(m_mutex);
    if (m_pendingImportCount > 0) {
        // The report that brings the count to 0 ends the session.
        m_deactivateOnLastImport = true;
        return Action::Continue;
    }
    // Every image failed: nothing of the session is worth keeping.
    return endLocked(m_failures > 0 && m_saved == 0 ? Action::Cancel : Action::End);
}

IFImportLedger::Action IFImportLedger::importReported(bool imported)
{
    std::lock_guard lock(m_mutex);
    // A report without a matching request still counts as saved or failed, but never takes the
    // count below 0.
    if (m_pendingImportCount > 0)
        --m_pendingImportCount;
    if (imported)
        ++m_saved;
    else
        ++m_failures;
    if (!m_deactivateOnLastImport || m_pendingImportCount > 0)
        return Action::Continue;
    // The host takes back what a cancelled session made; only a session that saved nothing is
    // cancelled, so one failed import never throws away the images that were saved.
    return endLocked(!imported && m_saved == 0 ? Action::Cancel : Action::End);
}

IFImportLedger::Action IFImportLedger::cancel()
{
    std::lock_guard lock(m_mutex);
    return endLocked(Action::Cancel);
}

QStringList IFImportLedger::versionsToDelete() const
{
    std::lock_guard lock(m_mutex);
    QStringList ids;
    for (const QString& id : m_deleteVersionUniqueIDs) {
        // Compared here and not while collecting, so writtenInPlace may come before or after
        // collectForDeletion for the same version.
        if (!m_writtenInPlace.contains(id) && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

int IFImportLedger::pendingImportCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingImportCount;
}

int IFImportLedger::failureCount() const
{
    std::lock_guard lock(m_mutex);
    return m_failures;
}

int IFImportLedger::savedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_saved;
}

bool IFImportLedger::didImportImages() const
{
    std::lock_guard lock(m_mutex);
    return m_didImportImages;
}

bool IFImportLedger::deactivateOnLastImport() const
{
    std::lock_guard lock(m_mutex);
    return m_deactivateOnLastImport;
}

bool IFImportLedger::hasEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}
