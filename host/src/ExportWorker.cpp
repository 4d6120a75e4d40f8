#include "ExportWorker.h"

#include <QMetaObject>

#include "ApertureExportPlugIn.h"
#include "ExportDataPrefetch.h"
#include "ExportPresets.h"
#include "ExportSource.h"
#include "HostExportManager.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"

ExportWorker::ExportWorker(ApertureExportPlugIn& plugIn, HostExportManager& manager, ExportDataPrefetch& data,
                           QString destination, ExportFileNaming naming)
    : m_plugIn(plugIn)
    , m_manager(manager)
    , m_data(data)
    , m_destination(std::move(destination))
    , m_naming(std::move(naming))
{
}

void ExportWorker::exportNext()
{
    if (m_cancelled || m_manager.isCancelRequested()) {
        // Pictures being prepared ahead are not needed any more.
        m_data.stop();
        Q_EMIT stopped();
        return;
    }
    if (m_next >= m_manager.imageCount()) {
        Q_EMIT finished();
        return;
    }
    const unsigned index = m_next++;
    if (m_plugIn.exportManagerShouldExportImageAtIndex(index)) {
        m_plugIn.exportManagerWillExportImageAtIndex(index);
        const ExportDataPrefetch::Data prepared = m_data.take(index);
        const QByteArray& data = prepared.bytes;
        const QString relativePath = m_naming.relativePath(m_manager.source().name(index),
                                                           index, ExportPresets::extension(m_manager.selectedExportPresetDictionary()));
        if (data.isEmpty()) {
            foundation::logMessage("Cannot render image %d for the export\n", {index});
            ++m_failures;
            QMetaObject::invokeMethod(this, &ExportWorker::exportNext, Qt::QueuedConnection);
            return;
        }
        m_manager.setHandingFileAsIs(prepared.fileAsIs ? int(index) : -1);
        const bool leftToHost = m_plugIn.exportManagerShouldWriteImageData(data, relativePath, index);
        m_manager.setHandingFileAsIs(-1);
        if (leftToHost) {
            // The plug-in leaves the image to the host: written under the proposed name, never over a file,
            // and only into a destination folder (an export without one writes nothing on disk).
            const QString written =
                m_destination.isEmpty() ? QString() : foundation::createUniqueFile(m_destination, relativePath, data);
            if (written.isEmpty()) {
                foundation::logMessage("Cannot write '%@' into '%@'\n", {relativePath, m_destination});
                ++m_failures;
            } else {
                ++m_hostWrites;
            }
        } else {
            ++m_plugInWrites;
        }
        m_plugIn.exportManagerDidWriteImageDataToRelativePath(relativePath, index);
    }
    QMetaObject::invokeMethod(this, &ExportWorker::exportNext, Qt::QueuedConnection);
}
