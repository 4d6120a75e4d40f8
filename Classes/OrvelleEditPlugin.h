#pragma once
// The edit plug-in's principal class: made by the host for one edit session on the versions the user
// selected. It builds the edit window, keeps one record per image and shows the selected one through
// the engine, and at Done renders every image at full size on a worker thread and gives the results
// back to the host, over each editable file or as imports stacked with their versions. It is also the
// delegate of the content library's host-image items: an item whose tag is a record's index gets that
// image's file, so a photo of the session can be dragged into the library and used there.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ApertureEditPlugIn.h"
#include "IFImageObject.h"
#include "IFImportLedger.h"
#include "PluginAPIManager.h"
#include "RepairOrvellePresets.h"

class ApertureEditManager;
class QThread;
class ExportImage;
class IFEditUpdateCheck;
class IFEditorPreview;
class IFFramePresetsControlling;
class IFPresetsRepairController;
class IFUpdateChecking;
class OrvelleEditWindow;
class VorudOdaziv;
namespace gfx {
class Image;
}

class OrvelleEditPlugin : public QObject, public ApertureEditPlugIn, public IFImageObjectDelegate {
    Q_OBJECT
    Q_PROPERTY(bool canSelectNext READ canSelectNext NOTIFY selectedImageChanged)
    Q_PROPERTY(bool canSelectPrevious READ canSelectPrevious NOTIFY selectedImageChanged)
    // The selected image's number, counting from 1.
    Q_PROPERTY(quint64 selectedImage READ selectedImageNumber NOTIFY selectedImageChanged)
    Q_PROPERTY(quint64 imageCount READ imageCount NOTIFY selectedImageChanged)
    // True from the start of saving until the worker has ended.
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)

public:
    // The preference domains: the current one, and the former one whose file is moved to it.
    static constexpr const char* kPreferenceDomain = "org.orvelle.OrvelleEdit";
    static constexpr const char* kOlderPreferenceDomain = "org.orvelle.edit";
    // The custom property naming the original a version was made from.
    static constexpr const char* kOriginalVersionIDProperty = "Orvelle-OriginalVersionID";
    // The keyword every saved image gets.
    static constexpr const char* kProductKeyword = "Orvelle";

    // Null when the host offers no edit manager.
    static OrvelleEditPlugin* make(PluginAPIManager* apiManager);
    ~OrvelleEditPlugin() override;

    // ApertureEditPlugIn
    QWidget* editWindow() override;
    void beginEditSession() override;
    void editManagerDidImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                         const QString& versionUniqueID) override;
    void editManagerDidNotImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                            const QString& error) override;

    bool canSelectNext() const;
    bool canSelectPrevious() const;
    quint64 selectedImageNumber() const { return m_selectedImage + 1; }
    quint64 imageCount() const { return m_imageCount; }
    bool isSaving() const { return m_saving; }
    // Shows record `index`, asking the host for its editable version the first time; false when
    // there is no such record.
    bool selectImageAtIndex(quint64 index);
    // A rendered result becomes a new, selected image of the session (no host version).
    bool addExportImageFromCGImage(const gfx::Image& image);
    // Teardown at the end of a session: saves the window and session state.
    void willBeDeactivated();

    // The file of the session image the item's tag names (a record index), stored in the item: the
    // record's own file when it has one, else a new editable version of its host version, deleted
    // when the session ends (the user's own version never is). Empty for a tag outside the session's
    // host images. From then on Done renders only the selected image.
    QString getFilenameForImageObject(IFImageObject& object) override;

    // Replaces how the update checker is made for the feed (none: no check).
    void setUpdateCheckerMaker(std::function<std::unique_ptr<IFUpdateChecking>()> maker);
    // Replaces the sandbox the presets repair works on (none: nothing is repaired).
    void setRepairLayout(std::optional<RepairOrvellePresets::Layout> layout) { m_repairLayout = std::move(layout); }

public Q_SLOTS:
    void nextImage();
    void prevImage();
    void doneEditing();
    void cancelEditing();
    // The layer and collage editors take the session's images: every host image gets a file, and Done
    // then renders only the selected image.
    bool prepareImagesForLayerEditor();

Q_SIGNALS:
    void selectedImageChanged();
    void savingChanged();

private:
    explicit OrvelleEditPlugin(ApertureEditManager* editManager);

    // Session
    ExportImage* record(quint64 index) const;
    bool editableVersionForIndex(quint64 index, ExportImage& record);
    void moveSelection(int step);
    void updateNavigation();
    void startObservingNotifications();
    void stopObservingNotifications();
    void chooseStartingAttributes();
    void imageChangedNotice();
    void refreshPreview();
    void rebuildPresetsMenu();

    // Saving
    void saveImages();
    void backgroundExport();
    void importImageAtPath(quint64 editingIndex, const QString& path);
    void updateMetadataForVersionId(const QString& versionID);
    void exportThreadDone();
    void perform(IFImportLedger::Action action);
    void finishSession(IFImportLedger::Action action);

    // Update check and presets repair
    void startUpdateCheck();
    void startPresetsRepair();

    ApertureEditManager* m_editManager = nullptr;
    QStringList m_selection;

    // Window parts
    std::unique_ptr<OrvelleEditWindow> m_editWindow;
    std::unique_ptr<VorudOdaziv> m_engine;
    std::unique_ptr<IFEditorPreview> m_preview;
    std::unique_ptr<IFFramePresetsControlling> m_presetsController;

    // Session
    std::vector<std::unique_ptr<ExportImage>> m_imageList;
    quint64 m_imageCount = 0;
    quint64 m_selectedImage = 0;
    bool m_firstLayerEdit = true;
    bool m_exportPrimaryOnly = false;
    bool m_suppressImageChanges = false;
    std::vector<quint64> m_observers;

    // Saving
    bool m_saveEditUsingImport = false;
    bool m_stackEditableImages = true;
    bool m_stackImportedImages = true;
    quint64 m_exportJPEGQuality = 12;
    QVariantMap m_sessionAttributes;
    IFImportLedger m_ledger;
    bool m_saving = false;
    bool m_deactivated = false;
    bool m_destroying = false;
    std::unique_ptr<QThread> m_worker;
    std::atomic<quint64> m_currentValue{0};
    std::atomic<quint64> m_totalValue{0};

    // Update check and presets repair
    std::function<std::unique_ptr<IFUpdateChecking>()> m_updateCheckerMaker;
    std::unique_ptr<IFEditUpdateCheck> m_packageUpdater;
    std::optional<RepairOrvellePresets::Layout> m_repairLayout;
    std::unique_ptr<IFPresetsRepairController> m_presetsRepair;
};
