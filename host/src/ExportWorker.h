#pragma once
// The host's export thread's work: for each image in turn, asks the plug-in whether to export it,
// takes the host's own version in the preset's format (prepared a few images ahead on other threads),
// hands the data to the plug-in's write and writes the data itself when the plug-in leaves it to the
// host. Each image is one queued call on the thread's event loop, which runs throughout (the plug-in's
// writes may wait on it), and a cancel takes effect between images.
//
// What became of each image is recorded: the files the plug-in's write left in the destination (the
// folder is looked at before and after it), or the host's own.
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <atomic>

#include "ExportFileNaming.h"

class ApertureExportPlugIn;
class ExportDataPrefetch;
class HostExportManager;

class ExportWorker : public QObject {
    Q_OBJECT
public:
    struct ImageRecord {
        bool declined = false;    // the plug-in did not want it
        bool rendered = false;    // the host had data to hand over
        bool leftToHost = false;  // the plug-in left the data to the host
        QStringList files;        // the files it made in the destination (absolute paths)
    };

    // `data` outlives the worker.
    ExportWorker(ApertureExportPlugIn& plugIn, HostExportManager& manager, ExportDataPrefetch& data, QString destination,
                 ExportFileNaming naming);
    // Safe from any thread; the image being written is finished first.
    void cancel() { m_cancelled = true; }
    // The images dealt with so far, and what became of them (in index order).
    int imagesDone() const { return m_done; }
    QList<ImageRecord> records() const;

public Q_SLOTS:
    void exportNext();

Q_SIGNALS:
    // Every image was handed over (emitted on the export thread).
    void finished();
    // The export stopped at a cancel.
    void stopped();

private:
    void record(const ImageRecord& record);
    // The names of the files now in the destination.
    QStringList destinationFiles() const;

    ApertureExportPlugIn& m_plugIn;
    HostExportManager& m_manager;
    ExportDataPrefetch& m_data;
    const QString m_destination;
    const ExportFileNaming m_naming;
    unsigned m_next = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_done{0};
    mutable QMutex m_mutex;
    QList<ImageRecord> m_records;
};
