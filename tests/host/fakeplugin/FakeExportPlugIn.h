#pragma once
// A stand-in export plug-in that answers every callback of the host's export interface the way the real
// plug-in does: it writes each image the host hands it under a name of its own (or leaves it to the
// host), keeps its progress record under its own lock, runs a nested event loop on the export thread,
// and answers begin, cancel and finish through the export manager. ORVELLE_FAKE_EXPORT picks the road:
// "plugin-writes" (default), "host-writes", "host-writes-bare" (the host's own writes without the
// metadata), "nobegin", "nofinish", "cancel-during" (the plug-in cancels during the first write),
// "wait-cancel" (the first write waits for the user's cancel), "no-file" (the write of image 1 writes
// nothing and says nothing, as a full disk would leave it). ORVELLE_FAKE_EXPORT_ALLOWS lists what it
// allows besides versions with only its own presets: "host-presets", "masters".
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "ApertureExportPlugIn.h"

class ApertureExportManager;

class FakeExportPlugIn : public ApertureExportPlugIn {
public:
    explicit FakeExportPlugIn(ApertureExportManager* exportManager);
    ~FakeExportPlugIn() override;
    QWidget* settingsView() override;
    QWidget* firstView() override;
    QWidget* lastView() override;
    void willBeActivated() override;
    void willBeDeactivated() override;
    bool allowsOnlyPlugInPresets() override { return !m_allows.contains(QStringLiteral("host-presets")); }
    bool allowsMasterExport() override { return m_allows.contains(QStringLiteral("masters")); }
    bool allowsVersionExport() override { return true; }
    bool wantsFileNamingControls() override { return true; }
    // "no-disk" writes nothing on disk (as an upload-only export) and asks for no folder.
    bool wantsDestinationPathPrompt() override { return m_mode != u"no-disk"; }
    QString destinationPath() override { return {}; }
    void exportManagerExportTypeDidChange() override;
    void exportManagerShouldBeginExport() override;
    void exportManagerWillBeginExportToPath(const QString& path) override;
    bool exportManagerShouldExportImageAtIndex(unsigned index) override;
    void exportManagerWillExportImageAtIndex(unsigned index) override;
    bool exportManagerShouldWriteImageData(const QByteArray& imageData, const QString& relativePath, unsigned index) override;
    bool exportManagerShouldWriteMetadataForImageAtIndex(unsigned index) override;
    void exportManagerDidWriteImageDataToRelativePath(const QString& relativePath, unsigned index) override;
    void exportManagerDidFinishExport() override;
    void exportManagerShouldCancelExport() override;
    ApertureExportProgress* progress() override;
    void lockProgress() override;
    void unlockProgress() override;

private:
    void setProgress(unsigned long long current, const QString& message);

    ApertureExportManager* m_exportManager;
    QString m_mode;
    QStringList m_allows;
    std::unique_ptr<QWidget> m_settingsView;
    QString m_exportPath;
    QMutex m_progressLock;
    ApertureExportProgress m_progress;
    std::atomic<bool> m_progressLocked{false};
    std::atomic<bool> m_exportInProgress{false};
    std::atomic<bool> m_shouldCancel{false};
};
