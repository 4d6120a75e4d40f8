#include "HostExportManager.h"

#include <QFile>

#include <QMetaObject>

#include "ExportSource.h"
#include "PhotoPrefetcher.h"

HostExportManager::HostExportManager(ExportSource& source, QVariantMap preset, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_preset(std::move(preset))
{
}

unsigned HostExportManager::imageCount()
{
    return m_source.count();
}

QVariantMap HostExportManager::propertiesWithoutThumbnailForImageAtIndex(unsigned index)
{
    return m_source.hostProperties(index);
}

int HostExportManager::thumbnailPixelSize(int size)
{
    switch (size) {
    case kThumbnailSizeMedium: return 512;
    case kThumbnailSizeSmall: return 256;
    default: return 1024;
    }
}

QImage HostExportManager::thumbnailForImageAtIndex(unsigned index, int size)
{
    // Without a window nothing shows it, and a photo decoded for it would only delay the export.
    if (m_windowless)
        return {};
    return m_source.thumbnail(index, thumbnailPixelSize(size));
}

std::optional<PrefetchedPhoto> HostExportManager::decodedImageDataForImageAtIndex(unsigned index, int longSide)
{
    // Only the file's own bytes are the picture decoded ahead; a rendering of the host's own is not.
    if (m_handingFileAsIs != int(index) || !m_photos)
        return std::nullopt;
    std::lock_guard lock(m_pictureMutex);
    // Taken once; asked again for the same image, the same picture.
    if (!m_picture || m_pictureLongSide != longSide) {
        m_picture = m_photos->take(QFile::encodeName(m_source.imagePath(index)).toStdString(), longSide);
        m_pictureLongSide = longSide;
    }
    return m_picture;
}

void HostExportManager::setHandingFileAsIs(int index)
{
    m_handingFileAsIs = index;
    std::lock_guard lock(m_pictureMutex);
    m_picture.reset();
}

QVariantMap HostExportManager::selectedExportPresetDictionary()
{
    return m_preset;
}

QWidget* HostExportManager::window()
{
    return m_window;
}

// The requests are queued to the main thread whichever thread makes them, so the plug-in never waits
// for the host's reaction inside its own call.
void HostExportManager::shouldBeginExport()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT beginRequested(); }, Qt::QueuedConnection);
}

void HostExportManager::shouldCancelExport()
{
    m_cancelRequested = true;
    QMetaObject::invokeMethod(this, [this] { Q_EMIT cancelRequested(); }, Qt::QueuedConnection);
}

void HostExportManager::shouldFinishExport()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT finishRequested(); }, Qt::QueuedConnection);
}
