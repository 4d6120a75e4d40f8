#pragma once
// One export as the host runs it: loads the export plug-in module, makes the plug-in with the API
// manager, shows its settings view in the export dialog (or, in batch mode, no window at all),
// activates it, and on Export asks it to begin; once it has, writing runs on the host's export thread
// while the main thread reads the plug-in's progress record under its lock and shows it (the dialog's
// bar, or a bar on the terminal); the plug-in is told when every image was handed over and answers with
// the finish; a cancel stops the export after the image being written. The plug-in is deactivated at
// the end.
//
// In batch mode a plug-in that has not begun (or finished) once everything it queued has run is
// reported as not having done so, rather than waited for without end; and as nothing can change the
// preset, the first pictures' data is prepared (and the export thread started) from the start, while
// the plug-in is loaded and activated.
//
// Ctrl-C or SIGTERM while the export runs stops it as a cancel does, whatever the plug-in answers: the
// image being written is finished (every file appears only once complete), nothing after it is begun.
//
// The host offers its own presets only to a plug-in that allows them, and masters (`Options::masters`)
// only to one that exports masters.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "ApertureExportPlugIn.h"
#include "ExportFileNaming.h"
#include "ExportSource.h"
#include "HostAPIManager.h"
#include "HostExportManager.h"
#include "TerminalProgressBar.h"

class ExportDataPrefetch;
class ExportDialog;
class ExportWorker;
class PhotoLibrary;
class PhotoPrefetcher;
class PluginLoader;
class QEventLoop;
class QThread;

class ExportSession : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Finished,            // every image was handed over and the plug-in finished the export
        Cancelled,           // the user or the plug-in cancelled it
        NotBegun,            // the plug-in did not begin the export (batch mode)
        NotFinished,         // the plug-in did not finish it after the last image (batch mode)
        DestinationUnusable, // no usable destination folder (batch mode)
        Refused,             // no plug-in is loaded, or it does not export what was asked
        Interrupted,         // Ctrl-C or SIGTERM stopped it (see `interruption`)
    };
    // What became of one image.
    enum class ImageFate {
        NotReached,       // the export stopped before it
        Declined,         // the plug-in did not want it
        WrittenByPlugIn,  // a complete file of the plug-in's is in the destination (without one: the plug-in took it)
        WrittenByHost,    // the plug-in left the data to the host, whose complete file is in the destination
        NotWritten,       // anything else: no complete file came of it
    };
    struct ImageReport {
        ImageFate fate = ImageFate::NotReached;
        QStringList files;  // its complete files in the destination
    };
    struct Options {
        QString destination;
        bool batch = false;
        QString presetName;  // empty: the first preset
        int maximumLongSide = 0;  // the preset's limit on the longer side (0: none)
        ExportFileNaming::Style naming = ExportFileNaming::VersionName;
        QString customName;
        bool masters = false;  // the versions' masters rather than the versions (library exports)
    };

    ExportSession(PhotoLibrary& library, const QStringList& versionIds, Options options);
    // An export of other pictures than a library's versions. `decodedAhead`, when given, decodes its
    // photos ahead (begun before the session); else the session decodes them ahead itself.
    ExportSession(std::unique_ptr<ExportSource> source, Options options, PhotoPrefetcher* decodedAhead = nullptr);
    ~ExportSession() override;

    bool loadPlugIn(const QString& modulePath, QString* error);
    Outcome run();
    // Why the export did not finish (empty when it did).
    QString problem() const { return m_problem; }
    // The user's Cancel: asks the plug-in, and stops at once the second time.
    void cancel();

    // The signal that stopped the export (0: none).
    int interruption() const { return m_interruption; }
    // Stops the export as Ctrl-C does (the terminal's signal, or a test's).
    void interrupt(int signal);

    // What became of each image, in index order, as the destination holds it now: only a file that exists
    // complete counts as written.
    QList<ImageReport> imageReports() const;
    // Of those: the images the host wrote, those the plug-in wrote, and those not written.
    int hostWrites() const;
    int plugInWrites() const;
    int failures() const;
    // Every progress record the host read.
    QList<ApertureExportProgress> progressSamples() const { return m_samples; }
    QString destination() const { return m_destination; }

    const ExportSource& source() const { return *m_source; }
    HostExportManager& exportManager() { return m_exportManager; }
    ApertureExportPlugIn* plugIn() const { return m_plugIn.get(); }
    ExportDialog* dialog() const { return m_dialog.get(); }
    PluginLoader* loader() const { return m_loader.get(); }
    // Empty when `folder` can take the export, else what is wrong with it.
    static QString destinationProblem(const QString& folder);

private:
    enum class State { Idle, Requested, Writing, HandedOver, Done };
    void requestExport();
    // Starts preparing the first pictures' data with the selected preset, and the export thread, once.
    void prepareWriting();
    void startWriting();
    void workerFinished();
    void workerStopped();
    void finishRequested();
    void cancelRequested();
    void readProgress();
    void end(Outcome outcome, const QString& problem = {});
    bool settle(State waitingIn);

    Options m_options;
    std::unique_ptr<ExportSource> m_source;
    HostExportManager m_exportManager;
    HostAPIManager m_apiManager;
    std::unique_ptr<PluginLoader> m_loader;
    std::unique_ptr<ApertureExportPlugIn> m_plugIn;
    std::unique_ptr<ExportDialog> m_dialog;
    QPointer<QWidget> m_settingsView;
    std::unique_ptr<ExportDataPrefetch> m_data;
    PhotoPrefetcher* m_photos = nullptr;  // the photos decoded ahead: m_ownPhotos, or the one given
    std::unique_ptr<PhotoPrefetcher> m_ownPhotos;
    QThread* m_thread = nullptr;
    ExportWorker* m_worker = nullptr;
    QEventLoop* m_loop = nullptr;
    QTimer m_progressTimer;
    TerminalProgressBar m_bar;
    QList<ApertureExportProgress> m_samples;
    QString m_destination;
    State m_state = State::Idle;
    Outcome m_outcome = Outcome::Cancelled;
    QString m_problem;
    bool m_cancelAsked = false;
    int m_interruption = 0;
};
