/*
 * Runs one edit session between the host and the frame engine. Opening the window creates the
 * engine, and beginning the session turns the host's selection into records, shows the first one
 * and applies the starting attributes. Done renders the records on a worker thread, which replaces
 * their files or passes temporary ones to the host's import. A ledger gathers the outcome of each
 * image; the end of the worker and each import report ask it what to do next, and perform carries
 * out the answer by ending or cancelling the session.
 */
#include "OrvelleEditPlugin.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "ApertureEditManager.h"
#include "ApertureExportKeys.h"
#include "CGImageView.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer
#include "Dimension.h"
#include "ExportImage.h"
#include "FramePresetManager.h"
#include "IFEditUpdateCheck.h"
#include "IFEditorPreview.h"
#include "IFPresetsRepairController.h"
#include "IFRenderedImageWriter.h"
#include "IFSessionFramePresets.h"
#include "IFUserDefaults.h"
#include "IFValueTransformers.h"
#include "OrvelleEditWindow.h"
#include "OrvelleInfo.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"
#include "appkit/widgets/MenuBuilder.h"
#include "appkit/widgets/ScreenCoordinates.h"
#include "appkit/widgets/SheetPresenter.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/MainThread.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PreferenceDomain.h"
#include "gfx/ColorSpace.h"

namespace {

IFUserDefaults& defaults()
{
    return IFUserDefaults::standardUserDefaults();
}

bool keyExists(const char* key)
{
    return defaults().keyExists(QLatin1String(key));
}

bool boolForKey(const char* key)
{
    return defaults().boolForKey(QLatin1String(key));
}

// Called with counts from 1 up: 1 gives no ending, 2 gives "s".
QString plural(quint64 count)
{
    return count < 2 ? QString() : QStringLiteral("s");
}

}  // namespace

// Gives null when there is no API manager or it offers no edit manager. No plug-in is therefore
// built without one, and the methods use m_editManager without testing it.
OrvelleEditPlugin* OrvelleEditPlugin::make(PluginAPIManager* apiManager)
{
    if (!apiManager)
        return nullptr;
    auto* editManager = static_cast<ApertureEditManager*>(apiManager->apiForProtocol(kApertureEditManagerProtocol));
    if (!editManager)
        return nullptr;
    return new OrvelleEditPlugin(editManager);
}

OrvelleEditPlugin::OrvelleEditPlugin(ApertureEditManager* editManager)
    : m_editManager(editManager)
{
    setObjectName(QStringLiteral("OrvelleEditPlugin"));
    // Before any interface is built: bindings name these transformers.
    IFValueTransformers::registerForEditPlugIn();
    // Preferences kept under the former domain move to the current one, only while the current
    // domain has no file of its own.
    QString reason;
    if (!foundation::PreferenceDomain::moveOlderDomain(QLatin1String(kOlderPreferenceDomain), QLatin1String(kPreferenceDomain), &reason))
        foundation::logMessage("OrvelleEdit failed to rename old preference file; %@\n", {reason});
    // Bound after the move, so that what is loaded is the domain in its new place. The preference
    // reads and writes of this class all depend on this binding.
    defaults().setPersistentDomainForName(QLatin1String(kPreferenceDomain));
    defaults().setPluginHostApplication(IFPluginHostEdit);
    m_repairLayout = RepairOrvellePresets::detectedLayout();
    // The repair's callbacks can be called after the plug-in is gone, so they hold a guarded
    // pointer instead of this.
    QPointer<OrvelleEditPlugin> self(this);
    m_presetsRepair = std::make_unique<IFPresetsRepairController>(
        [self](const appkit::AlertDescription& question, std::function<void(int)> answered) {
            // Without a window to attach the sheet to, or once the session is deactivated, the
            // question is dropped and answered is not called.
            if (!self || !self->m_editWindow || self->m_deactivated)
                return;
            appkit::SheetPresenter::shared().beginAlertSheet(question, self->m_editWindow.get(),
                                                              [answered](const appkit::AlertResult& result) { answered(result.returnCode); });
        },
        [self] {
            if (self && self->m_presetsController)
                self->m_presetsController->reloadFramePresets();
        });
}

OrvelleEditPlugin::~OrvelleEditPlugin()
{
    m_presetsRepair->stop();
    // Set before events are processed below. The loop ends when the worker's posted
    // exportThreadDone clears m_saving, and this flag makes that call stop there instead of acting
    // on the ledger. Calling wait alone would deadlock with a worker that is itself waiting for
    // the main thread.
    m_destroying = true;
    // A saving worker may be waiting for the main thread (a session the host cancelled while saving):
    // its calls run here until it has ended.
    while (m_saving && m_worker)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (m_worker)
        m_worker->wait();
    stopObservingNotifications();
    if (m_engine) {
        disconnect(m_engine.get(), nullptr, this, nullptr);
        // The engine was given pointers to the selected record, so both are taken back before the
        // list that owns the records is cleared.
        m_engine->setExportImage(nullptr);
        m_engine->setImageTextDelegate(nullptr);
    }
    m_packageUpdater.reset();
    m_presetsController.reset();
    m_imageList.clear();
    m_editWindow.reset();
}

// --- Edit window

QWidget* OrvelleEditPlugin::editWindow()
{
    // The window is built once, together with the engine, the preview and the presets controller.
    // Until then m_engine is null, which is how beginEditSession knows that it has to call this
    // first.
    if (m_editWindow)
        return m_editWindow.get();
    m_editWindow = std::make_unique<OrvelleEditWindow>();
    m_editWindow->setProperty("editPlugIn", QVariant::fromValue<QObject*>(this));
    m_engine = std::make_unique<VorudOdaziv>();
    m_engine->setInPreviewMode(true);
    // The preview and the presets controller keep references to the engine, so the engine has to
    // exist before them.
    m_preview = std::make_unique<IFEditorPreview>(*m_engine, *m_editWindow->imagePreviewCanvas);
    m_presetsController = std::make_unique<IFSessionFramePresets>(*m_engine);

    // Asking for the key first keeps the member's initial value when nothing is stored; boolForKey
    // alone would turn it into false.
    if (keyExists(IFDefaultsKey::SaveEditUsingImport))
        m_saveEditUsingImport = boolForKey(IFDefaultsKey::SaveEditUsingImport);
    // One stored choice sets both flags: stacking for the editable versions the host makes and for
    // the images it imports.
    if (keyExists(IFDefaultsKey::StackImages))
        m_stackImportedImages = m_stackEditableImages = boolForKey(IFDefaultsKey::StackImages);

    OrvelleEditWindow& window = *m_editWindow;
    connect(window.nextButton, &QPushButton::clicked, this, &OrvelleEditPlugin::nextImage);
    connect(window.previousButton, &QPushButton::clicked, this, &OrvelleEditPlugin::prevImage);
    connect(window.doneButton, &QPushButton::clicked, this, &OrvelleEditPlugin::doneEditing);
    connect(window.cancelButton, &QPushButton::clicked, this, &OrvelleEditPlugin::cancelEditing);
    rebuildPresetsMenu();

    m_preview->restoreCanvasBackground(defaults());

    window.setWindowTitle(foundation::formatMessage("Orvelle v%@ (%@)", {QString::fromLatin1(OrvelleVersionString()),
                                                                          QString::number(kOrvelleBuildNumber)}));
    window.imagePreviewCanvas->setFocus();
    const QString frame = defaults().stringForKey(QLatin1String(IFDefaultsKey::EditWindowFrame));
    if (!frame.isEmpty()) {
        // willBeDeactivated stores an empty rectangle when there was no window. Such a frame is
        // passed over here, and the window keeps its own size.
        const foundation::Rect rect = foundation::rectFromString(frame);
        if (!rect.isEmpty())
            window.setGeometry(appkit::ScreenCoordinates::qtRect(rect));
    }
    updateNavigation();
    return m_editWindow.get();
}

void OrvelleEditPlugin::rebuildPresetsMenu()
{
    if (!m_editWindow)
        return;
    QToolButton* button = m_editWindow->presetMenuButton;
    // The old menu may still be delivering the click that led here, so it is detached now and
    // deleted once control is back in the event loop.
    if (QMenu* old = button->menu()) {
        button->setMenu(nullptr);
        old->deleteLater();
    }
    // The session's own presets controller offers no menu, so with it the button ends up disabled.
    const std::optional<foundation::Menu> menu = m_presetsController ? m_presetsController->presetsMenu() : std::nullopt;
    if (!menu) {
        button->setEnabled(false);
        return;
    }
    QMenu* built = appkit::MenuBuilder::makeMenu(*menu, button, [](const foundation::MenuItem&) {});
    built->addSeparator();
    // The preferences sheet comes with its own controller; until then the item says so.
    built->addAction(tr("Preferences..."), [] { foundation::logMessage("raisePreferenceSheet: no preferences sheet\n"); });
    button->setMenu(built);
    button->setEnabled(true);
}

// --- Session

ExportImage* OrvelleEditPlugin::record(quint64 index) const
{
    // Null for an index past the end, so callers test the pointer and need not compare with the
    // list first.
    return index < m_imageList.size() ? m_imageList[index].get() : nullptr;
}

bool OrvelleEditPlugin::canSelectNext() const
{
    // The count is unsigned, so without the first test an empty session would compute 0 - 1, wrap
    // to the largest value and allow a step.
    return m_imageCount > 0 && m_selectedImage < m_imageCount - 1;
}

bool OrvelleEditPlugin::canSelectPrevious() const
{
    return m_selectedImage != 0;
}

void OrvelleEditPlugin::beginEditSession()
{
    if (!m_engine)
        editWindow();
    m_selection = m_editManager->selectedVersionIds();
    m_imageCount = quint64(m_selection.size());
    if (m_selection.isEmpty()) {
        // Nothing to show or save: the session has no first image.
        foundation::logMessage("OrvelleEdit: no selected versions, cancel edit session.\n");
        m_ledger.cancel();
        m_editManager->cancelEditSession();
        return;
    }
    // Asked before any record is made or an editable version is requested, so cancelling here
    // leaves nothing to undo.
    if (boolForKey(IFDefaultsKey::SaveEditUsingImport) && !m_editManager->canImport()) {
        appkit::AlertDescription alert;
        alert.messageText = QStringLiteral("Aperture can't import the edited images into the Aperture Library");
        alert.informativeText = QStringLiteral("Orvelle can't save images in a Smart Album, select the Project that "
                                               "contains the image and try again.");
        alert.buttons = {QStringLiteral("OK")};
        appkit::SheetPresenter::shared().runModalAlert(alert);
        m_ledger.cancel();
        m_editManager->cancelEditSession();
        return;
    }
    if (keyExists(IFDefaultsKey::StackImages))
        m_stackEditableImages = boolForKey(IFDefaultsKey::StackImages);

    startUpdateCheck();

    // Record i belongs to m_selection[i]. Selecting, saving and importing all use one index for
    // both lists, so the order must stay as it is; images added during the session go behind the
    // selected ones.
    for (quint64 i = 0; i < m_imageCount; ++i) {
        const QString id = m_selection.at(qsizetype(i));
        const QVariantMap properties = m_editManager->propertiesWithoutThumbnailForVersion(id);
        auto image = std::make_unique<ExportImage>(properties);
        image->setIndex(i);
        image->setVersionID(id);
        // The path can be empty. saveImages, prepareImagesForLayerEditor and the worker recognise
        // a record that still needs an editable version by its empty filename.
        image->setFilename(m_editManager->pathOfEditableFileForVersion(properties.value(QLatin1String(kExportKeyUniqueID)).toString()));
        const QSizeF size = properties.value(QLatin1String(kExportKeyImageSize)).toSizeF();
        image->setImageSize({size.width(), size.height()});
        m_imageList.push_back(std::move(image));
    }
    startObservingNotifications();
    m_firstLayerEdit = true;

    selectImageAtIndex(0);
    m_engine->startObserving();

    // Holds refreshes back while the attributes change, so that one refresh follows at the end.
    // selectImageAtIndex clears this flag when it finishes and therefore has to run before this
    // line.
    m_suppressImageChanges = true;
    chooseStartingAttributes();
    m_suppressImageChanges = false;
    m_engine->setNeedsLayout();
    refreshPreview();

    startPresetsRepair();
}

// A stored default preset goes before the previous session's attributes, even when its name is no
// longer found: there is no fall-through to the next choice. With neither, the engine gets an
// invalid variant, and the notification tells listeners that the dimension selection has changed.
void OrvelleEditPlugin::chooseStartingAttributes()
{
    const QString preset = defaults().stringForKey(QLatin1String(IFDefaultsKey::DefaultPreset));
    if (!preset.isEmpty()) {
        m_presetsController->selectPresetWithName(preset);
    } else if (boolForKey(IFDefaultsKey::UsePreviousPreset)) {
        m_presetsController->usePreviousPreset();
    } else {
        m_engine->setAttributes(QVariant());
        foundation::NotificationCenter::defaultCenter().postNotification(
            QLatin1String(kDimensionSelectionDidChangeNotification), m_engine.get());
    }
}

void OrvelleEditPlugin::startObservingNotifications()
{
    // Registering a second time would run each handler twice for one notification.
    if (!m_observers.empty())
        return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    QPointer<OrvelleEditPlugin> self(this);
    m_observers.push_back(center.addObserver(QLatin1String(IFTextObjectArrayChanged), m_engine.get(),
                                             [self](const foundation::Notification&) {
                                                 if (self && self->m_engine)
                                                     self->m_engine->setImageTextDelegate(self->record(self->m_selectedImage));
                                             }));
    m_observers.push_back(center.addObserver(QLatin1String(kFramePresetsChangeNotification), nullptr,
                                             [self](const foundation::Notification&) {
                                                 if (self)
                                                     self->rebuildPresetsMenu();
                                             }));
    m_observers.push_back(center.addObserver(QLatin1String(IFObjectContentSizeDidChangeNotification),
                                             m_engine.get(), [self](const foundation::Notification&) {
                                                 if (self)
                                                     self->imageChangedNotice();
                                             }));
}

// Clearing the tokens makes a repeated call harmless, which matters because saving, deactivation
// and the destructor each call this, and lets startObservingNotifications register again.
void OrvelleEditPlugin::stopObservingNotifications()
{
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (quint64 token : m_observers)
        center.removeObserver(token);
    m_observers.clear();
}

// Asks the host for an editable version of one selected image and puts its ID and path into the
// record. It runs on the main thread and also on the saving worker. When the host gives nothing,
// both stay empty and the answer is still true, so callers look at the record's filename instead.
bool OrvelleEditPlugin::editableVersionForIndex(quint64 index, ExportImage& image)
{
    const QVariantList answers = m_editManager->editableVersionsOfVersionsRequestedFormat(
        {m_selection.value(qsizetype(index))}, ApertureEditManager::kEditableFormatTIFF16, m_stackEditableImages);
    const QVariantMap answer = answers.value(0).toMap();
    // Properties the record already has are kept; the host's answer fills only a record that has
    // none.
    if (!image.hasImageProperties())
        image.setImageProperties(answer);
    const QString editable = answer.value(QLatin1String(kExportKeyUniqueID)).toString();
    image.setEditableVersionID(editable);
    // The host's paths are asked for on the main thread.
    QString path;
    foundation::performOnMainThreadAndWait([&] { path = editable.isEmpty() ? QString() : m_editManager->pathOfEditableFileForVersion(editable); });
    image.setFilename(path);
    return true;
}

// Makes one record the current image: loads its pixels if they are absent, hands record and pixels
// to the engine, then refreshes the preview and the buttons. False, with nothing changed, when
// there is no record at that index.
bool OrvelleEditPlugin::selectImageAtIndex(quint64 index)
{
    ExportImage* image = record(index);
    if (!image)
        return false;
    m_selectedImage = index;
    m_suppressImageChanges = true;
    // A record that holds pixels is not loaded again, so stepping back to it asks the host for
    // nothing, while one whose decoding failed is tried anew at each visit. Rendered images lie
    // past the selection and bring their own pixels.
    if (image->CGImage().isNull() && index < quint64(m_selection.size())) {
        editableVersionForIndex(index, *image);
        QString path = image->filename();
        const QVariantMap custom = image->imageProperties().value(QLatin1String(kExportKeyCustomProperties)).toMap();
        const QString original = custom.value(QLatin1String(kOriginalVersionIDProperty)).toString();
        if (!original.isEmpty()) {
            // A version made from an original shows the original's pixels; the result still goes to
            // this record's own file.
            m_editManager->editableVersionsOfVersionsStackWithOriginal({original}, m_stackEditableImages);
            path = m_editManager->pathOfEditableFileForVersion(original);
        }
        QString type;
        const gfx::Image decoded = path.isEmpty() ? gfx::Image() : ExportImage::decodeImageFile(path, &type);
        if (decoded.isNull())
            foundation::logMessage("%@.selectImageAtIndex:%lu, CGImageSourceCreateImageAtIndex() failed, status %d, for '%@'\n",
                                   {QStringLiteral("OrvelleEditPlugin"), index, 0, path});
        image->setImageType(type);
        image->setCGImage(decoded);
    }
    m_engine->setExportImage(image);
    // A record without attributes of its own leaves the engine's as they are, so the look carries
    // over from the image shown before.
    if (const std::optional<QVariantMap> own = image->imageAttributes())
        m_engine->setAttributes(*own);
    m_engine->setImageTextDelegate(image);
    const gfx::Image pixels = image->CGImage();
    // An image that could not be decoded gives an empty size and a null image, so the engine does
    // not go on showing the pixels of the one before.
    m_engine->setMasterImageSize(pixels.isNull() ? foundation::Size() : foundation::Size(pixels.width(), pixels.height()));
    m_engine->setCGImage(pixels);
    m_suppressImageChanges = false;
    // This runs at every selection, and Qt adds a further connection for each connect call;
    // without the disconnect one change would call the slot several times.
    disconnect(m_engine.get(), &VorudOdaziv::imageChangedChanged, this, nullptr);
    connect(m_engine.get(), &VorudOdaziv::imageChangedChanged, this, &OrvelleEditPlugin::imageChangedNotice);
    m_engine->setNeedsLayout();
    refreshPreview();
    updateNavigation();
    return true;
}

void OrvelleEditPlugin::moveSelection(int step)
{
    if (step > 0 ? !canSelectNext() : !canSelectPrevious())
        return;
    // The index is unsigned, so the step of 1 or -1 is added in signed arithmetic. The test above
    // keeps the result between 0 and m_imageCount - 1.
    m_selectedImage = quint64(qint64(m_selectedImage) + step);
    Q_EMIT selectedImageChanged();
    selectImageAtIndex(m_selectedImage);
}

void OrvelleEditPlugin::nextImage()
{
    moveSelection(1);
}

void OrvelleEditPlugin::prevImage()
{
    moveSelection(-1);
}

// Both arrows also depend on m_saving, so this has to be called after that flag or the selection
// changes.
void OrvelleEditPlugin::updateNavigation()
{
    Q_EMIT selectedImageChanged();
    if (!m_editWindow)
        return;
    m_editWindow->nextButton->setEnabled(canSelectNext() && !m_saving);
    m_editWindow->previousButton->setEnabled(canSelectPrevious() && !m_saving);
    const foundation::Size size = m_engine ? m_engine->contentSize() : foundation::Size();
    m_editWindow->imageSizeTextField->setText(
        foundation::formatMessage("%lu of %lu  (%d x %d)", {selectedImageNumber(), m_imageCount, qint64(size.width), qint64(size.height)}));
}

// Silent while m_suppressImageChanges is set: during a change of selection, while the starting
// attributes are applied, during saving and after deactivation.
void OrvelleEditPlugin::imageChangedNotice()
{
    if (m_preview && !m_suppressImageChanges)
        m_preview->scheduleRefresh();
}

void OrvelleEditPlugin::refreshPreview()
{
    if (m_preview && !m_suppressImageChanges)
        m_preview->refresh();
}

// Does its work once in a session: host images without a file get an editable version. From then
// on Done saves the selected image alone, and the worker collects the other images' editable
// versions for deletion.
bool OrvelleEditPlugin::prepareImagesForLayerEditor()
{
    if (!m_firstLayerEdit)
        return true;
    for (qsizetype i = 0; i < m_selection.size(); ++i) {
        ExportImage* image = record(quint64(i));
        if (image && image->filename().isEmpty())
            editableVersionForIndex(quint64(i), *image);
    }
    m_firstLayerEdit = false;
    m_exportPrimaryOnly = true;
    return true;
}

// The record is added behind the host's images and has neither a version nor a file. Saving
// therefore gives it a generated name and sends the result through the host's import. The count
// goes up first so that m_imageCount - 1 is the new record.
bool OrvelleEditPlugin::addExportImageFromCGImage(const gfx::Image& pixels)
{
    auto image = std::make_unique<ExportImage>();
    image->setHostProgram(ExportImage::kRenderedImage);
    image->setIndex(m_imageList.size());
    image->setCGImage(pixels);
    m_imageList.push_back(std::move(image));
    ++m_imageCount;
    return selectImageAtIndex(m_imageCount - 1);
}

// --- Content library

QString OrvelleEditPlugin::getFilenameForImageObject(IFImageObject& object)
{
    // Set even when no file is found below: from this request on, Done saves only the selected
    // image.
    m_exportPrimaryOnly = true;
    const qint64 tag = object.tag();
    // Only images of the host have a version to give a file of.
    if (tag < 0 || tag >= qint64(m_selection.size()))
        return {};
    ExportImage* image = record(quint64(tag));
    if (!image)
        return {};
    QString path = image->filename();
    // Holds the ID of the version behind the path, whether just requested or already kept by the
    // record; the comparison further down needs it to decide on deletion.
    QString madeForTheLibrary;
    if (path.isEmpty()) {
        // The record stays as it is: a later request makes another version.
        const QVariantMap answer = m_editManager->editableVersionsOfVersionsRequestedFormat(
            {m_selection.at(qsizetype(tag))}, ApertureEditManager::kEditableFormatTIFF16, m_stackEditableImages).value(0).toMap();
        madeForTheLibrary = answer.value(QLatin1String(kExportKeyUniqueID)).toString();
        path = madeForTheLibrary.isEmpty() ? QString() : m_editManager->pathOfEditableFileForVersion(madeForTheLibrary);
    } else {
        madeForTheLibrary = image->editableVersionID();
    }
    if (path.isEmpty())
        return {};
    object.setImageFilename(path);
    // An editable version the session asked for goes when the session ends; the user's own never.
    if (madeForTheLibrary != image->versionID())
        m_ledger.collectForDeletion(madeForTheLibrary);
    return path;
}

// --- Done and saving

void OrvelleEditPlugin::doneEditing()
{
    if (m_saving || m_ledger.hasEnded())
        return;
    // The engine's quality is a fraction, turned here into steps of twelve: 0.8 gives 9.6, which
    // rounds to step 10. It is read now because the worker has an engine of its own and takes the
    // quality from this member.
    m_exportJPEGQuality = quint64(std::lround(m_engine->outputQuality() * double(IFRenderedImageWriter::kQualitySteps)));
    // The output summary sheet comes with its own panel; until then Done saves as it does when the
    // user turned the summary off, with the stored output choices.
    saveImages();
}

// Settles on the main thread what the worker will read: the stored choices, the editable files and
// the session's attributes. No lock guards these members, so they have to be final before the
// thread starts.
void OrvelleEditPlugin::saveImages()
{
    stopObservingNotifications();
    m_suppressImageChanges = true;
    m_editWindow->doneButton->setEnabled(false);
    m_editWindow->cancelButton->setEnabled(false);
    if (keyExists(IFDefaultsKey::SaveEditUsingImport))
        m_saveEditUsingImport = boolForKey(IFDefaultsKey::SaveEditUsingImport);
    if (keyExists(IFDefaultsKey::StackImages))
        m_stackImportedImages = m_stackEditableImages = boolForKey(IFDefaultsKey::StackImages);
    // Skipped when only the selected image is saved, so that the host makes no versions for images
    // that will not be written.
    if (!m_exportPrimaryOnly) {
        for (qsizetype i = 0; i < m_selection.size(); ++i) {
            ExportImage* image = record(quint64(i));
            if (image && image->filename().isEmpty())
                editableVersionForIndex(quint64(i), *image);
        }
    }
    // The look now in the engine becomes that of the selected record, and the worker also uses it
    // for records that have no attributes of their own.
    m_sessionAttributes = m_engine->attributes();
    if (ExportImage* selected = record(m_selectedImage))
        selected->setImageAttributes(m_sessionAttributes);

    // Set before the signal and updateNavigation, which reads it to switch the arrows off.
    m_saving = true;
    Q_EMIT savingChanged();
    updateNavigation();
    m_editWindow->raiseProgressSheet();
    // A thread of Qt's own: the worker's engine keeps timers of its own (never run, it renders at once).
    m_worker.reset(QThread::create([this] { backgroundExport(); }));
    m_worker->start();
}

// Runs on the worker thread with its own engine, so the one behind the window is left alone.
// Progress, import requests and keywords are passed to the main thread. The plug-in outlives this
// method, because its destructor waits for the thread.
void OrvelleEditPlugin::backgroundExport()
{
    using foundation::performOnMainThreadAndWait;
    QPointer<OrvelleEditPlugin> self(this);
    VorudOdaziv engine;
    m_totalValue = m_exportPrimaryOnly ? 1 : m_imageCount;
    // Counts the images worked on, not their index: when only the sixth image is saved, progress
    // reads 1 of 1.
    quint64 rendered = 0;
    const IFRenderedImageWriter::Options baseOptions{m_exportJPEGQuality, true};

    for (quint64 i = 0; i < m_imageCount; ++i) {
        ExportImage& image = *m_imageList[i];
        // An image left out is not rendered. The editable version made for it has no use after the
        // session and goes to the delete set, unless it is already there.
        if (m_exportPrimaryOnly && i != m_selectedImage) {
            const QString editable = image.editableVersionID();
            if (!editable.isEmpty() && !m_ledger.versionsToDelete().contains(editable)) {
                foundation::logMessage("Add %@ to the delete set...\n", {editable});
                m_ledger.collectForDeletion(editable);
            }
            continue;
        }
        QString path = image.filename();
        if (path.isEmpty() && i < quint64(m_selection.size())) {
            editableVersionForIndex(i, image);
            path = image.filename();
        }
        bool generated = false;
        if (path.isEmpty()) {
            // The index is padded to five digits, so 7 gives OVL00007.jpg. This is a name and not
            // the path of a file that could be replaced, which is why a generated one takes the
            // import way below.
            path = QStringLiteral("OVL%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            foundation::logMessage("Generated filename: %@\n", {path});
            generated = true;
        }
        m_currentValue = ++rendered;
        performOnMainThreadAndWait([&] {
            if (self && m_editWindow)
                m_editWindow->updateProgressSheet(m_currentValue, m_totalValue, false);
        });

        const gfx::Image pixels = image.CGImageLoadIfAbsent();
        // An image without pixels is counted as failed and the loop goes on, so one bad image does
        // not stop the others from being saved.
        if (pixels.isNull()) {
            foundation::logMessage("Warning...\n");
            m_ledger.imageFailed();
            continue;
        }
        // The record's own attributes go before those of the session.
        const QVariantMap attributes = image.imageAttributes().value_or(m_sessionAttributes);
        engine.setMasterImageSize({double(pixels.width()), double(pixels.height())});
        engine.setUseSoftwareRenderer(true);
        const std::shared_ptr<Dimension> dimension = VorudOdaziv::dimensionFromAttributes(attributes);
        engine.setOutputColorDepth(quint64(pixels.bitsPerComponent()));
        foundation::logMessage("Color depth of input image: %lu bit.\n", {pixels.bitsPerComponent()});
        gfx::ColorSpace space;
        if (dimension && dimension->useOriginalColorSpace()) {
            space = pixels.colorSpace();
            // A grey source has a single component, which could not hold a coloured frame or text,
            // so it is rendered in sRGB although the original space was asked for.
            if (space.numberOfComponents() < 3) {
                foundation::logMessage("Colorspace '%@' has not enough components (%ld), switching to sRGB instead.\n",
                                       {space.name(), space.numberOfComponents()});
                space = gfx::ColorSpace::sRGB();
            }
        } else {
            space = dimension ? dimension->CGColorSpace() : gfx::ColorSpace();
            if (space.isNull()) {
                foundation::logMessage("Colorspace in empty, switching to sRGB instead.\n");
                space = gfx::ColorSpace::sRGB();
            }
        }
        engine.setColorSpace(space);
        engine.setExportImage(&image);
        engine.setImageTextDelegate(&image);
        engine.setCGImage(pixels);
        engine.setAttributes(attributes);
        const gfx::Image result = engine.renderImage({space, true});

        // A fresh copy for each image, so that the metadata switch of one does not carry over to
        // the next.
        IFRenderedImageWriter::Options options = baseOptions;
        if (dimension)
            options.includeMetadata = dimension->includeMetadata();
        const bool importWay = m_saveEditUsingImport || generated;
        // A failed rendering and a failed write both give an empty path and are counted the same
        // way.
        const QString written = result.isNull() ? QString() : IFRenderedImageWriter::writeForWorker(image, path, result, importWay, options);
        if (written.isEmpty()) {
            m_ledger.imageFailed();
        } else if (importWay) {
            // Counted before the request goes out, because importImageAtPath can report a refusal
            // before it returns, and the ledger has to know of the import by then.
            m_ledger.importRequested();
            // The result comes back as a version of its own, so the editable version made for this
            // image is no longer needed.
            if (!image.editableVersionID().isEmpty())
                m_ledger.collectForDeletion(image.editableVersionID());
            else
                foundation::logMessage("EditableVersionID is nil for image #%lu\n", {i});
            performOnMainThreadAndWait([&] {
                if (self)
                    importImageAtPath(i, written);
            });
        } else {
            m_ledger.writtenInPlace(image.editableVersionID());
        }
        // The engine lets go of the pixels and the record of its caches before the next image, so
        // that memory use does not grow with the length of the selection.
        engine.setCGImage(gfx::Image());
        image.clearCaches();

        if (!m_saveEditUsingImport && !written.isEmpty()) {
            const QStringList editable = m_editManager->editableVersionIds();
            if (quint64(editable.size()) > i) {
                const QString id = editable.at(qsizetype(i));
                performOnMainThreadAndWait([&] {
                    if (self)
                        updateMetadataForVersionId(id);
                });
            }
        }
    }
    // Posted without waiting: exportThreadDone waits for this thread to end, so waiting for it
    // here would deadlock.
    foundation::performOnMainThread([self] {
        if (self)
            self->exportThreadDone();
    });
}

void OrvelleEditPlugin::importImageAtPath(quint64 editingIndex, const QString& path)
{
    // Asked again because the answer may have changed since the session began. A refusal goes
    // through the same callback as a failed import, so the temporary file is removed and the
    // ledger hears of it.
    if (!m_editManager->canImport()) {
        foundation::logMessage("importImageAtPath: %@ will fail, Aperture won't allow import.\n", {path});
        editManagerDidNotImportImageAtPath(m_editManager, path, {});
        return;
    }
    QStringList stack;
    // The import is stacked with the version it was made from. An image added during the session
    // has no such version and is imported with an empty stack.
    if (m_stackImportedImages && editingIndex < quint64(m_selection.size()))
        stack.append(m_selection.at(qsizetype(editingIndex)));
    m_editManager->importImageAtPath(path, false, stack);
}

void OrvelleEditPlugin::updateMetadataForVersionId(const QString& versionID)
{
    if (!versionID.isEmpty())
        m_editManager->addHierarchicalKeywords({{QLatin1String(kProductKeyword)}}, {versionID});
}

// Runs on the main thread as the worker's last request. If the ledger answers Continue, the
// session stays open and a later import report ends it.
void OrvelleEditPlugin::exportThreadDone()
{
    foundation::logMessage("OrvelleEdit: exportThreadDone.\n");
    if (m_worker)
        m_worker->wait();
    m_saving = false;
    // Reached from the destructor's event loop, where clearing m_saving is all that is wanted; the
    // window and the host are left alone.
    if (m_destroying)
        return;
    Q_EMIT savingChanged();
    perform(m_ledger.workerFinished());
}

// Removes the temporary file, adds the keyword to the new version and tells the ledger last,
// because its answer may end the session and the version has to be finished by then.
void OrvelleEditPlugin::editManagerDidImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                                        const QString& versionUniqueID)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        foundation::logMessage("Failed to remove tmp image: %@, error: %@\n", {path, file.errorString()});
    updateMetadataForVersionId(versionUniqueID);
    const IFImportLedger::Action action = m_ledger.importReported(true);
    foundation::logMessage("didImportImageAtPath: %@ deactivateOnLastImport (%@) pendingImportCount:%d\n",
                           {QFileInfo(path).fileName(), m_ledger.deactivateOnLastImport() ? QStringLiteral("Yes") : QStringLiteral("NO"),
                            m_ledger.pendingImportCount()});
    perform(action);
}

// Called for a failed import, and by importImageAtPath itself when the host takes no imports. The
// file is removed here too, and the failure reaches the user through the alert in perform.
void OrvelleEditPlugin::editManagerDidNotImportImageAtPath(ApertureEditManager* editManager, const QString& path,
                                                           const QString& error)
{
    foundation::logMessage("Failed to import image: %@, error: %@\n", {path, error});
    QFile file(path);
    if (file.exists() && !file.remove())
        foundation::logMessage("Failed to remove tmp image: %@, error: %@\n", {path, file.errorString()});
    perform(m_ledger.importReported(false));
}

// Carries out the ledger's answer. Continue leaves everything open; any other answer closes the
// progress sheet and leads to finishSession, directly or after the user has closed the alert about
// failed images.
void OrvelleEditPlugin::perform(IFImportLedger::Action action)
{
    if (action == IFImportLedger::Action::Continue)
        return;
    if (m_editWindow)
        m_editWindow->closeProgressSheet();
    const int failures = m_ledger.failureCount();
    // Without a window there is nothing to attach a sheet to, so the session then ends without the
    // alert; the failures were logged where they happened.
    if (failures == 0 || !m_editWindow) {
        finishSession(action);
        return;
    }
    // The user learns that images were not saved before the session ends.
    foundation::logMessage("OrvelleEdit: %d image%@ could not be saved.\n", {failures, plural(quint64(failures))});
    appkit::AlertDescription alert;
    alert.messageText = foundation::formatMessage("%d of %d images could not be saved.", {failures, m_totalValue.load()});
    alert.informativeText = action == IFImportLedger::Action::Cancel
                                ? QStringLiteral("Nothing was saved; the library is as it was.")
                                : QStringLiteral("The other images were saved.");
    alert.style = appkit::AlertDescription::Style::Critical;
    // finishSession is called from the sheet's answer, by which time the plug-in may be gone,
    // hence the guarded pointer.
    QPointer<OrvelleEditPlugin> self(this);
    appkit::SheetPresenter::shared().beginAlertSheet(alert, m_editWindow.get(), [self, action](const appkit::AlertResult&) {
        if (self)
            self->finishSession(action);
    });
}

void OrvelleEditPlugin::finishSession(IFImportLedger::Action action)
{
    // Every saved file was removed as its import was reported; the folder that held them goes too.
    foundation::removeProcessTemporaryFolderIfEmpty();
    if (action == IFImportLedger::Action::Cancel) {
        foundation::logMessage("OrvelleEdit: nothing was saved, cancel edit session so the host removes what it made.\n");
        m_editManager->cancelEditSession();
        return;
    }
    const QStringList ids = m_ledger.versionsToDelete();
    // Done while the session is still open, since the ledger's versions are deleted through the
    // host's edit manager.
    if (!ids.isEmpty()) {
        foundation::logMessage("OrvelleEdit: delete %lu temporary image%@.\n", {quint64(ids.size()), plural(quint64(ids.size()))});
        m_editManager->deleteVersions(ids);
    }
    // Stores the preferences and stops the observers while the engine and window still exist;
    // telling the host that the session is over comes last.
    willBeDeactivated();
    m_editManager->endEditSession();
}

void OrvelleEditPlugin::cancelEditing()
{
    // m_saving is tested first, so the ledger is not told of a cancel that is refused because the
    // worker is running.
    if (m_saving || m_ledger.cancel() != IFImportLedger::Action::Cancel)
        return;
    willBeDeactivated();
    m_editManager->cancelEditSession();
}

// Acts once, however often it is called: a second pass would store the engine's state again and
// take down what is already stopped.
void OrvelleEditPlugin::willBeDeactivated()
{
    if (m_deactivated)
        return;
    m_deactivated = true;
    foundation::logMessage("willBeDeactivated\n");
    IFUserDefaults& store = defaults();
    // These are the attributes that usePreviousPreset applies when a later session starts without
    // a default preset.
    if (m_engine)
        store.setObject(m_engine->attributes(), QLatin1String(IFDefaultsKey::PreviousAttributes));
    // The rectangle the window is given back at the next start (its content, without the frame).
    const foundation::Rect frame =
        m_editWindow ? appkit::ScreenCoordinates::rectFromQt(m_editWindow->geometry()) : foundation::Rect();
    store.setObject(foundation::toString(frame), QLatin1String(IFDefaultsKey::EditWindowFrame));
    if (m_preview)
        m_preview->storeCanvasBackground(store);
    // Comes after the attributes, the frame and the canvas background have been stored, so that
    // one write takes them all to disk.
    store.synchronize();
    if (m_packageUpdater) {
        m_packageUpdater->cancel();
        m_packageUpdater.reset();
    }
    m_suppressImageChanges = true;
    if (m_engine) {
        disconnect(m_engine.get(), &VorudOdaziv::imageChangedChanged, this, nullptr);
        m_engine->stopObserving();
    }
    stopObservingNotifications();
}

// --- Update check and presets repair

void OrvelleEditPlugin::setUpdateCheckerMaker(std::function<std::unique_ptr<IFUpdateChecking>()> maker)
{
    m_updateCheckerMaker = std::move(maker);
}

void OrvelleEditPlugin::startUpdateCheck()
{
    // Without a maker, or when it gives null, no update check takes place and m_packageUpdater
    // stays as it was.
    std::unique_ptr<IFUpdateChecking> checker = m_updateCheckerMaker ? m_updateCheckerMaker() : nullptr;
    if (!checker)
        return;
    // The update sheet comes with the update checker; until then a newer build is only logged.
    m_packageUpdater = std::make_unique<IFEditUpdateCheck>(std::move(checker), QString::fromLatin1(OrvelleVersionString()),
                                                          kOrvelleBuildNumber, [](IFUpdateChecking& update) {
                                                              foundation::logMessage("OrvelleEdit: build %ld is available.\n",
                                                                                     {update.buildNumber()});
                                                          });
    m_packageUpdater->start(QDateTime::currentDateTimeUtc());
}

void OrvelleEditPlugin::startPresetsRepair()
{
    m_presetsRepair->start(m_repairLayout);
}

// The exported function through which the plug-in is created. It passes on the null from make, so
// the caller has to be ready for no plug-in.
ORVELLE_PLUGIN_EXPORT ApertureEditPlugIn* OrvelleCreateEditPlugIn(PluginAPIManager* apiManager)
{
    return OrvelleEditPlugin::make(apiManager);
}
