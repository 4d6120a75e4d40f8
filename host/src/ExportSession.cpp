#include "ExportSession.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>

#include "ApertureExportKeys.h"
#include "ExportDataPrefetch.h"
#include "ExportDialog.h"
#include "ExportPresets.h"
#include "ExportWorker.h"
#include "LibraryExportSource.h"
#include "PhotoPrefetcher.h"
#include "PluginLoader.h"
#include "TerminationSignals.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/StageTimes.h"

namespace {
constexpr int kProgressInterval = 50;  // milliseconds between two reads of the plug-in's progress
constexpr int kMaximumSamples = 100000;
}  // namespace

namespace {
// A host preset with the export's limit on the longer side, if any.
QVariantMap limited(QVariantMap preset, const ExportSession::Options& options)
{
    if (options.maximumLongSide > 0 && !preset.isEmpty())
        preset.insert(QLatin1String(kExportPresetMaximumLongSide), qint64(options.maximumLongSide));
    return preset;
}

QVariantMap presetFor(const ExportSession::Options& options)
{
    return limited(ExportPresets::named(options.presetName), options);
}
}  // namespace

ExportSession::ExportSession(PhotoLibrary& library, const QStringList& versionIds, Options options)
    : ExportSession(std::make_unique<LibraryExportSource>(library, versionIds, options.masters), Options(options))
{
}

ExportSession::ExportSession(std::unique_ptr<ExportSource> source, Options options, PhotoPrefetcher* decodedAhead)
    : m_options(std::move(options))
    , m_source(std::move(source))
    , m_exportManager(*m_source, presetFor(m_options))
    , m_apiManager(nullptr, &m_exportManager)
    , m_photos(decodedAhead)
{
    m_exportManager.setWindowless(m_options.batch);
    m_progressTimer.setInterval(kProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &ExportSession::readProgress);
    connect(&m_exportManager, &HostExportManager::beginRequested, this, &ExportSession::startWriting);
    connect(&m_exportManager, &HostExportManager::cancelRequested, this, &ExportSession::cancelRequested);
    connect(&m_exportManager, &HostExportManager::finishRequested, this, &ExportSession::finishRequested);
    // Without a dialog the preset can no longer change: the first pictures' data is prepared, and the
    // export thread started, while the plug-in is loaded, made and activated, rather than only once the
    // export is asked for.
    if (m_options.batch)
        prepareWriting();
}

ExportSession::~ExportSession()
{
    if (m_worker)
        m_worker->cancel();
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_worker;
        delete m_thread;
    }
    // The export is over: photos still being decoded ahead are not needed any more.
    if (m_photos)
        m_photos->stop();
    m_exportManager.setWindow(nullptr);
    // The settings view belongs to the plug-in: it leaves the dialog before either goes.
    if (m_settingsView && m_settingsView->parent())
        m_settingsView->setParent(nullptr);
    m_dialog.reset();
    m_plugIn.reset();
}

bool ExportSession::loadPlugIn(const QString& modulePath, QString* error)
{
    m_loader = std::make_unique<PluginLoader>(modulePath);
    auto factory = reinterpret_cast<OrvelleExportPlugInFactory>(m_loader->entryPoint(kOrvelleExportPlugInEntry, QStringLiteral("export"), error));
    if (!factory)
        return false;
    m_plugIn.reset(factory(&m_apiManager));
    if (!m_plugIn) {
        *error = QStringLiteral("The export plug-in '%1' refused to start.").arg(modulePath);
        return false;
    }
    return true;
}

QString ExportSession::destinationProblem(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No destination folder was given.");
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("The destination folder '%1' does not exist.").arg(folder);
    if (!info.isDir())
        return QStringLiteral("The destination '%1' is not a folder.").arg(folder);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvelle-XXXXXX")));
    if (!info.isWritable() || !probe.open())
        return QStringLiteral("The destination folder '%1' cannot be written to.").arg(folder);
    return {};
}

ExportSession::Outcome ExportSession::run()
{
    if (!m_plugIn) {
        end(Outcome::Refused, QStringLiteral("No export plug-in is loaded."));
        return m_outcome;
    }
    // Without a dialog nothing shows the plug-in's settings view: it is not asked for.
    QWidget* settings = m_options.batch ? nullptr : m_plugIn->settingsView();
    m_settingsView = settings;
    if (m_options.masters ? !m_plugIn->allowsMasterExport() : !m_plugIn->allowsVersionExport()) {
        end(Outcome::Refused, m_options.masters ? QStringLiteral("The export plug-in does not export masters.")
                                                : QStringLiteral("The export plug-in does not export versions."));
        return m_outcome;
    }
    // A plug-in that allows only its own presets is offered none of the host's: it is handed the host's
    // first, which no one chooses.
    const bool hostPresets = !m_plugIn->allowsOnlyPlugInPresets();
    if (!hostPresets && !m_options.presetName.isEmpty()) {
        end(Outcome::Refused, QStringLiteral("The export plug-in offers only its own presets: the host's preset '%1' "
                                             "cannot be chosen.").arg(m_options.presetName));
        return m_outcome;
    }
    TerminationSignals stopSignals;
    connect(&stopSignals, &TerminationSignals::arrived, this, &ExportSession::interrupt);
    if (!m_options.batch) {
        m_dialog = std::make_unique<ExportDialog>(settings, m_plugIn->wantsDestinationPathPrompt(),
                                                  m_plugIn->wantsFileNamingControls(), hostPresets);
        m_dialog->setKeyViews(m_plugIn->firstView(), m_plugIn->lastView());
        if (hostPresets) {
            QStringList names;
            int selected = 0;
            const QList<QVariantMap> presets = ExportPresets::all();
            for (const QVariantMap& preset : presets) {
                if (limited(preset, m_options) == m_exportManager.selectedExportPresetDictionary())
                    selected = int(names.size());
                names.append(preset.value(QLatin1String(kExportPresetName)).toString());
            }
            m_dialog->setPresetNames(names, selected);
        }
        QString destination = m_options.destination;
        if (destination.isEmpty())
            destination = m_plugIn->defaultDirectory();
        m_dialog->setDestination(destination.isEmpty() ? foundation::picturesFolder() : destination);
        m_dialog->setNaming(m_options.naming, m_options.customName);
        connect(m_dialog.get(), &ExportDialog::exportClicked, this, &ExportSession::requestExport);
        connect(m_dialog.get(), &ExportDialog::cancelClicked, this, &ExportSession::cancel);
        connect(m_dialog.get(), &ExportDialog::presetChanged, this, [this](int index) {
            m_exportManager.setPreset(limited(ExportPresets::all().value(index), m_options));
            m_plugIn->exportManagerExportTypeDidChange();
        });
        m_exportManager.setWindow(m_dialog.get());
        m_dialog->show();
    }
    m_plugIn->willBeActivated();

    QEventLoop loop;
    m_loop = &loop;
    if (m_options.batch) {
        requestExport();
        if (m_state == State::Requested && !settle(State::Requested))
            end(Outcome::NotBegun, QStringLiteral("The export plug-in did not begin the export."));
    }
    if (m_state != State::Done)
        loop.exec();
    m_loop = nullptr;
    m_progressTimer.stop();
    readProgress();
    if (m_options.batch)
        m_bar.finish();
    m_plugIn->willBeDeactivated();
    if (m_dialog)
        m_dialog->hide();
    return m_outcome;
}

bool ExportSession::settle(State waitingIn)
{
    // Runs what is queued until the state moves on; three passes with nothing to do mean nothing will.
    int idlePasses = 0;
    while (m_state == waitingIn) {
        if (QCoreApplication::instance()->thread()->eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
            idlePasses = 0;
        } else if (++idlePasses >= 3) {
            return false;
        } else {
            QThread::msleep(5);
        }
    }
    return true;
}

void ExportSession::requestExport()
{
    if (m_state != State::Idle)
        return;
    const bool prompt = m_plugIn->wantsDestinationPathPrompt();
    m_destination = prompt ? (m_dialog ? m_dialog->destination() : m_options.destination) : m_plugIn->destinationPath();
    // A plug-in that asks for no folder and names none writes nothing on disk (it uploads, say): the
    // export goes on without a destination.
    if (prompt || !m_destination.isEmpty()) {
        const QString problem = destinationProblem(m_destination);
        if (!problem.isEmpty()) {
            if (m_dialog)
                m_dialog->setStatus(problem);
            else
                end(Outcome::DestinationUnusable, problem);
            return;
        }
        m_destination = QFileInfo(m_destination).absoluteFilePath();
    }
    if (m_dialog) {
        m_options.naming = ExportFileNaming::Style(m_dialog->namingStyle());
        m_options.customName = m_dialog->customName();
        m_dialog->setExporting(true);
        m_dialog->setStatus(QStringLiteral("Waiting for the export plug-in..."));
    }
    m_state = State::Requested;
    // The host's renderings of the first pictures are prepared, and the export thread started, while the
    // plug-in begins.
    prepareWriting();
    m_plugIn->exportManagerShouldBeginExport();
}

void ExportSession::prepareWriting()
{
    const QVariantMap preset = m_exportManager.selectedExportPresetDictionary();
    if (!m_photos) {
        // The photos handed over as their files' own bytes, decoded for the preset's longer side: a JPEG
        // preset's upright JPEGs (the decoder passes over other files at their first bytes).
        std::vector<std::string> paths;
        if (preset.value(QLatin1String(kExportPresetImageFormat)).toInt() == ExportPresets::kImageFormatJPEG) {
            for (unsigned i = 0; i < m_source->count(); ++i) {
                const int orientation = m_source->orientation(i);
                if (orientation <= 1 || orientation > 8)
                    paths.push_back(QFile::encodeName(m_source->imagePath(i)).toStdString());
            }
        }
        const int longSide = int(std::max<qint64>(0, preset.value(QLatin1String(kExportPresetMaximumLongSide)).toLongLong()));
        m_ownPhotos = std::make_unique<PhotoPrefetcher>(std::move(paths), longSide);
        m_photos = m_ownPhotos.get();
    }
    m_exportManager.setPhotosDecodedAhead(m_photos);
    if (!m_data)
        m_data = std::make_unique<ExportDataPrefetch>(*m_source, preset, ExportDataPrefetch::kAhead);
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("Export"));
        m_thread->start();
    }
}

void ExportSession::startWriting()
{
    if (m_state != State::Requested) {
        foundation::logMessage("shouldBeginExport while no export was asked for: ignored\n");
        return;
    }
    m_state = State::Writing;
    foundation::StageTimes::mark("export begins");
    m_plugIn->exportManagerWillBeginExportToPath(m_destination);
    m_worker = new ExportWorker(*m_plugIn, m_exportManager, *m_data, m_destination,
                                ExportFileNaming(m_options.naming, m_options.customName));
    m_worker->moveToThread(m_thread);
    connect(m_worker, &ExportWorker::finished, this, &ExportSession::workerFinished);
    connect(m_worker, &ExportWorker::stopped, this, &ExportSession::workerStopped);
    QMetaObject::invokeMethod(m_worker, &ExportWorker::exportNext, Qt::QueuedConnection);
    m_progressTimer.start();
    readProgress();
}

void ExportSession::workerFinished()
{
    if (m_state != State::Writing)
        return;
    m_state = State::HandedOver;
    m_plugIn->exportManagerDidFinishExport();
    if (m_options.batch && m_state == State::HandedOver && !settle(State::HandedOver))
        end(Outcome::NotFinished, QStringLiteral("The export plug-in did not finish the export."));
}

void ExportSession::workerStopped()
{
    if (m_state == State::Writing)
        end(Outcome::Cancelled, QStringLiteral("The export was cancelled."));
}

void ExportSession::interrupt(int signal)
{
    if (m_state == State::Done || m_interruption != 0)
        return;
    m_interruption = signal;
    foundation::logMessage("Signal %d: the export stops after the image being written\n", {signal});
    if (m_state != State::Writing) {
        end(Outcome::Interrupted);
        return;
    }
    // The plug-in hears it as the user's Cancel; the export stops after the image being written whatever
    // it answers.
    m_worker->cancel();
    if (!m_cancelAsked) {
        m_cancelAsked = true;
        m_plugIn->exportManagerShouldCancelExport();
    }
}

void ExportSession::finishRequested()
{
    if (m_state != State::HandedOver) {
        foundation::logMessage("shouldFinishExport before every image was handed over: ignored\n");
        return;
    }
    end(Outcome::Finished);
}

void ExportSession::cancelRequested()
{
    switch (m_state) {
    case State::Idle:
    case State::Requested:
    case State::HandedOver:
        end(Outcome::Cancelled, QStringLiteral("The export was cancelled."));
        break;
    case State::Writing:
        // The image being written is finished first; the worker then stops.
        m_worker->cancel();
        break;
    case State::Done:
        break;
    }
}

void ExportSession::cancel()
{
    if (m_state == State::Done)
        return;
    if (m_state == State::Idle || m_cancelAsked) {
        // Nothing begun yet, or the plug-in did not answer the first Cancel: the host stops.
        cancelRequested();
        return;
    }
    m_cancelAsked = true;
    m_plugIn->exportManagerShouldCancelExport();
}

void ExportSession::readProgress()
{
    ApertureExportProgress copy;
    bool have = false;
    m_plugIn->lockProgress();
    if (const ApertureExportProgress* progress = m_plugIn->progress()) {
        copy.currentValue = progress->currentValue;
        copy.totalValue = progress->totalValue;
        // A copy of the characters themselves, made while the plug-in cannot change them.
        copy.message = QString(progress->message.constData(), progress->message.size());
        copy.indeterminateProgress = progress->indeterminateProgress;
        have = true;
    }
    m_plugIn->unlockProgress();
    if (!have) {
        // A plug-in without a progress record: the host counts the images handed over.
        copy.totalValue = m_exportManager.imageCount();
        copy.currentValue = m_worker ? unsigned(m_worker->imagesDone()) : 0;
    }
    if (m_samples.size() < kMaximumSamples)
        m_samples.append(copy);
    if (m_dialog)
        m_dialog->setProgress(copy.currentValue, copy.totalValue, copy.message, copy.indeterminateProgress);
    else if (m_worker)
        m_bar.update(copy.currentValue, copy.totalValue, copy.message, copy.indeterminateProgress);
}

QList<ExportSession::ImageReport> ExportSession::imageReports() const
{
    const QList<ExportWorker::ImageRecord> records = m_worker ? m_worker->records() : QList<ExportWorker::ImageRecord>();
    QList<ImageReport> reports;
    for (unsigned index = 0; index < m_source->count(); ++index) {
        ImageReport report;
        if (index < unsigned(records.size())) {
            const ExportWorker::ImageRecord& record = records.at(index);
            // Written means there now: a regular file with content (every writer makes its file appear
            // only once complete).
            for (const QString& file : record.files) {
                const QFileInfo info(file);
                if (info.isFile() && !info.isSymLink() && info.size() > 0)
                    report.files.append(file);
            }
            if (record.declined)
                report.fate = ImageFate::Declined;
            else if (!record.rendered)
                report.fate = ImageFate::NotWritten;
            else if (record.leftToHost)
                report.fate = report.files.isEmpty() ? ImageFate::NotWritten : ImageFate::WrittenByHost;
            else
                // Without a folder there is nothing on disk to look at: what the plug-in took is its own.
                report.fate = report.files.isEmpty() && !m_destination.isEmpty() ? ImageFate::NotWritten
                                                                                 : ImageFate::WrittenByPlugIn;
        }
        reports.append(report);
    }
    return reports;
}

namespace {
int countOf(const QList<ExportSession::ImageReport>& reports, ExportSession::ImageFate fate)
{
    return int(std::count_if(reports.begin(), reports.end(), [fate](const ExportSession::ImageReport& r) { return r.fate == fate; }));
}
}  // namespace

int ExportSession::hostWrites() const
{
    return countOf(imageReports(), ImageFate::WrittenByHost);
}

int ExportSession::plugInWrites() const
{
    return countOf(imageReports(), ImageFate::WrittenByPlugIn);
}

int ExportSession::failures() const
{
    return countOf(imageReports(), ImageFate::NotWritten);
}

void ExportSession::end(Outcome outcome, const QString& problem)
{
    if (m_state == State::Done)
        return;
    if (m_worker)
        m_worker->cancel();
    m_state = State::Done;
    // However it ended after a signal, it was the signal that stopped it.
    m_outcome = m_interruption ? Outcome::Interrupted : outcome;
    m_problem = m_interruption ? QStringLiteral("The export was interrupted.") : problem;
    if (m_loop)
        m_loop->quit();
}
