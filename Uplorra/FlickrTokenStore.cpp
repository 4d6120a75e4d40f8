/*
 * Reads, writes and deletes one token by running a keychain job to its end on the main thread.
 * Each public call passes a lambda to performOnMainThreadAndWait; the private counterpart builds
 * the job on the stack, gives it to runToCompletion and turns job.error() into a result. The
 * lambdas capture locals by reference, which holds because the caller waits until they have run.
 */
#include "FlickrTokenStore.h"

#include <QEventLoop>
#include <QPointer>
#include <qt6keychain/keychain.h>

#include "foundation/Log.h"
#include "foundation/MainThread.h"

namespace {

// Starts the job and runs this thread's event loop until it has finished.
void runToCompletion(QKeychain::Job& job)
{
    // The jobs live on the caller's stack, so the library must not delete them once they finish.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromLatin1(FlickrTokenStore::kTokenItemName));
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    job.start();
    // If the job finished inside start(), quit() came before the loop was running and had no
    // effect; entering exec() then would wait forever.
    if (!finished)
        loop.exec();
}

void logFailure(const char* action, const QKeychain::Job& job)
{
    foundation::logMessage("Secret store: cannot %@ the photo-sharing token: %@ (%d)",
                           {QString::fromLatin1(action), job.errorString(), static_cast<int>(job.error())});
}

}  // namespace

FlickrTokenStore::FlickrTokenStore(const QString& serviceName) : m_serviceName(serviceName)
{
}

FlickrTokenStore::ReadResult FlickrTokenStore::readToken(QString* token) const
{
    ReadResult result = ReadResult::Failed;
    foundation::performOnMainThreadAndWait([&] { result = readTokenOnMainThread(token); });
    return result;
}

bool FlickrTokenStore::writeToken(const QString& token)
{
    // An empty token is not stored but removes the item, in line with readTokenOnMainThread, which
    // treats empty text as no token.
    if (token.isEmpty())
        return deleteToken();
    bool written = false;
    foundation::performOnMainThreadAndWait([&] { written = writeTokenOnMainThread(token); });
    return written;
}

bool FlickrTokenStore::deleteToken()
{
    bool deleted = false;
    foundation::performOnMainThreadAndWait([&] { deleted = deleteTokenOnMainThread(); });
    return deleted;
}

FlickrTokenStore::ReadResult FlickrTokenStore::readTokenOnMainThread(QString* token) const
{
    QKeychain::ReadPasswordJob job(m_serviceName);
    runToCompletion(job);
    if (job.error() == QKeychain::EntryNotFound)
        return ReadResult::NotFound;
    if (job.error() != QKeychain::NoError) {
        logFailure("read", job);
        return ReadResult::Failed;
    }
    const QString stored = job.textData();
    // Returns before the assignment below: *token changes only when the result is Found.
    if (stored.isEmpty())
        return ReadResult::NotFound;
    if (token)
        *token = stored;
    return ReadResult::Found;
}

bool FlickrTokenStore::writeTokenOnMainThread(const QString& token)
{
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setTextData(token);
    runToCompletion(job);
    if (job.error() != QKeychain::NoError) {
        logFailure("store", job);
        return false;
    }
    return true;
}

bool FlickrTokenStore::deleteTokenOnMainThread()
{
    QKeychain::DeletePasswordJob job(m_serviceName);
    runToCompletion(job);
    // A missing entry is already the wanted end state, so deleting twice in a row returns true
    // both times.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        logFailure("remove", job);
        return false;
    }
    return true;
}
