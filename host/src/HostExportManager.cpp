#include "HostExportManager.h"

#include <QMetaObject>

#include "PhotoLibrary.h"

HostExportManager::HostExportManager(PhotoLibrary& library, QStringList versionIds, QVariantMap preset, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_versionIds(std::move(versionIds))
    , m_preset(std::move(preset))
{
}

unsigned HostExportManager::imageCount()
{
    return unsigned(m_versionIds.size());
}

QVariantMap HostExportManager::propertiesWithoutThumbnailForImageAtIndex(unsigned index)
{
    return index < unsigned(m_versionIds.size()) ? m_library.hostProperties(m_versionIds.at(index)) : QVariantMap();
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
    if (index >= unsigned(m_versionIds.size()))
        return {};
    return m_library.thumbnail(m_versionIds.at(index), thumbnailPixelSize(size));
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
