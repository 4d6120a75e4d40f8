#include "foundation/MainThread.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace foundation {

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void performOnMainThreadAndWait(std::function<void()> work)
{
    if (!work)
        return;
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::BlockingQueuedConnection);
}

void performOnMainThread(std::function<void()> work)
{
    if (!work)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        // No event loop will ever run it; running it now is the only way it happens at all.
        logMessage("No application: work meant for the main thread runs at once");
        work();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

}  // namespace foundation
