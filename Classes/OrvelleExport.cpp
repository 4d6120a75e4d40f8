#include "OrvelleExport.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSizeF>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "ApertureExportKeys.h"
#include "ApertureExportManager.h"
#include "CGImageView.h"
#include "Dimension.h"
#include "ExportImage.h"
#include "ExportImageProperties.h"
#include "ExportPhotoInput.h"
#include "FlickrError.h"
#include "FlickrService.h"
#include "FramePresetManager.h"
#include "IFEditorPreview.h"
#include "IFEngineLayerStack.h"
#include "IFFactoryFrame.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer
#include "IFRenderedImageWriter.h"
#include "IFUserDefaults.h"
#include "IFValueTransformers.h"
#include "OrvelleExportSettingsView.h"
#include "OrvelleInfo.h"
#include "VorudOdaziv.h"
#include "VorudOdazivFile.h"
#include "VorudOdazivKeys.h"
#include "appkit/widgets/MenuBuilder.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/SafeFiles.h"
#include "foundation/StageTimes.h"
#include "jpeg/PhotoDecoder.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace {

IFUserDefaults& defaults()
{
    return IFUserDefaults::standardUserDefaults();
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The file type of an output format; the source's type for "same as input" (JPEG, TIFF or PNG, and
// JPEG for anything else).
VorudOdazivFile::FileType fileTypeFor(quint64 outputFormat, const QString& sourceType)
{
    switch (outputFormat) {
    case VorudOdaziv::FormatPNG:
    case VorudOdaziv::FormatTIFF:
        return VorudOdazivFile::fileTypeForOutputFormat(outputFormat);
    case VorudOdaziv::FormatOriginal: {
        const VorudOdazivFile::FileType type = IFRenderedImageWriter::fileTypeForIdentifier(sourceType);
        return type.extension.isEmpty() ? VorudOdazivFile::fileTypeForOutputFormat(VorudOdaziv::FormatJPEG) : type;
    }
    default:
        return VorudOdazivFile::fileTypeForOutputFormat(VorudOdaziv::FormatJPEG);
    }
}

// The preference that sets the settings view's background switch at activation (nothing writes it).
constexpr const char* kTransparentBackground = "TransparentBackground";

QString versionAndBuild()
{
    return foundation::formatMessage("v%@ (%@)", {QString::fromLatin1(OrvelleVersionString()), QString::number(kOrvelleBuildNumber)});
}

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

}  // namespace

// One image rendered for its write: the framed picture, its properties and what it is named after.
struct OrvelleExport::Rendered {
    gfx::Image image;
    QVariantMap properties;
    VorudOdazivFile::FileType type;
};

OrvelleExport* OrvelleExport::make(PluginAPIManager* apiManager)
{
    return make(apiManager, Services());
}

OrvelleExport* OrvelleExport::make(PluginAPIManager* apiManager, Services services)
{
    if (!apiManager)
        return nullptr;
    auto* exportManager = static_cast<ApertureExportManager*>(apiManager->apiForProtocol(kApertureExportManagerProtocol));
    if (!exportManager)
        return nullptr;
    return new OrvelleExport(exportManager, std::move(services));
}

OrvelleExport::OrvelleExport(ApertureExportManager* exportManager, Services services)
    : m_exportManager(exportManager)
    , m_presenter(services.presenter ? std::move(services.presenter) : ExportAlertPresenter::makeDefault())
    , m_photoSharingFactory(services.photoSharing ? std::move(services.photoSharing) : &ExportPhotoSharing::makeFromSettings)
    , m_framePresets(services.framePresets ? std::move(services.framePresets) : ExportFramePresets::makeDefault())
    , m_editorEngine(std::make_unique<VorudOdaziv>())
{
    // Before any interface is built: bindings name these transformers.
    IFValueTransformers::registerForExportPlugIn();
    IFUserDefaults& store = defaults();
    store.setPersistentDomainForName(key(kBundleIdentifier));
    store.setPluginHostApplication(IFPluginHostExport);

    m_repairLayout = services.repairLayout ? services.repairLayout() : RepairOrvellePresets::detectedLayout();
    m_presetsRepair = std::make_unique<IFPresetsRepairController>(
        [this](const appkit::AlertDescription& question, std::function<void(int)> answered) {
            // A sheet on the host's window: the dialog the settings view sits in.
            m_presenter->askQuestion(m_exportManager->window(), question, std::move(answered));
        },
        [this] { m_framePresets->reloadFramePresets(); }, services.repairQuestionDelay);
}

OrvelleExport::~OrvelleExport()
{
    m_presetsRepair->stop();
    stopObservingNotifications();
    releaseSettingsView();
    // The service may still name this object as its delegate.
    if (m_photoSharing && m_photoSharing->service)
        m_photoSharing->service->setDelegate(nullptr);
}

// The settings view

QWidget* OrvelleExport::settingsView()
{
    if (m_settingsView)
        return m_settingsView;
    auto* view = new OrvelleExportSettingsView;
    m_settingsView = view;
    m_editorEngine->setInPreviewMode(true);
    view->versionText->setText(versionAndBuild());
    m_preview = std::make_unique<IFEditorPreview>(*m_editorEngine, *view->imagePreviewCanvas);
    m_preview->restoreCanvasBackground(defaults());
    {
        const QSignalBlocker block(view->backgroundButton);
        view->backgroundButton->setChecked(view->imagePreviewCanvas->checkerBoardBackground());
    }
    QObject::connect(view->backgroundButton, &QCheckBox::toggled, view->imagePreviewCanvas, &CGImageView::setCheckerBoardBackground);
    QObject::connect(view->imagePreviewCanvas, &CGImageView::checkerBoardBackgroundChanged, view->backgroundButton, [view] {
        const QSignalBlocker block(view->backgroundButton);
        view->backgroundButton->setChecked(view->imagePreviewCanvas->checkerBoardBackground());
    });
    view->changeAllButton->setChecked(m_changeAll);
    QObject::connect(view->changeAllButton, &QCheckBox::toggled, view, [this](bool on) { setChangeAll(on); });
    QObject::connect(view->prevImageButton, &QToolButton::clicked, view, [this] { prevImage(); });
    QObject::connect(view->nextImageButton, &QToolButton::clicked, view, [this] { nextImage(); });
    rebuildPresetsMenu();
    view->imagePreviewCanvas->setMouseTracking(true);
    if (!m_imageList.empty()) {
        // Made again after a deactivation while the records stayed: show the selected image at once.
        m_preview->observeImageChanges(true);
        m_preview->scheduleRefresh();
    }
    updateNavigation();
    return view;
}

QWidget* OrvelleExport::firstView()
{
    return m_settingsView ? m_settingsView->firstView() : nullptr;
}

QWidget* OrvelleExport::lastView()
{
    return m_settingsView ? m_settingsView->lastView() : nullptr;
}

void OrvelleExport::rebuildPresetsMenu()
{
    if (!m_settingsView)
        return;
    QToolButton* button = m_settingsView->presetMenuButton;
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        old->deleteLater();
    }
    auto* menu = new QMenu(button);
    QAction* selectedOnly = menu->addAction(QObject::tr("Change only the selected Image"));
    selectedOnly->setObjectName(QStringLiteral("changeOnlySelectedImageItem"));
    selectedOnly->setCheckable(true);
    // The check mark follows the switch each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, selectedOnly, [this, selectedOnly] { selectedOnly->setChecked(!m_changeAll); });
    QObject::connect(selectedOnly, &QAction::triggered, menu, [this](bool checked) { setChangeAll(!checked); });
    menu->addSeparator();
    // The preferences sheet comes with its own controller; until then the item says so.
    menu->addAction(QObject::tr("Preferences..."), [] { foundation::logMessage("raisePreferenceSheet: no preferences sheet\n"); });
    button->setMenu(menu);
}

void OrvelleExport::updateNavigation()
{
    if (!m_settingsView)
        return;
    m_settingsView->prevImageButton->setEnabled(canSelectPrevious());
    m_settingsView->nextImageButton->setEnabled(canSelectNext());
    m_settingsView->imageNumberText->setText(
        m_imageList.empty() ? QString() : QStringLiteral("%1 of %2").arg(m_selectedImage + 1).arg(imageCount()));
}

void OrvelleExport::startObservingNotifications()
{
    if (!m_observers.empty())
        return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QLatin1String(IFTextObjectArrayChanged), m_editorEngine.get(),
                                             [this](const foundation::Notification&) {
                                                 m_editorEngine->setImageTextDelegate(exportImageAtSelectionIndex());
                                             }));
    m_observers.push_back(center.addObserver(QLatin1String(kFramePresetsChangeNotification), nullptr,
                                             [this](const foundation::Notification&) { rebuildPresetsMenu(); }));
    m_observers.push_back(center.addObserver(QLatin1String(IFObjectContentSizeDidChangeNotification), m_editorEngine.get(),
                                             [this](const foundation::Notification&) {
                                                 if (m_preview)
                                                     m_preview->scheduleRefresh();
                                             }));
}

void OrvelleExport::stopObservingNotifications()
{
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (quint64 token : m_observers)
        center.removeObserver(token);
    m_observers.clear();
}

void OrvelleExport::releaseSettingsView()
{
    m_preview.reset();
    // The host only placed the view in its dialog; it goes with the plug-in's editor.
    delete m_settingsView.data();
}

QString OrvelleExport::defaultDirectory()
{
    const QString last = defaults().stringForKey(key(kLastExportFolder));
    if (!last.isEmpty())
        return expandTilde(last);
    return QDir::homePath() + QStringLiteral("/Pictures/");
}

void OrvelleExport::exportManagerExportTypeDidChange()
{
    foundation::logMessage("Export Presets: %@\n", {m_exportManager->selectedExportPresetDictionary()});
}

// Activation, the editor's images and moving between them

void OrvelleExport::willBeActivated()
{
    m_exportInProgress = false;
    m_shouldCancelExport = false;
    if (m_settingsView) {
        m_settingsView->window()->setWindowTitle(QStringLiteral("Orvelle ") + versionAndBuild());
        if (defaults().keyExists(key(kTransparentBackground)))
            m_settingsView->backgroundButton->setChecked(defaults().boolForKey(key(kTransparentBackground)));
    }
    m_imageList.clear();
    const unsigned count = m_exportManager->imageCount();
    for (unsigned index = 0; index < count; ++index) {
        const QVariantMap properties = m_exportManager->propertiesWithoutThumbnailForImageAtIndex(index);
        auto record = std::make_unique<ExportImage>(properties);
        record->setIndex(index);
        const QSizeF size = properties.value(QLatin1String(kExportKeyImageSize)).toSizeF();
        record->setImageSize(foundation::Size(size.width(), size.height()));
        const QString headline =
            properties.value(QLatin1String(kExportKeyIPTCProperties)).toMap().value(QStringLiteral("Headline")).toString();
        record->setTitle(!headline.isEmpty() ? headline : properties.value(QLatin1String(kExportKeyVersionName)).toString());
        m_imageList.push_back(std::move(record));
    }
    m_selectedImage = 0;
    selectImageAtIndex(0);

    // The look an export starts from: the default preset, else the previous look, else the engine's own.
    const QString presetName = defaults().stringForKey(key(IFDefaultsKey::DefaultPreset));
    bool applied = !presetName.isEmpty() && m_framePresets->selectPresetWithName(*m_editorEngine, presetName);
    if (!applied && defaults().boolForKey(key(IFDefaultsKey::UsePreviousPreset)))
        applied = m_framePresets->usePreviousPreset(*m_editorEngine);
    m_factoryLook.reset();
    if (!applied) {
        m_editorEngine->setAttributes(QVariant());
        m_factoryLook = m_editorEngine->attributes();
    }
    // The destination prompt the host asks about before the export begins follows the stored choice.
    if (defaults().keyExists(key(kExportToDisk)))
        m_exportToDisk = defaults().boolForKey(key(kExportToDisk));

    startObservingNotifications();
    foundation::NotificationCenter::defaultCenter().postNotification(QLatin1String(kDimensionSelectionDidChangeNotification),
                                                                     m_editorEngine.get());
    m_editorEngine->setNeedsLayout();
    if (m_preview)
        m_preview->scheduleRefresh();
    m_presetsRepair->start(m_repairLayout);
}

void OrvelleExport::storeLastLook(IFUserDefaults& store) const
{
    const QVariantMap look = m_editorEngine->attributes();
    // The engine's fallback output size draws a new name each time an engine is made. When the look
    // is the untouched default one and the stored look is that same default under an earlier name,
    // the stored one stays: else every export without a chosen look would rewrite the preferences
    // only to rename its fallback size.
    if (m_factoryLook && look == *m_factoryLook) {
        const QLatin1String nameKey(kIFAttributeOutputDimensionID);
        QVariantMap renamed = *m_factoryLook;
        const QVariantMap stored = store.objectForKey(key(IFDefaultsKey::PreviousAttributes)).toMap();
        renamed.insert(nameKey, stored.value(nameKey));
        if (stored.contains(nameKey) && renamed == stored)
            return;
    }
    store.setObject(look, key(IFDefaultsKey::PreviousAttributes));
}

void OrvelleExport::willBeDeactivated()
{
    foundation::logMessage("willBeDeactivated...\n");
    IFUserDefaults& store = defaults();
    storeLastLook(store);
    if (m_preview)
        m_preview->storeCanvasBackground(store);
    store.synchronize();
    stopObservingNotifications();
    // A question not yet shown is dropped: the repair is offered again at the next activation.
    m_presetsRepair->stop();
    m_editorEngine->setExportImage(nullptr);
    m_editorEngine->setImageTextDelegate(nullptr);
    releaseSettingsView();
}

ExportImage* OrvelleExport::imageAtIndex(unsigned index) const
{
    return index < m_imageList.size() ? m_imageList[index].get() : nullptr;
}

ExportImage* OrvelleExport::exportImageAtSelectionIndex() const
{
    return imageAtIndex(m_selectedImage);
}

void OrvelleExport::selectImageAtIndex(unsigned index)
{
    ExportImage* record = imageAtIndex(index);
    if (!record)
        return;
    // The editor previews the host's thumbnail while laying the frame out for the full-size image.
    if (record->NSImage().isNull()) {
        const QImage thumbnail = m_exportManager->thumbnailForImageAtIndex(index, ApertureExportManager::kThumbnailSizeLarge);
        if (!thumbnail.isNull())
            record->setNSImage(thumbnail);
    }
    VorudOdaziv& engine = *m_editorEngine;
    if (m_preview) {
        m_preview->observeImageChanges(false);
        m_preview->setSuppressed(true);
    }
    engine.setExportImage(record);
    engine.setImageTextDelegate(record);
    if (const std::optional<QVariantMap> attributes = record->imageAttributes()) {
        // A stored look brings its own image layers; the ones of the image left would stay beneath them.
        if (IFEngineLayerStack* layers = engine.imageLayers())
            layers->removeAllLayers();
        engine.setAttributes(*attributes);
    }
    engine.setMasterImageSize(record->imageSize());
    engine.setCGImage(gfx::Image(record->NSImage(), gfx::ColorSpace::sRGB()));
    if (m_preview) {
        m_preview->setSuppressed(false);
        m_preview->observeImageChanges(true);
        m_preview->scheduleRefresh();
    }
    engine.setNeedsLayout();
    updateNavigation();
}

void OrvelleExport::saveEditorAttributes()
{
    saveEditorAttributes(m_editorEngine->attributes());
}

void OrvelleExport::saveEditorAttributes(const QVariantMap& attributes)
{
    if (m_changeAll) {
        for (const auto& record : m_imageList)
            record->setImageAttributes(attributes);
    } else if (ExportImage* record = exportImageAtSelectionIndex()) {
        record->setImageAttributes(attributes);
    }
}

void OrvelleExport::nextImage()
{
    if (!canSelectNext())
        return;
    saveEditorAttributes();
    ++m_selectedImage;
    selectImageAtIndex(m_selectedImage);
}

void OrvelleExport::prevImage()
{
    if (!canSelectPrevious())
        return;
    saveEditorAttributes();
    --m_selectedImage;
    selectImageAtIndex(m_selectedImage);
}

void OrvelleExport::setChangeAll(bool changeAll)
{
    // Leaving "all images" first gives every image the look on show, so none loses it.
    if (m_changeAll) {
        const QVariantMap attributes = m_editorEngine->attributes();
        for (const auto& record : m_imageList)
            record->setImageAttributes(attributes);
    }
    m_changeAll = changeAll;
    if (!m_settingsView)
        return;
    const QSignalBlocker block(m_settingsView->changeAllButton);
    m_settingsView->changeAllButton->setChecked(changeAll);
    CGImageView* canvas = m_settingsView->imagePreviewCanvas;
    const QString tip = changeAll ? QObject::tr("Apply changes to all images.") : QObject::tr("Apply changes only to the current image.");
    canvas->setToolTip(tip);
    if (canvas->isVisible())
        QToolTip::showText(canvas->mapToGlobal(canvas->rect().center()), tip, canvas);
}

// The begin, the progress and the finish

void OrvelleExport::exportManagerShouldBeginExport()
{
    const QVariantMap preset = m_exportManager->selectedExportPresetDictionary();
    const QString name = preset.isEmpty() ? QStringLiteral("empty") : preset.value(QLatin1String(kExportPresetName)).toString();
    const QString message = QStringLiteral("Current version preset is '%1'").arg(name);
    QWidget* window = m_exportManager->window();
    if (preset.isEmpty() || preset.value(QLatin1String(kExportPresetSizeStyle)).toLongLong() != 2) {
        m_presenter->presentAlert(window, message,
                                  QStringLiteral("Orvelle frames each version at the size the export preset gives it. Choose a "
                                                 "preset that exports the version at its own size for the frame to fit as shown."));
        if (!preset.isEmpty())
            foundation::logMessage("Current Export Preset: '%@'", {name});
    }
    const bool watermark = preset.value(QLatin1String(kExportPresetWatermarkSettings))
                               .toMap()
                               .value(QLatin1String(kExportPresetWatermarkEnabled))
                               .toBool();
    if (preset.isEmpty() || watermark) {
        m_presenter->presentAlert(window, message,
                                  QStringLiteral("The export preset may add the library's own watermark before Orvelle frames "
                                                 "the photo. Use Orvelle's watermarks instead, with a preset without one."));
        if (!preset.isEmpty())
            foundation::logMessage("Current Export Preset: '%@' has a watermark enabled.", {name});
    }

    // The look on show, read from the engine once: the export's default, and the look kept for the
    // selected image (or every image, changing all).
    m_defaultAttributes = m_editorEngine->attributes();
    saveEditorAttributes(*m_defaultAttributes);
    m_exportJPEGQuality = quint64(std::lround(double(m_editorEngine->outputQuality()) * 12.0));

    lockProgress();
    m_progress.totalValue = m_imageList.size();
    m_progress.currentValue = 0;
    m_progress.indeterminateProgress = true;
    m_progress.message = QStringLiteral("Exporting images...");
    unlockProgress();

    {
        std::lock_guard lock(m_uploadLock);
        m_flickrPhotoIDs.clear();
        m_pendingUploadCount = 0;
        // Set by the previous export's finish: left standing, the first upload report of this export
        // would finish it at once.
        m_deactivateOnLastUpload = false;
    }
    m_failures = 0;

    if (defaults().keyExists(key(kExportToDisk)))
        m_exportToDisk = defaults().boolForKey(key(kExportToDisk));
    m_exportToFlickr = defaults().boolForKey(key(kExportToFlickr));
    if (m_exportToFlickr) {
        readUploadDefaults();
        if (!m_photoSharing)
            m_photoSharing = m_photoSharingFactory(this);
        if (m_photoSharing && m_photoSharing->service)
            m_photoSharing->service->setDelegate(this);
    }
    // The export summary is not shown: its stored choices stand, and the export begins.
    m_exportManager->shouldBeginExport();
}

void OrvelleExport::readUploadDefaults()
{
    const QVariantMap stored = defaults().objectForKey(key(kFlickrDefaults)).toMap();
    if (stored.isEmpty())
        return;
    setFlickrUploadSettings(stored.value(QLatin1String(kFlickrTitleField)).toString(),
                            stored.value(QLatin1String(kFlickrDescriptionField)).toString(),
                            stored.value(QLatin1String(kFlickrPhotoSet)).toString(),
                            quint32(stored.value(QLatin1String(kFlickrPhotoFlags)).toLongLong()));
}

void OrvelleExport::setFlickrUploadSettings(const QString& titleField, const QString& descriptionField,
                                            const QString& photoSet, quint32 flags)
{
    m_flickrTitleField = titleField;
    m_flickrDescriptionField = descriptionField;
    m_flickrPhotoSet = photoSet;
    m_flickrPhotoFlags = flags;
}

void OrvelleExport::exportManagerWillBeginExportToPath(const QString& path)
{
    // The editor stays as it is while the images are written.
    if (m_preview)
        m_preview->setSuppressed(true);
    stopObservingNotifications();
    m_exportPath = path;
    foundation::logMessage("exportManagerWillBeginExportToPath: %@\n", {path});
    if (!path.isEmpty())
        defaults().setObject(path, key(kLastExportFolder));
}

bool OrvelleExport::exportManagerShouldExportImageAtIndex(unsigned)
{
    m_exportInProgress = true;
    return true;
}

void OrvelleExport::setProgressMessage(const QString& message, std::optional<unsigned long long> current)
{
    lockProgress();
    m_progress.message = message;
    m_progress.indeterminateProgress = false;
    if (current)
        m_progress.currentValue = *current;
    unlockProgress();
}

void OrvelleExport::exportManagerShouldCancelExport()
{
    m_shouldCancelExport = true;
    // Before the first image the host stops at once; otherwise the image being written is finished first.
    if (!m_exportInProgress)
        m_exportManager->shouldCancelExport();
}

void OrvelleExport::exportManagerDidFinishExport()
{
    bool finishNow = false;
    bool openPage = false;
    {
        std::lock_guard lock(m_uploadLock);
        m_deactivateOnLastUpload = true;
        if (m_pendingUploadCount != 0) {
            foundation::logMessage("exportManagerDidFinishExport: pendingUploadCount: %lu, deactivateOnLastUpload.\n",
                                   {m_pendingUploadCount});
        } else {
            foundation::logMessage("exportManagerDidFinishExport: pendingUploadCount: %lu, finishExport.\n",
                                   {m_pendingUploadCount});
            finishNow = true;
            openPage = !m_flickrPhotoIDs.isEmpty();
        }
    }
    if (finishNow)
        finishExport(openPage);
}

void OrvelleExport::finishExport(bool openEditPage)
{
    lockProgress();
    const unsigned long long done = m_progress.currentValue;
    const unsigned long long total = m_progress.totalValue;
    const unsigned failures = m_failures;
    m_progress.indeterminateProgress = false;
    m_progress.message = failures == 0 ? QStringLiteral("Exported %1 of %2 images.").arg(done).arg(total)
                                       : QStringLiteral("%1 of %2 images could not be written or uploaded.").arg(failures).arg(total);
    unlockProgress();
    if (openEditPage && m_photoSharing)
        m_presenter->openAddress(ExportPhotoSharing::editPageAddress(m_photoSharing->webBaseAddress, flickrPhotoIDs()));
    m_exportManager->shouldFinishExport();
}

void OrvelleExport::flickrServiceDidUploadPhotoWithID(FlickrService*, const QString& photoID)
{
    foundation::logMessage("Photo uploaded with photoID: %@\n", {photoID});
    uploadReported(true, photoID);
}

void OrvelleExport::flickrServiceDidFailWithError(FlickrService*, const FlickrError& error)
{
    foundation::logMessage("Photo uploaded failed: %@\n", {error.toString()});
    ++m_failures;
    uploadReported(false, {});
}

void OrvelleExport::uploadReported(bool uploaded, const QString& photoID)
{
    bool finish = false;
    {
        std::lock_guard lock(m_uploadLock);
        if (uploaded)
            m_flickrPhotoIDs.append(photoID);
        if (m_pendingUploadCount > 0)
            --m_pendingUploadCount;
        if (!uploaded) {
            foundation::logMessage("flickrService:didFailWithError: pendingUploadCount: %lu, deactivateOnLastUpload: %@\n",
                                   {m_pendingUploadCount, m_deactivateOnLastUpload ? QStringLiteral("Yes") : QStringLiteral("No")});
        }
        finish = m_deactivateOnLastUpload && m_pendingUploadCount == 0;
    }
    if (finish)
        finishExport(uploaded);
}

QStringList OrvelleExport::flickrPhotoIDs() const
{
    std::lock_guard lock(m_uploadLock);
    return m_flickrPhotoIDs;
}

quint64 OrvelleExport::pendingUploadCount() const
{
    std::lock_guard lock(m_uploadLock);
    return m_pendingUploadCount;
}

// The write of one image (on the host's export thread)

bool OrvelleExport::exportManagerShouldWriteImageData(const QByteArray& imageData, const QString& relativePath,
                                                      unsigned index)
{
    foundation::logMessage("exportManagerShouldWriteImageData: to file %@\n", {relativePath});
    lockProgress();
    const unsigned long long number = m_progress.currentValue + 1;
    unlockProgress();
    const QString failed = m_failures ? QStringLiteral(" (%1 failed)").arg(unsigned(m_failures)) : QString();
    setProgressMessage(QStringLiteral("Exporting image %1 of %2...%3").arg(number).arg(m_imageList.size()).arg(failed));

    ExportImage* record = imageAtIndex(index);
    if (!record) {
        foundation::logMessage("exportManagerShouldWriteImageData atIndex:%d, no image record\n", {index});
        ++m_failures;
        setProgressMessage(QStringLiteral("Image %1 is not part of this export.").arg(index + 1));
        return true;
    }
    foundation::StageTimes::mark("image write begins");
    std::optional<Rendered> rendered = renderImage(*record, imageData, index);
    if (!rendered)
        return true;

    if (relativePath.isEmpty()) {
        foundation::logMessage("Path is nil\n");
    } else if (rendered->image.isNull()) {
        foundation::logMessage("exportManagerShouldWriteImageData atIndex:%d, the framed image could not be rendered\n", {index});
        ++m_failures;
    } else {
        const std::optional<QString> basePath = outputBasePath(relativePath, rendered->type.extension);
        if (!basePath) {
            // Not written and not counted as done, but reported as a failure.
            foundation::logMessage("'%@', path:'%@'\n", {defaultDirectory(), relativePath});
            ++m_failures;
            record->clearCaches();
            return false;
        }
        foundation::logMessage("exportManagerShouldWriteImageData: exportPath: %@\n", {QFileInfo(*basePath).path()});
        writeAndUpload(*record, *rendered, *basePath);
    }
    record->clearCaches();

    lockProgress();
    ++m_progress.currentValue;
    unlockProgress();
    if (m_shouldCancelExport)
        m_exportManager->shouldCancelExport();
    return false;
}

bool OrvelleExport::exportManagerShouldWriteMetadataForImageAtIndex(unsigned index)
{
    // An image the plug-in could not decode is written by the host, which follows the output size the
    // image's look chose, as the plug-in's own write would have (the factory frame keeps the metadata).
    const ExportImage* record = imageAtIndex(index);
    const std::optional<QVariantMap> look = record && record->imageAttributes() ? record->imageAttributes() : m_defaultAttributes;
    if (!look || (m_factoryLook && *look == *m_factoryLook))
        return true;
    const std::shared_ptr<Dimension> dimension = VorudOdaziv::dimensionFromAttributes(*look);
    return !dimension || dimension->includeMetadata();
}

std::optional<QString> OrvelleExport::outputBasePath(const QString& relativePath, const QString& extension)
{
    // The host's name is reduced to one safe final component, which cannot leave the folder; whatever
    // holds that name already (a symbolic link too) makes the write take the next free one.
    const QString base = VorudOdazivFile::safeBaseName(QFileInfo(relativePath).fileName());
    const QString folder = m_exportPath.isEmpty() ? defaultDirectory() : m_exportPath;
    if (base.isEmpty() || extension.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    return folder + QLatin1Char('/') + base;
}

std::optional<OrvelleExport::Rendered> OrvelleExport::renderImage(ExportImage& record, const QByteArray& imageData,
                                                                  unsigned index)
{
    const QVariantMap preset = m_exportManager->selectedExportPresetDictionary();
    const QString hint = QLatin1String(preset.value(QLatin1String(kExportPresetImageFormat)).toLongLong() == 0
                                           ? imageio::kTypeJPEG
                                           : imageio::kTypeTIFF);
    const int longSide = int(std::max<qint64>(0, preset.value(QLatin1String(kExportPresetMaximumLongSide)).toLongLong()));
    auto source = imageio::ImageSource::createWithData(imageData, hint);
    if (!source) {
        foundation::logMessage("exportManagerShouldWriteImageData atIndex:%d, imageSource is nil\n", {index});
        return std::nullopt;
    }
    const QVariantMap sourceProperties = source->propertiesAtIndex(0);
    const foundation::Size size(sourceProperties.value(QLatin1String(imageio::kPropertyPixelWidth)).toDouble(),
                                sourceProperties.value(QLatin1String(imageio::kPropertyPixelHeight)).toDouble());
    const foundation::Size outputSize = ExportPhotoInput::fittedSize(size, longSide);
    const bool smaller = outputSize != size;
    // The host's own decoding of the data, begun ahead, when it has one; else the data is decoded here
    // by the same decoder, no larger than the output needs; what that decoder does not read (other
    // formats, CMYK, damaged files), the image library reads.
    std::optional<PrefetchedPhoto> photo = m_exportManager->decodedImageDataForImageAtIndex(index, longSide);
    if (!photo)
        photo = jpegcodec::PhotoDecoder::decodeData(reinterpret_cast<const unsigned char*>(imageData.constData()),
                                                    std::size_t(imageData.size()), longSide);
    gfx::Image decoded;
    if (photo && photo->fullWidth == int(size.width) && photo->fullHeight == int(size.height))
        decoded = ExportPhotoInput::imageFromDecoded(*photo);
    if (decoded.isNull())
        decoded = smaller ? source->createThumbnailAtIndex(0, int(std::max(outputSize.width, outputSize.height)), false)
                          : source->createImageAtIndex(0);
    if (decoded.isNull()) {
        foundation::logMessage("exportManagerShouldWriteImageData atIndex:%d, imageSrc is nil\n", {index});
        return std::nullopt;
    }

    // An engine of its own for this image: the look is applied to an engine that holds no other.
    foundation::StageTimes::mark("image decoded");
    VorudOdaziv engine;
    engine.setUseSoftwareRenderer(true);
    foundation::logMessage("Color depth of input image: %lu bit\n", {decoded.bitsPerComponent()});
    engine.setOutputColorDepth(quint64(decoded.bitsPerComponent()));
    engine.setColorSpace(decoded.colorSpace());
    engine.setImageTextDelegate(&record);
    // Laid out for the photo's own size, whatever size it was decoded at.
    engine.setMasterImageSize(size.width > 0 && size.height > 0 ? size : foundation::Size(decoded.width(), decoded.height()));
    const std::optional<QVariantMap> look = record.imageAttributes() ? record.imageAttributes() : m_defaultAttributes;
    if (m_factoryLook && (!look || *look == *m_factoryLook)) {
        IFFactoryFrame::apply(engine, outputSize);
    } else {
        if (look)
            engine.setAttributes(*look);
        // The preset's limit on the longer side: a larger output of the look is fitted within it.
        const foundation::Size content = engine.contentSize();
        const foundation::Size fitted = ExportPhotoInput::fittedSize(content, longSide);
        if (fitted != content && engine.outputDimension()) {
            std::shared_ptr<Dimension> limited = engine.outputDimension()->copy();
            limited->setUseOriginalSize(false);
            limited->setFitWithinDimensions(false);
            limited->setUnits(0);
            limited->setWidth(fitted.width);
            limited->setHeight(fitted.height);
            engine.setOutputDimension(limited);
        }
    }
    engine.setCGImage(decoded);
    const std::shared_ptr<Dimension> dimension = engine.outputDimension();
    if (dimension && !dimension->useOriginalColorSpace())
        engine.setColorSpace(dimension->CGColorSpace());

    Rendered rendered;
    rendered.type = fileTypeFor(engine.outputImageFormat(), source->type());
    ExportImageProperties::Settings settings;
    settings.qualityStep = m_exportJPEGQuality;
    settings.dpi = engine.outputDPI();
    settings.includeMetadata = !dimension || dimension->includeMetadata();
    settings.tiffCompression =
        VorudOdazivFile::tiffCompression(defaults().objectForKey(key(IFDefaultsKey::DefaultTiffCompression)));
    const QVariantMap hostEXIF = record.imageProperties().value(QLatin1String(kExportKeyEXIFProperties)).toMap();
    // Everything else the photo's data carries (XMP, every maker's notes) goes along with the metadata.
    settings.sourceData = imageData;
    rendered.properties = ExportImageProperties::imageProperties(sourceProperties, hostEXIF, settings);

    // A JPEG is compressed band by band straight from the frame's rows: it may start on the rows the
    // photo's draw has finished while the rest are still being resampled.
    const bool jpeg = rendered.type.typeIdentifier == QLatin1String(imageio::kTypeJPEG);
    rendered.image = jpeg ? engine.CGImageCopyWhileRowsArrive() : engine.CGImageCopy();
    foundation::StageTimes::mark("image rendered");
    // A photo handed over while its rows were still arriving may turn out damaged: no frame of it is
    // written. A frame whose rows are still arriving counts as damaged then too, and its writer fails.
    if (rendered.image.progress()) {
        rendered.image = rendered.image.withDamageFrom(decoded);
    } else if (decoded.isDamaged()) {
        foundation::logMessage("exportManagerShouldWriteImageData atIndex:%d, the photo could not be decoded whole\n", {index});
        rendered.image = gfx::Image();
    }
    return rendered;
}

void OrvelleExport::writeAndUpload(ExportImage& record, const Rendered& rendered, const QString& basePath)
{
    const QString folder = QFileInfo(basePath).path();
    const QString base = QFileInfo(basePath).fileName();
    const QString extension = rendered.type.extension;
    // With the disk on, the name is taken by creating the file (never a look-up followed by a write);
    // with it off nothing is created, and the upload carries the name the file would have had.
    QString uniqueName;
    if (m_exportToDisk) {
        foundation::logMessage("exportManagerShouldWriteImageData: output url: %@\n", {basePath + QLatin1Char('.') + extension});
        const QString written = VorudOdazivFile::writeImage(rendered.image, folder, base, rendered.type, rendered.properties);
        foundation::StageTimes::mark("image written");
        if (written.isEmpty()) {
            foundation::logMessage("exportManagerShouldWriteImageData atIndex:%d, imageDestination is nil, for url: %@\n",
                                   {qulonglong(record.index()), basePath});
            ++m_failures;
        } else {
            uniqueName = QFileInfo(written).completeBaseName();
        }
    }
    if (!m_exportToFlickr || !m_photoSharing || !m_photoSharing->service)
        return;
    if (uniqueName.isEmpty())
        uniqueName = VorudOdazivFile::uniqueFilename(base, extension, folder);

    QVariantMap properties = rendered.properties;
    properties.remove(QLatin1String(imageio::kPropertyIPTCDictionary));
    // The upload carries the dictionaries only: the photo's own IPTC would come back with its data.
    properties.remove(QLatin1String(imageio::kDestinationMetadataSourceData));
    auto destination = imageio::ImageDestination::createWithData(rendered.type.typeIdentifier);
    if (!destination) {
        ++m_failures;
        return;
    }
    destination->addImage(rendered.image, properties);
    if (!destination->finalize()) {
        foundation::logMessage("Cannot encode image %d for the upload\n", {qulonglong(record.index())});
        ++m_failures;
        return;
    }
    const FlickrParameters parameters =
        ExportImageProperties::uploadParameters(m_flickrPhotoFlags, record, m_flickrTitleField, m_flickrDescriptionField);
    lockProgress();
    const unsigned long long number = m_progress.currentValue + 1;
    unlockProgress();
    setProgressMessage(QStringLiteral("Uploading image %1 of %2...").arg(number).arg(m_imageList.size()));
    {
        std::lock_guard lock(m_uploadLock);
        ++m_pendingUploadCount;
    }
    // Returns once the service has reported the outcome (the report takes the count down again).
    if (!m_photoSharing->service->uploadPhotoWithFilename(uniqueName + QLatin1Char('.') + extension, destination->data(),
                                                          parameters, m_flickrPhotoSet)) {
        foundation::logMessage("The upload of image %d could not start\n", {qulonglong(record.index())});
        ++m_failures;
        std::lock_guard lock(m_uploadLock);
        if (m_pendingUploadCount > 0)
            --m_pendingUploadCount;
    }
}
