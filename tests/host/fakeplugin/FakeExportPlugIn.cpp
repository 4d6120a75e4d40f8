/*
 * Answers the host's export callbacks and records them as event lines, with the thread on many of
 * them, so that a test can check order and content. The mode read at construction decides which
 * answer is withheld, which image is left to the host and when the export is cancelled. Begin,
 * finish and cancel are requests that the plug-in confirms by calling the export manager back, and
 * between them each image passes through the per-image callbacks. The progress record is shared
 * under its own lock, while the cancel and in-progress flags are atomic so that different threads
 * can use them.
 */
#include "FakeExportPlugIn.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "ApertureExportKeys.h"
#include "ApertureExportManager.h"
#include "FakePlugInEvents.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageSource.h"

// The allowed extras are separated by commas: "host-presets,masters" gives two entries. An unset
// variable gives an empty list, because empty parts are skipped.
FakeExportPlugIn::FakeExportPlugIn(ApertureExportManager* exportManager)
    : m_exportManager(exportManager)
    , m_mode(qEnvironmentVariable("ORVELLE_FAKE_EXPORT", QStringLiteral("plugin-writes")))
    , m_allows(qEnvironmentVariable("ORVELLE_FAKE_EXPORT_ALLOWS").split(u',', Qt::SkipEmptyParts))
{
    FakePlugInEvents::record(QStringLiteral("created"));
}

// Defined here, where the widget headers are included, because the unique_ptr member needs the
// complete QWidget to delete it.
FakeExportPlugIn::~FakeExportPlugIn() = default;

QWidget* FakeExportPlugIn::settingsView()
{
    // Built on the first request, so firstView and lastView may be asked for before the view
    // itself. The layout makes the fields children of the view, which deletes them with it.
    if (!m_settingsView) {
        m_settingsView = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_settingsView.get());
        layout->addWidget(new QLabel(QStringLiteral("Fake export settings")));
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QLineEdit);
    }
    return m_settingsView.get();
}

QWidget* FakeExportPlugIn::firstView()
{
    // The fields are found in the order they were added. value() gives null instead of failing if
    // there is none.
    return settingsView()->findChildren<QLineEdit*>().value(0);
}

QWidget* FakeExportPlugIn::lastView()
{
    return settingsView()->findChildren<QLineEdit*>().value(1);
}

void FakeExportPlugIn::willBeActivated()
{
    const unsigned count = m_exportManager->imageCount();
    QStringList names;
    for (unsigned i = 0; i < count; ++i) {
        const QVariantMap properties = m_exportManager->propertiesWithoutThumbnailForImageAtIndex(i);
        const QImage thumbnail = m_exportManager->thumbnailForImageAtIndex(i, ApertureExportManager::kThumbnailSizeLarge);
        // One entry per image in the form name=widthxheight; a missing thumbnail shows as 0x0.
        names.append(QStringLiteral("%1=%2x%3").arg(properties.value(QLatin1String(kExportKeyVersionName)).toString())
                         .arg(thumbnail.width()).arg(thumbnail.height()));
    }
    FakePlugInEvents::record(QStringLiteral("activated:%1:%2").arg(count).arg(names.join(u',')));
}

void FakeExportPlugIn::willBeDeactivated()
{
    FakePlugInEvents::record(QStringLiteral("deactivated:%1").arg(FakePlugInEvents::threadName()));
}

void FakeExportPlugIn::exportManagerExportTypeDidChange()
{
    FakePlugInEvents::record(QStringLiteral("presetChanged:%1").arg(
        m_exportManager->selectedExportPresetDictionary().value(QLatin1String(kExportPresetName)).toString()));
}

// The value counts finished images: while image 0 is written it is 0, and afterwards 1. Not to be
// called with the progress lock held, since QMutex is not recursive and the thread would block
// itself.
void FakeExportPlugIn::setProgress(unsigned long long current, const QString& message)
{
    lockProgress();
    m_progress.currentValue = current;
    m_progress.message = message;
    m_progress.indeterminateProgress = false;
    unlockProgress();
}

void FakeExportPlugIn::exportManagerShouldBeginExport()
{
    const QVariantMap preset = m_exportManager->selectedExportPresetDictionary();
    FakePlugInEvents::record(QStringLiteral("begin:%1:%2:%3:window=%4")
                                 .arg(FakePlugInEvents::threadName(), preset.value(QLatin1String(kExportPresetName)).toString())
                                 .arg(preset.value(QLatin1String(kExportPresetImageFormat)).toInt())
                                 .arg(m_exportManager->window() ? u"yes" : u"no"));
    lockProgress();
    m_progress.totalValue = m_exportManager->imageCount();
    m_progress.currentValue = 0;
    // Stays indeterminate until the first setProgress call, made during the first image's write.
    m_progress.indeterminateProgress = true;
    m_progress.message = QStringLiteral("Exporting images...");
    unlockProgress();
    if (m_mode != u"nobegin")
        m_exportManager->shouldBeginExport();
}

void FakeExportPlugIn::exportManagerWillBeginExportToPath(const QString& path)
{
    m_exportPath = path;
    FakePlugInEvents::record(QStringLiteral("willBeginExportToPath:%1").arg(FakePlugInEvents::threadName()));
}

bool FakeExportPlugIn::exportManagerShouldExportImageAtIndex(unsigned index)
{
    // From here on a cancel request only raises a flag, which the image write confirms when it
    // ends.
    m_exportInProgress = true;
    FakePlugInEvents::record(QStringLiteral("shouldExport:%1:%2").arg(index).arg(FakePlugInEvents::threadName()));
    return true;
}

void FakeExportPlugIn::exportManagerWillExportImageAtIndex(unsigned index)
{
    FakePlugInEvents::record(QStringLiteral("willExport:%1").arg(index));
}

bool FakeExportPlugIn::exportManagerShouldWriteImageData(const QByteArray& imageData, const QString& relativePath,
                                                         unsigned index)
{
    auto source = imageio::ImageSource::createWithData(imageData);
    const gfx::Image image = source ? source->createImageAtIndex(0) : gfx::Image();
    // The export thread runs an event loop the plug-in can wait on (as an upload does).
    QEventLoop loop;
    // The timer can only fire while the loop runs, so turned=yes shows that events are delivered
    // on this thread.
    bool turned = false;
    QTimer::singleShot(0, &loop, [&] {
        turned = true;
        loop.quit();
    });
    loop.exec();
    // The nested loop has already returned, so the level recorded here counts only the loops
    // around this callback.
    FakePlugInEvents::record(QStringLiteral("write:%1:%2:%3:%4x%5:%6:loop=%7:turned=%8")
                                 .arg(index).arg(relativePath, source ? source->type() : QStringLiteral("none"))
                                 .arg(image.width()).arg(image.height())
                                 .arg(FakePlugInEvents::threadName()).arg(QThread::currentThread()->loopLevel())
                                 .arg(turned ? u"yes" : u"no"));
    if (m_mode == u"decoded") {
        // The host's picture of the data, decoded ahead for the preset's longer side, when it has one.
        const int longSide = int(m_exportManager->selectedExportPresetDictionary().value(QLatin1String(kExportPresetMaximumLongSide)).toLongLong());
        const std::optional<PrefetchedPhoto> picture = m_exportManager->decodedImageDataForImageAtIndex(index, longSide);
        if (picture) {
            // The picture can be handed over while it is still being decoded. Its sizes are known
            // at once, but whether it is damaged is settled only at the end.
            picture->progress->waitUntilFinished();
            FakePlugInEvents::record(QStringLiteral("decoded:%1:%2x%3 of %4x%5:whole=%6")
                                         .arg(index).arg(picture->width).arg(picture->height)
                                         .arg(picture->fullWidth).arg(picture->fullHeight)
                                         .arg(picture->progress->damaged() ? u"no" : u"yes"));
        } else {
            FakePlugInEvents::record(QStringLiteral("decoded:%1:none").arg(index));
        }
    }
    if (m_mode == u"wait-cancel" && index == 0) {
        // Still writing the first image when the user cancels (the host relays it from the main thread).
        for (int waited = 0; waited < 5000 && !m_shouldCancel; waited += 5)
            QThread::msleep(5);
    }
    // The record changes many times while the host reads it: the message always names the image that
    // the count says.
    const QString padding(200, u'.');
    // Forty changes at least a millisecond apart give a reader many chances to meet the record in
    // the middle of an update.
    for (int step = 0; step < 40; ++step) {
        setProgress(index, QStringLiteral("Image %1 step %2 %3").arg(index).arg(step).arg(padding));
        QThread::msleep(1);
    }
    // Without a disk the second image is left to the host, which has no folder to write it into either.
    bool leaveToHost = m_mode.startsWith(u"host-writes") || (m_mode == u"no-disk" && index == 1);
    // In "no-file" mode image 1 is written by nobody, yet the callback returns false as if it had
    // been handled. In "no-disk" mode image 0 returns false and image 1 returns true.
    const bool noFile = m_mode == u"no-disk" || (m_mode == u"no-file" && index == 1);
    if (!leaveToHost && !noFile) {
        // Only the last part of the relative path is kept: "trip/a.jpg" is asked for as "Framed
        // a.jpg" in the export folder itself.
        const QFileInfo name(relativePath);
        const QString written = foundation::createUniqueFile(m_exportPath, QStringLiteral("Framed %1").arg(name.fileName()), imageData);
        FakePlugInEvents::record(QStringLiteral("wrote:%1").arg(QFileInfo(written).fileName()));
    }
    setProgress(index + 1, QStringLiteral("Image %1 done").arg(index + 1));
    if (m_mode == u"cancel-during")
        m_shouldCancel = true;
    // Confirmed only after this image's write is over. This covers both the mode's own cancel and
    // a request that came in from the host meanwhile.
    if (m_shouldCancel)
        m_exportManager->shouldCancelExport();
    return leaveToHost;
}

bool FakeExportPlugIn::exportManagerShouldWriteMetadataForImageAtIndex(unsigned index)
{
    FakePlugInEvents::record(QStringLiteral("metadata:%1").arg(index));
    return m_mode != u"host-writes-bare";
}

void FakeExportPlugIn::exportManagerDidWriteImageDataToRelativePath(const QString& relativePath, unsigned index)
{
    FakePlugInEvents::record(QStringLiteral("didWrite:%1:%2").arg(index).arg(relativePath));
}

void FakeExportPlugIn::exportManagerDidFinishExport()
{
    FakePlugInEvents::record(QStringLiteral("didFinish:%1").arg(FakePlugInEvents::threadName()));
    if (m_mode != u"nofinish")
        m_exportManager->shouldFinishExport();
}

void FakeExportPlugIn::exportManagerShouldCancelExport()
{
    FakePlugInEvents::record(QStringLiteral("shouldCancel:%1").arg(FakePlugInEvents::threadName()));
    m_shouldCancel = true;
    // Before the first image there is no write that could confirm the cancel, so it is answered at
    // once.
    if (!m_exportInProgress)
        m_exportManager->shouldCancelExport();
}

ApertureExportProgress* FakeExportPlugIn::progress()
{
    // The host may look at the record only while holding the lock.
    if (!m_progressLocked)
        FakePlugInEvents::record(QStringLiteral("progressReadWithoutLock"));
    // This is the live record and not a copy, so the caller must keep the lock for as long as it
    // reads through the pointer.
    return &m_progress;
}

void FakeExportPlugIn::lockProgress()
{
    // The flag is raised after locking and lowered before unlocking, so it is true only while
    // someone holds the lock. It does not tell which thread that is.
    m_progressLock.lock();
    m_progressLocked = true;
}

void FakeExportPlugIn::unlockProgress()
{
    m_progressLocked = false;
    m_progressLock.unlock();
}
