#pragma once
// The host's side of one export: the pictures being exported (library versions or photo files), their
// properties and thumbnails, the picture of the data being handed over when it is decoded already, the
// chosen export preset, the dialog's window, and the plug-in's three requests, which may come from any
// thread and are acted on by the export session on the main thread (signals emitted there).
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "ApertureExportManager.h"

class ExportSource;
class PhotoPrefetcher;

class HostExportManager : public QObject, public ApertureExportManager {
    Q_OBJECT
public:
    HostExportManager(ExportSource& source, QVariantMap preset, QObject* parent = nullptr);
    void setWindow(QWidget* window) { m_window = window; }
    // The export runs without windows (batch mode).
    void setWindowless(bool windowless) { m_windowless = windowless; }
    void setPreset(const QVariantMap& preset) { m_preset = preset; }
    ExportSource& source() const { return m_source; }
    // The export's photos as they are decoded ahead (null: none are).
    void setPhotosDecodedAhead(PhotoPrefetcher* photos) { m_photos = photos; }
    // The export thread is handing image `index` over as its file's own bytes (-1: none), whose
    // picture may have been decoded ahead.
    void setHandingFileAsIs(int index);

    // ApertureExportManager
    unsigned imageCount() override;
    QVariantMap propertiesWithoutThumbnailForImageAtIndex(unsigned index) override;
    QImage thumbnailForImageAtIndex(unsigned index, int size) override;
    QVariantMap selectedExportPresetDictionary() override;
    std::optional<PrefetchedPhoto> decodedImageDataForImageAtIndex(unsigned index, int longSide) override;
    QWidget* window() override;
    void shouldBeginExport() override;
    void shouldCancelExport() override;
    void shouldFinishExport() override;

    // Whether the plug-in has asked to cancel: set at once, from whichever thread asks, so the export
    // thread stops after the image it is writing.
    bool isCancelRequested() const { return m_cancelRequested; }

    // The longer side of a thumbnail size (the large one for an unknown size).
    static int thumbnailPixelSize(int size);

Q_SIGNALS:
    void beginRequested();
    void cancelRequested();
    void finishRequested();

private:
    ExportSource& m_source;
    std::atomic<int> m_handingFileAsIs{-1};
    PhotoPrefetcher* m_photos = nullptr;
    std::mutex m_pictureMutex;
    std::optional<PrefetchedPhoto> m_picture;  // the one taken for the image being handed over
    int m_pictureLongSide = 0;
    bool m_windowless = false;
    QVariantMap m_preset;
    QPointer<QWidget> m_window;
    std::atomic<bool> m_cancelRequested{false};
};
