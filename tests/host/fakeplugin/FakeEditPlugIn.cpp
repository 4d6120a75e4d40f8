/*
 * Plays one edit session against the host's edit manager and records its steps as event lines.
 * beginEditSession notes the selection and starts a worker, which asks for an editable file per
 * version and either hands a copy back for import or rewrites the file in place. The worker then
 * posts workerDone to the main thread. The session ends there, or in the report that brings the
 * count of pending imports to zero if some are still out. That count and its two flags are guarded
 * by m_importLock.
 */
#include "FakeEditPlugIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include "ApertureEditManager.h"
#include "ApertureExportKeys.h"
#include "FakePlugInEvents.h"
#include "PluginAPIManager.h"
#include "foundation/MainThread.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace {
using WorkerDoneHook = void (*)(void*);
// Set through the exported function below and called in workerDone; null means that no hook is
// called.
WorkerDoneHook g_workerDoneHook = nullptr;
void* g_workerDoneContext = nullptr;
}  // namespace

// Tests in the same process are told on the main thread when the plug-in's worker has ended, before the
// plug-in acts on it (to release held import reports then, for one).
ORVELLE_PLUGIN_EXPORT void OrvelleFakeSetWorkerDoneHook(WorkerDoneHook hook, void* context)
{
    g_workerDoneHook = hook;
    g_workerDoneContext = context;
}

// The mode is read once, here, so the variable has to be set before the plug-in is created.
FakeEditPlugIn::FakeEditPlugIn(ApertureEditManager* editManager)
    : m_editManager(editManager)
    , m_mode(qEnvironmentVariable("ORVELLE_FAKE_EDIT", QStringLiteral("import")))
{
    FakePlugInEvents::record(QStringLiteral("created"));
}

FakeEditPlugIn::~FakeEditPlugIn()
{
    // The worker uses the members and the temporary folder, so it must end before either goes.
    // Destroying a std::thread that is still joinable would also terminate the process.
    if (m_worker.joinable())
        m_worker.join();
    // The name is empty if no worker was started. The check must stay, because QDir takes an empty
    // path as the current directory.
    if (!m_temporaryFolder.isEmpty())
        QDir(m_temporaryFolder).removeRecursively();
}

QWidget* FakeEditPlugIn::editWindow()
{
    FakePlugInEvents::record(QStringLiteral("editWindow"));
    if (m_mode == u"nowindow")
        return nullptr;
    if (!m_window)
        m_window = std::make_unique<QLabel>(QStringLiteral("Fake edit window"));
    return m_window.get();
}

void FakeEditPlugIn::beginEditSession()
{
    m_selection = m_editManager->selectedVersionIds();
    FakePlugInEvents::record(QStringLiteral("begin:%1:%2").arg(FakePlugInEvents::threadName(), m_selection.join(u',')));
    if (m_mode == u"nowindow" || m_mode == u"idle")
        return;
    for (const QString& id : m_selection) {
        const QVariantMap properties = m_editManager->propertiesWithoutThumbnailForVersion(id);
        const QSizeF size = properties.value(QLatin1String(kExportKeyImageSize)).toSizeF();
        FakePlugInEvents::record(QStringLiteral("properties:%1:%2:%3x%4:%5")
                                     .arg(id, properties.value(QLatin1String(kExportKeyVersionName)).toString())
                                     .arg(size.width()).arg(size.height())
                                     .arg(m_editManager->pathOfEditableFileForVersion(id).isEmpty() ? u"master" : u"editable"));
    }
    FakePlugInEvents::record(QStringLiteral("canImport:%1").arg(m_editManager->canImport() ? u"yes" : u"no"));
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvelle-fake-XXXXXX"));
    // The QTemporaryDir object dies when this function returns, while the worker still needs the
    // folder. The destructor removes it instead.
    folder.setAutoRemove(false);
    m_temporaryFolder = folder.path();
    // The selection and the folder are set before the thread starts, so the worker can read them
    // without a lock. A second session on the same object would assign over a joinable thread,
    // which terminates the process.
    m_worker = std::thread([this] { saveOnWorker(); });
}

void FakeEditPlugIn::saveOnWorker()
{
    using foundation::performOnMainThreadAndWait;
    for (qsizetype i = 0; i < m_selection.size(); ++i) {
        const QString id = m_selection.at(i);
        // Asked from the worker itself, as the real plug-in does for an image without a file.
        const QVariantList answers = m_editManager->editableVersionsOfVersionsRequestedFormat(
            {id}, ApertureEditManager::kEditableFormatTIFF16, true);
        // An empty answer list gives an empty id here, because value() falls back to a default.
        const QString editable = answers.value(0).toMap().value(QLatin1String(kExportKeyUniqueID)).toString();
        FakePlugInEvents::record(QStringLiteral("editable:%1:%2:%3").arg(FakePlugInEvents::threadName(), id, editable));
        QString path;
        performOnMainThreadAndWait([&] { path = m_editManager->pathOfEditableFileForVersion(editable); });
        if (path.isEmpty())
            continue;
        if (m_mode == u"inplace") {
            // The picture rendered back over the editable file: here its pixels inverted.
            auto source = imageio::ImageSource::createWithFile(path);
            QImage pixels = source->createImageAtIndex(0).qimage();
            pixels.invertPixels();
            const gfx::Image rendered(pixels, source->createImageAtIndex(0).colorSpace());
            auto destination = imageio::ImageDestination::createWithFile(path, QLatin1String(imageio::kTypeTIFF));
            destination->addImage(rendered, source->propertiesAtIndex(0));
            FakePlugInEvents::record(QStringLiteral("written:%1").arg(destination->finalize() ? u"yes" : u"no"));
            continue;
        }
        // Only the import road collects ids to delete. In place, the editable version holds the
        // result and has to stay.
        m_deleteIds.append(editable);
        const QString temporary = m_temporaryFolder + QStringLiteral("/Result %1.tif").arg(i);
        QFile::copy(path, temporary);
        {
            QMutexLocker lock(&m_importLock);
            // Counted before the import is asked for, since its report may arrive during that call
            // and already count down.
            ++m_pendingImports;
            m_didImport = true;
        }
        // The import lock must be free by now: a report handled on the main thread takes it while
        // this thread waits. If the host cannot import, the plug-in sends itself the failure
        // report, so the count still comes down.
        performOnMainThreadAndWait([&] {
            if (m_editManager->canImport())
                m_editManager->importImageAtPath(temporary, false, {id});
            else
                editManagerDidNotImportImageAtPath(m_editManager, temporary, {});
        });
    }
    const QStringList editableIds = m_editManager->editableVersionIds();
    FakePlugInEvents::record(QStringLiteral("editableVersionIds:%1:%2").arg(FakePlugInEvents::threadName()).arg(editableIds.size()));
    if (m_mode == u"inplace")
        performOnMainThreadAndWait([&] { m_editManager->addHierarchicalKeywords({{QStringLiteral("Orvelle")}}, editableIds); });
    foundation::performOnMainThread([this] { workerDone(); });
}

void FakeEditPlugIn::workerDone()
{
    FakePlugInEvents::record(QStringLiteral("workerDone:%1").arg(FakePlugInEvents::threadName()));
    if (g_workerDoneHook)
        g_workerDoneHook(g_workerDoneContext);
    // Taken only after the hook, which may release reports that need the same lock. With two
    // imports and one report so far, the count is 1, so the flag is set and the second report ends
    // the session.
    QMutexLocker lock(&m_importLock);
    if (m_didImport && m_pendingImports > 0) {
        m_deactivateOnLastImport = true;
        return;
    }
    lock.unlock();
    finish(m_mode == u"cancel");
}

void FakeEditPlugIn::finish(bool cancel)
{
    FakePlugInEvents::record(cancel ? QStringLiteral("cancel") : QStringLiteral("end"));
    if (cancel)
        m_editManager->cancelEditSession();
    else
        m_editManager->endEditSession();
}

void FakeEditPlugIn::editManagerDidImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                                     const QString& versionUniqueID)
{
    FakePlugInEvents::record(QStringLiteral("imported:%1:%2:%3")
                                 .arg(FakePlugInEvents::threadName(), QFileInfo(path).fileName(), versionUniqueID));
    QFile::remove(path);
    editManager->addHierarchicalKeywords({{QStringLiteral("Orvelle")}}, {versionUniqueID});
    QMutexLocker lock(&m_importLock);
    --m_pendingImports;
    // Before workerDone sets the flag, a count of zero may only mean that the worker has not
    // reached its next picture.
    if (!m_deactivateOnLastImport || m_pendingImports > 0)
        return;
    lock.unlock();
    if (m_mode == u"cancel") {
        finish(true);
        return;
    }
    editManager->deleteVersions(m_deleteIds);
    finish(false);
}

void FakeEditPlugIn::editManagerDidNotImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                                        const QString& error)
{
    FakePlugInEvents::record(QStringLiteral("notImported:%1:%2").arg(QFileInfo(path).fileName(), error));
    QFile::remove(path);
    QMutexLocker lock(&m_importLock);
    --m_pendingImports;
    if (!m_deactivateOnLastImport || m_pendingImports > 0)
        return;
    lock.unlock();
    // A failure reported last cancels the session in every mode and leaves the editable versions
    // undeleted; an earlier one only lowers the count.
    finish(true);
}
