#pragma once
// The export plug-in's principal class. The host makes it with its API manager and drives an export
// through the callbacks below: activation makes one record per image (`ExportImage`) and shows image 0
// in the editor engine; the begin of an export takes the editor's look for every image (or for the
// selected one), the JPEG quality and the destinations; then, on the host's export thread, each image's
// write renders the host's data with that image's look, writes it under a name that replaces nothing
// into the destination folder and, when chosen, uploads the same rendering; the finish opens the
// service's page for the uploaded photos once and tells the host to finish.
//
// Threads: construction, activation, navigation, the begin, cancel, finish and deactivation come on the
// main thread; the per-image calls on the host's export thread, whose event loop an upload runs until the
// service has reported. The progress record is read and changed only under the progress lock; the
// pending-upload count, the finish flag and the uploaded ids only under the upload lock. Each image is
// rendered on an engine of its own, made for that image: a stored look applied to an engine that already
// holds one would add its image layers a second time.
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ApertureExportPlugIn.h"
#include "ExportAlertPresenter.h"
#include "ExportFramePresets.h"
#include "ExportPhotoSharing.h"
#include "FlickrServiceDelegate.h"
#include "IFPresetsRepairController.h"
#include "PluginAPIManager.h"
#include "RepairOrvellePresets.h"

class ApertureExportManager;
class ExportImage;
class FlickrService;
class IFUserDefaults;
class IFEditorPreview;
class OrvelleExportSettingsView;
class VorudOdaziv;

class OrvelleExport : public ApertureExportPlugIn, public FlickrServiceDelegate {
public:
    // The preference domain of the export plug-in.
    static constexpr const char* kBundleIdentifier = "org.orvelle.export";
    // Its preference keys (the shared store's table holds the edit plug-in's).
    static constexpr const char* kExportToDisk = "ExportToDisk";
    static constexpr const char* kExportToFlickr = "ExportToFlickr";
    static constexpr const char* kLastExportFolder = "LastExportFolder";
    static constexpr const char* kFlickrDefaults = "FlickrDefaults";
    static constexpr const char* kFlickrTitleField = "FlickrTitleField";
    static constexpr const char* kFlickrDescriptionField = "FlickrDescriptionField";
    static constexpr const char* kFlickrPhotoSet = "FlickrPhotoSet";
    static constexpr const char* kFlickrPhotoFlags = "FlickrPhotoFlags";

    // What the plug-in is given besides the host; every part has a default.
    struct Services {
        std::unique_ptr<ExportAlertPresenter> presenter;
        ExportPhotoSharing::Factory photoSharing;
        std::unique_ptr<ExportFramePresets> framePresets;
        // The sandbox whose presets folder activation repairs (default: the running process's own).
        std::function<std::optional<RepairOrvellePresets::Layout>()> repairLayout;
        std::chrono::milliseconds repairQuestionDelay = IFPresetsRepairController::kQuestionDelay;
    };

    // Null when the host offers no export manager.
    static OrvelleExport* make(PluginAPIManager* apiManager);
    static OrvelleExport* make(PluginAPIManager* apiManager, Services services);
    ~OrvelleExport() override;

    // ApertureExportPlugIn
    // The editor the dialog shows, made on the first call after construction or deactivation.
    QWidget* settingsView() override;
    QWidget* firstView() override;
    QWidget* lastView() override;
    void willBeActivated() override;
    void willBeDeactivated() override;
    bool allowsOnlyPlugInPresets() override { return true; }
    bool allowsMasterExport() override { return false; }
    bool allowsVersionExport() override { return true; }
    bool wantsFileNamingControls() override { return true; }
    bool wantsDestinationPathPrompt() override { return m_exportToDisk; }
    QString destinationPath() override { return {}; }
    QString defaultDirectory() override;
    void exportManagerExportTypeDidChange() override;
    void exportManagerShouldBeginExport() override;
    void exportManagerWillBeginExportToPath(const QString& path) override;
    bool exportManagerShouldExportImageAtIndex(unsigned index) override;
    void exportManagerWillExportImageAtIndex(unsigned) override {}
    bool exportManagerShouldWriteImageData(const QByteArray& imageData, const QString& relativePath, unsigned index) override;
    bool exportManagerShouldWriteMetadataForImageAtIndex(unsigned index) override;
    void exportManagerDidWriteImageDataToRelativePath(const QString&, unsigned) override {}
    void exportManagerDidFinishExport() override;
    void exportManagerShouldCancelExport() override;
    ApertureExportProgress* progress() override { return &m_progress; }
    void lockProgress() override { m_progressLock.lock(); }
    void unlockProgress() override { m_progressLock.unlock(); }

    // FlickrServiceDelegate (on the export thread, inside an upload)
    void flickrServiceDidUploadPhotoWithID(FlickrService* service, const QString& photoID) override;
    void flickrServiceDidFailWithError(FlickrService* service, const FlickrError& error) override;

    // The editor: the images, the selected one (from 0) and moving between them.
    unsigned imageCount() const { return unsigned(m_imageList.size()); }
    unsigned selectedImage() const { return m_selectedImage; }
    bool canSelectNext() const { return m_selectedImage + 1 < imageCount(); }
    bool canSelectPrevious() const { return m_selectedImage > 0; }
    void nextImage();
    void prevImage();
    // Whether editor changes apply to every image (initially) or to the selected one only.
    bool changeAll() const { return m_changeAll; }
    void setChangeAll(bool changeAll);
    VorudOdaziv& editorEngine() { return *m_editorEngine; }
    ExportImage* exportImageAtSelectionIndex() const;
    ExportImage* imageAtIndex(unsigned index) const;
    std::optional<QVariantMap> defaultAttributes() const { return m_defaultAttributes; }

    // The begin's choices.
    quint64 exportJPEGQuality() const { return m_exportJPEGQuality; }
    bool exportToDisk() const { return m_exportToDisk; }
    bool exportToFlickr() const { return m_exportToFlickr; }
    // The upload settings (until their sheet exists, the "FlickrDefaults" preference gives them).
    void setFlickrUploadSettings(const QString& titleField, const QString& descriptionField, const QString& photoSet,
                                 quint32 flags);
    QStringList flickrPhotoIDs() const;
    quint64 pendingUploadCount() const;

private:
    OrvelleExport(ApertureExportManager* exportManager, Services services);
    void selectImageAtIndex(unsigned index);
    void updateNavigation();
    void rebuildPresetsMenu();
    void startObservingNotifications();
    void stopObservingNotifications();
    void releaseSettingsView();
    void saveEditorAttributes();
    void saveEditorAttributes(const QVariantMap& attributes);
    void readUploadDefaults();
    void setProgressMessage(const QString& message, std::optional<unsigned long long> current = std::nullopt);
    void finishExport(bool openEditPage);
    void uploadReported(bool uploaded, const QString& photoID);

    struct Rendered;
    // The framed image with its file type and properties.
    std::optional<Rendered> renderImage(ExportImage& record, const QByteArray& imageData, unsigned index);
    // The folder and the safe base name a file of the host's `relativePath` is written to; nothing
    // when the name leaves no safe base or would lead out of the folder.
    std::optional<QString> outputBasePath(const QString& relativePath, const QString& extension);
    // Keeps the editor's look as the previous one.
    void storeLastLook(IFUserDefaults& store) const;
    void writeAndUpload(ExportImage& record, const Rendered& rendered, const QString& basePath);

    ApertureExportManager* m_exportManager = nullptr;
    std::unique_ptr<ExportAlertPresenter> m_presenter;
    ExportPhotoSharing::Factory m_photoSharingFactory;
    std::unique_ptr<ExportFramePresets> m_framePresets;

    std::mutex m_progressLock;
    ApertureExportProgress m_progress;

    std::vector<std::unique_ptr<ExportImage>> m_imageList;
    unsigned m_selectedImage = 0;
    bool m_changeAll = true;
    std::unique_ptr<VorudOdaziv> m_editorEngine;
    std::optional<QVariantMap> m_defaultAttributes;
    // The editor's look when activation found no stored one; an image still exported with it is given
    // the factory frame, laid out for that image's own output size.
    std::optional<QVariantMap> m_factoryLook;

    // The settings view (owned: the host only places it) and the preview drawn into its canvas.
    QPointer<OrvelleExportSettingsView> m_settingsView;
    std::unique_ptr<IFEditorPreview> m_preview;
    std::vector<quint64> m_observers;
    std::optional<RepairOrvellePresets::Layout> m_repairLayout;
    std::unique_ptr<IFPresetsRepairController> m_presetsRepair;

    std::atomic<bool> m_exportInProgress{false};
    std::atomic<bool> m_shouldCancelExport{false};
    // Images (or uploads) of this export that failed.
    std::atomic<unsigned> m_failures{0};
    QString m_exportPath;
    bool m_exportToDisk = true;
    bool m_exportToFlickr = false;
    quint64 m_exportJPEGQuality = 12;

    std::optional<ExportPhotoSharing> m_photoSharing;
    QString m_flickrTitleField;
    QString m_flickrDescriptionField;
    QString m_flickrPhotoSet;
    quint32 m_flickrPhotoFlags = 0;

    mutable std::mutex m_uploadLock;
    quint64 m_pendingUploadCount = 0;
    bool m_deactivateOnLastUpload = false;
    QStringList m_flickrPhotoIDs;
};
