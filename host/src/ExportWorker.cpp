/*
 * Hands an export's images to the plug-in one at a time, each step queueing the next until a
 * cancel or the last index ends the chain with a signal. An image's data comes from the prefetch
 * and goes to the plug-in's write; the outcome is kept as a record that other threads read through
 * a mutex and an atomic count. The index counter needs no lock, since only the queued step touches
 * it.
 */
#include "ExportWorker.h"

#include <QDir>
#include <QMetaObject>
#include <QSet>

#include "ApertureExportPlugIn.h"
#include "ExportDataPrefetch.h"
#include "ExportPresets.h"
#include "ExportSource.h"
#include "HostExportManager.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageEncoder.h"

ExportWorker::ExportWorker(ApertureExportPlugIn& plugIn, HostExportManager& manager, ExportDataPrefetch& data,
                           QString destination, ExportFileNaming naming)
    : m_plugIn(plugIn)
    , m_manager(manager)
    , m_data(data)
    , m_destination(std::move(destination))
    , m_naming(std::move(naming))
{
}

QList<ExportWorker::ImageRecord> ExportWorker::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

// Appends before counting, so a reader that sees a count of 3 finds at least 3 records.
void ExportWorker::record(const ImageRecord& record)
{
    {
        QMutexLocker lock(&m_mutex);
        m_records.append(record);
    }
    ++m_done;
}

// An empty destination must return early: QDir would take an empty path as the current directory.
QStringList ExportWorker::destinationFiles() const
{
    return m_destination.isEmpty() ? QStringList() : QDir(m_destination).entryList(QDir::Files | QDir::NoSymLinks);
}

void ExportWorker::exportNext()
{
    // Tested before the end of the list, so a cancel during the last image ends in stopped, not
    // finished.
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
    // Every path below records exactly once, so a record's position is its image's index: with
    // image 1 declined, image 2 is still record 2. ExportSession::imageReports relies on this.
    const unsigned index = m_next++;
    ImageRecord result;
    if (!m_plugIn.exportManagerShouldExportImageAtIndex(index)) {
        result.declined = true;
        record(result);
        QMetaObject::invokeMethod(this, &ExportWorker::exportNext, Qt::QueuedConnection);
        return;
    }
    m_plugIn.exportManagerWillExportImageAtIndex(index);
    const ExportDataPrefetch::Data prepared = m_data.take(index);
    QByteArray data = prepared.bytes;
    const QString relativePath = m_naming.relativePath(m_manager.source().name(index), index,
                                                       ExportPresets::extension(m_manager.selectedExportPresetDictionary()));
    if (data.isEmpty()) {
        foundation::logMessage("Cannot render image %d for the export\n", {index});
        record(result);
        QMetaObject::invokeMethod(this, &ExportWorker::exportNext, Qt::QueuedConnection);
        return;
    }
    result.rendered = true;
    // What the plug-in's write makes is what appears in the destination meanwhile.
    const QStringList before = destinationFiles();
    // Index 0 is a real image, so -1 stands for none; it is set back as soon as the write returns.
    m_manager.setHandingFileAsIs(prepared.fileAsIs ? int(index) : -1);
    result.leftToHost = m_plugIn.exportManagerShouldWriteImageData(data, relativePath, index);
    m_manager.setHandingFileAsIs(-1);
    if (result.leftToHost) {
        // The plug-in leaves the image to the host: written under the proposed name, never over a file,
        // appearing only once complete, and only into a destination folder (an export without one writes
        // nothing on disk). Without the metadata when the plug-in's choice for the image says so.
        if (!m_destination.isEmpty() && !m_plugIn.exportManagerShouldWriteMetadataForImageAtIndex(index)) {
            // If stripping fails the data becomes empty and nothing is written, rather than a file
            // with the metadata the plug-in declined.
            const std::optional<QByteArray> bare = imageio::ImageEncoder::withoutMetadata(data);
            data = bare.value_or(QByteArray());
        }
        const QString written = m_destination.isEmpty() || data.isEmpty()
                                    ? QString()
                                    : foundation::writeFileToUniqueName(m_destination, relativePath, data);
        if (written.isEmpty())
            foundation::logMessage("Cannot write '%@' into '%@'\n", {relativePath, m_destination});
        else
            result.files.append(written);
    } else {
        // With a.jpg before and a.jpg and b.jpg after, only b.jpg is recorded. Without a
        // destination both lists are empty.
        const QSet<QString> old(before.begin(), before.end());
        for (const QString& name : destinationFiles()) {
            if (!old.contains(name))
                result.files.append(QDir(m_destination).filePath(name));
        }
    }
    record(result);
    m_plugIn.exportManagerDidWriteImageDataToRelativePath(relativePath, index);
    QMetaObject::invokeMethod(this, &ExportWorker::exportNext, Qt::QueuedConnection);
}
