#pragma once
// The host's export thread's work: for each image in turn, asks the plug-in whether to export it,
// takes the host's own version in the preset's format (prepared a few images ahead on other threads),
// hands the data to the plug-in's write and writes the data itself when the plug-in leaves it to the
// host. Each image is one queued call on the thread's event loop, which runs throughout (the plug-in's
// writes may wait on it), and a cancel takes effect between images.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <atomic>

#include "ExportFileNaming.h"

class ApertureExportPlugIn;
class ExportDataPrefetch;
class HostExportManager;

class ExportWorker : public QObject {
    Q_OBJECT
public:
    // `data` outlives the worker.
    ExportWorker(ApertureExportPlugIn& plugIn, HostExportManager& manager, ExportDataPrefetch& data, QString destination,
                 ExportFileNaming naming);
    // Safe from any thread; the image being written is finished first.
    void cancel() { m_cancelled = true; }
    // Images the host wrote itself and images the plug-in took, so far.
    int hostWrites() const { return m_hostWrites; }
    int plugInWrites() const { return m_plugInWrites; }
    // Images that could not be rendered or written.
    int failures() const { return m_failures; }

public Q_SLOTS:
    void exportNext();

Q_SIGNALS:
    // Every image was handed over (emitted on the export thread).
    void finished();
    // The export stopped at a cancel.
    void stopped();

private:
    ApertureExportPlugIn& m_plugIn;
    HostExportManager& m_manager;
    ExportDataPrefetch& m_data;
    const QString m_destination;
    const ExportFileNaming m_naming;
    unsigned m_next = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_hostWrites{0};
    std::atomic<int> m_plugInWrites{0};
    std::atomic<int> m_failures{0};
};
