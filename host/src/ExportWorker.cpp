#include "ExportWorker.h"

#include <QMetaObject>

#include "ApertureExportKeys.h"
#include "ApertureExportPlugIn.h"
#include "ExportPresets.h"
#include "HostExportManager.h"
#include "PhotoLibrary.h"
#include "UprightCopy.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"

ExportWorker::ExportWorker(ApertureExportPlugIn& plugIn, PhotoLibrary& library, HostExportManager& manager,
                           QString destination, ExportFileNaming naming)
    : m_plugIn(plugIn)
    , m_library(library)
    , m_manager(manager)
    , m_destination(std::move(destination))
    , m_naming(std::move(naming))
{
}

void ExportWorker::exportNext()
{
    if (m_cancelled || m_manager.isCancelRequested()) {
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
        const QString id = m_manager.versionIds().at(index);
        const QVariantMap preset = m_manager.selectedExportPresetDictionary();
        const QByteArray data = UprightCopy::encode(m_library.imagePath(id), ExportPresets::typeIdentifier(preset),
                                                    preset.value(QLatin1String(kExportPresetImageFormat)).toInt() ==
                                                            ExportPresets::kImageFormatJPEG ? 8 : 16);
        const QString name = m_library.version(id) ? m_library.version(id)->name : QString();
        const QString relativePath = m_naming.relativePath(name, index, ExportPresets::extension(preset));
        if (data.isEmpty()) {
            foundation::logMessage("Cannot render version %@ for the export\n", {id});
            ++m_failures;
            QMetaObject::invokeMethod(this, &ExportWorker::exportNext, Qt::QueuedConnection);
            return;
        }
        if (m_plugIn.exportManagerShouldWriteImageData(data, relativePath, index)) {
            // The plug-in leaves the image to the host: written under the proposed name, never over a file.
            const QString written = foundation::createUniqueFile(m_destination, relativePath, data);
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
