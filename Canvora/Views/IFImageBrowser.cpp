/*
 * Keeps a library of image items, shows a filtered part of it in a thumbnail browser, and handles
 * import, drops, dragging out, removal, editing and saving. m_images owns the items; m_current
 * holds plain pointers to those that pass the filter, and shown indexes count in m_current. A
 * change to m_images must therefore be followed by applyFilter() and then reload(), which passes
 * the new selection of items to the view and the array controller. Library items are written to a
 * property list, which is read back at start-up. Host images get a file through their delegate
 * when one is needed.
 */
#include "IFImageBrowser.h"

#include "appkit/FileDragData.h"
#include "appkit/widgets/FilePanelPresenter.h"
#include "appkit/widgets/SheetPresenter.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageDestination.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

#include "appkit/Binding.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>

#include <algorithm>

namespace {

constexpr double kStartZoom = 0.4;

// The extensions the start-up scan takes, exactly as written.
bool isListedExtension(const QString& path)
{
    // The comparison is case-sensitive and the list is short: "a.jpg" is taken, while "a.JPG",
    // "a.jpeg" and "a.tif" are passed over, although isImageFile() accepts all of them.
    static const QStringList listed = {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("psd"), QStringLiteral("tiff")};
    return listed.contains(QFileInfo(path).suffix());
}

// Files a drop or an import may add: the image types the import panel offers, in any case.
bool isImageFile(const QString& path)
{
    static const QStringList images = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("psd"),
                                       QStringLiteral("tif"), QStringLiteral("tiff")};
    // isFile() turns away a folder that happens to be named like an image, such as "old.png".
    const QFileInfo info(path);
    return info.isFile() && images.contains(info.suffix().toLower());
}

QString samePathKey(const QString& path)
{
    // The canonical path resolves links and "..", so two spellings of one file give one key. It is
    // empty for a file that does not exist; the cleaned path then serves, so missing files do not
    // all share the empty key.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

}  // namespace

IFImageBrowserControllerDelegate::~IFImageBrowserControllerDelegate() = default;

IFImageBrowser::IFImageBrowser(QObject* parent)
    : QObject(parent)
{
}

IFImageBrowser::~IFImageBrowser()
{
    // Closing the popover first detaches the edit fields, which leaves them without a parent and
    // so to be deleted here.
    editInfoCloseAction();
    delete m_editInfoView.data();
    if (m_view) {
        // The view may outlive this object when it has a parent, so its pointers back to here are
        // cleared. Without a parent nothing else would delete it.
        m_view->setDataSource(nullptr);
        m_view->setDelegate(nullptr);
        if (!m_view->parent())
            delete m_view.data();
    }
}

void IFImageBrowser::awakeFromNib()
{
    // This frees the items that m_current may still point to. Nothing may read m_current until
    // applyFilter() has rebuilt it below.
    m_images.clear();
    const QString content = IFImageObject::contentFolder();
    appendImagesWithContentsOfFolder(content + QStringLiteral("/Watermarks"), m_images);
    // The saved list too, so that imports are still there after a restart; a file listed twice is
    // listed once.
    std::vector<std::unique_ptr<IFImageObject>> saved;
    appendImagesWithContentsOfFile(content + QLatin1Char('/') + QLatin1String(kCustomImagesFile), saved);
    QSet<QString> seen;
    for (const std::unique_ptr<IFImageObject>& item : m_images)
        seen.insert(samePathKey(item->storedFilename()));
    for (std::unique_ptr<IFImageObject>& item : saved) {
        // The folder's items were entered first, so for a file found in both places the folder's
        // item stays and the saved one is dropped. Adding each new key also removes repeats within
        // the saved list.
        const QString key = samePathKey(item->storedFilename());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        m_images.push_back(std::move(item));
    }
    m_filterKind = FilterKind::None;
    m_filterText.clear();
    applyFilter();
    buildMenus();

    if (!m_view) {
        m_view = new appkit::ImageBrowserView;
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::Base, QColor::fromRgbF(0.75f, 0.75f, 0.75f));
        palette.setColor(QPalette::Highlight, QColor::fromRgbF(1.0f, 0.867f, 0.0f, 0.85f));
        palette.setColor(QPalette::HighlightedText, Qt::black);
        m_view->setPalette(palette);
        m_view->setZoomValue(kStartZoom);
    }
    m_view->setDelegate(this);
    // The data source is in place before reload(), so the view can ask for the items filtered
    // above.
    m_view->setDataSource(this);
    reload();
}

double IFImageBrowser::zoomValue() const
{
    // Before the view exists, this reports the zoom the view will start with.
    return m_view ? m_view->zoomValue() : kStartZoom;
}

void IFImageBrowser::setZoomValue(double zoom)
{
    if (m_view)
        m_view->setZoomValue(zoom);
}

void IFImageBrowser::buildMenus()
{
    // Groups come from the items alone and are sorted. Categories start with four fixed names, and
    // further ones follow in the order they are met. Empty names are left out, and names that
    // differ in case count as different.
    QStringList groups;
    QStringList categories = {QStringLiteral("Image"), QStringLiteral("Frame"), QStringLiteral("Mask"), QStringLiteral("Texture")};
    for (const std::unique_ptr<IFImageObject>& item : m_images) {
        if (!item->group().isEmpty() && !groups.contains(item->group()))
            groups << item->group();
        if (!item->layerCategory().isEmpty() && !categories.contains(item->layerCategory()))
            categories << item->layerCategory();
    }
    groups.sort();
    m_groups = groups;
    m_categories = categories;
}

QString IFImageBrowser::selectedImageFilename() const
{
    if (!m_view)
        return {};
    const QList<int> selected = m_view->selectionIndexes();
    // A selection index can lie outside the filtered list, so it is checked before use. With
    // several items selected, the first in the view's list counts.
    if (selected.isEmpty() || selected.first() < 0 || selected.first() >= m_current.size())
        return {};
    return m_current[selected.first()]->imageFilename();
}

// --- Filters

void IFImageBrowser::searchTextChanged(const QString& text)
{
    // There is one kind and one text for all filters, so each choice replaces the one before: a
    // search drops a chosen group, and the other way round.
    m_filterKind = text.isEmpty() ? FilterKind::None : FilterKind::Name;
    m_filterText = text;
    applyFilter();
    reload();
}

void IFImageBrowser::groupChanged(const QString& title)
{
    // An empty title and the "all" title both lift the filter. The title is still stored, but
    // applyFilter() does not look at the text for None.
    const bool all = title.isEmpty() || title == QLatin1String(kAll);
    m_filterKind = all ? FilterKind::None : FilterKind::Group;
    m_filterText = title;
    applyFilter();
    reload();
}

void IFImageBrowser::categoryChanged(const QString& title)
{
    const bool all = title.isEmpty() || title == QLatin1String(kAll);
    m_filterKind = all ? FilterKind::None : FilterKind::Category;
    m_filterText = title;
    applyFilter();
    reload();
}

void IFImageBrowser::imageTypeChanged(int)
{
    m_filterKind = FilterKind::None;
    m_filterText.clear();
    applyFilter();
    reload();
}

void IFImageBrowser::applyFilter()
{
    // The pointers stay valid while m_images grows or shifts, since each item is allocated on its
    // own, but not once an item is erased.
    m_current.clear();
    for (const std::unique_ptr<IFImageObject>& item : m_images) {
        bool keep = true;
        switch (m_filterKind) {
        case FilterKind::None:
            break;
        case FilterKind::Name:
            // Part of the text is enough, in any case: "art" keeps both "Art" and "Party". Group
            // and category match the same way.
            keep = item->name().contains(m_filterText, Qt::CaseInsensitive);
            break;
        case FilterKind::Group:
            keep = item->group().contains(m_filterText, Qt::CaseInsensitive);
            break;
        case FilterKind::Category:
            keep = item->layerCategory().contains(m_filterText, Qt::CaseInsensitive);
            break;
        }
        if (keep)
            m_current << item.get();
    }
}

void IFImageBrowser::reload()
{
    QList<QObject*> shown;
    for (IFImageObject* item : m_current)
        shown << item;
    // The controller gets the items in the order of m_current, so the view's selection indexes
    // mean the same items in both.
    m_imageArrayController.setContent(shown);
    if (m_view) {
        m_view->reloadData();
        // Read after reloadData(), so that the controller takes over whatever selection the view
        // has then.
        m_imageArrayController.setSelectionIndexes(m_view->selectionIndexes());
    }
}

void IFImageBrowser::openEditInfoWindow()
{
    // A second call while the window is open closes it, so one command can serve as a toggle.
    if (isEditInfoWindowOpen()) {
        editInfoCloseAction();
        return;
    }
    // The fields are built once and reused, so the two lists hold the groups and categories known
    // at the first opening. The bindings go through the array controller's selection, so the
    // fields follow the selected item without being rebuilt.
    if (!m_editInfoView) {
        m_editInfoView = new QWidget;
        auto* form = new QFormLayout(m_editInfoView);
        auto* name = new QLineEdit;
        auto* group = new QComboBox;
        // A new group can be typed in, whereas a category has to be picked from the list.
        group->setEditable(true);
        group->addItems(m_groups);
        auto* category = new QComboBox;
        category->addItems(m_categories);
        form->addRow(QStringLiteral("Name:"), name);
        form->addRow(QStringLiteral("Group:"), group);
        form->addRow(QStringLiteral("Category:"), category);
        appkit::Binding::bind(name, "text", &m_imageArrayController, QStringLiteral("selection.name"));
        appkit::Binding::bind(group, "currentText", &m_imageArrayController, QStringLiteral("selection.group"));
        appkit::Binding::bind(category, "currentText", &m_imageArrayController, QStringLiteral("selection.layerCategory"));
    }
    m_editInfoWindow = new appkit::Popover(appkit::Popover::Behavior::StaysOpen);
    m_editInfoWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_editInfoWindow->setStyleSheet(QStringLiteral("appkit--Popover { background: rgba(31, 31, 31, 242); border: 1px solid rgb(89, 89, 89); }"));
    m_editInfoWindow->setContentWidget(m_editInfoView);
    m_editInfoWindow->showRelativeToRect(QRect(), m_view, appkit::Popover::Edge::Top);
}

void IFImageBrowser::editInfoCloseAction()
{
    if (!m_editInfoWindow)
        return;
    // The fields are kept for the next opening.
    if (m_editInfoView)
        m_editInfoView->setParent(nullptr);
    m_editInfoWindow->close();
    m_editInfoWindow = nullptr;
}

// Turns a position in the filtered list into one in m_images. With A, B, C, D in the library and
// B, D shown, shown index 1 is D and gives 3.
int IFImageBrowser::fullIndexForShownIndex(int shownIndex) const
{
    const auto fullIndexOf = [this](const IFImageObject* object) {
        const auto it = std::find_if(m_images.begin(), m_images.end(), [object](const auto& item) { return item.get() == object; });
        return int(it - m_images.begin());
    };
    if (shownIndex >= 0 && shownIndex < m_current.size())
        return fullIndexOf(m_current[shownIndex]);
    // With nothing shown there is no neighbour to go by, so the position is the end of the
    // library.
    if (m_current.isEmpty())
        return int(m_images.size());
    // An index outside the shown items, negative ones included, means just after the last shown
    // item. With A, C shown out of A, B, C, D this gives 3, which is before D and not at the
    // library's end.
    return fullIndexOf(m_current.last()) + 1;
}

// --- Adding

void IFImageBrowser::appendImagesWithContentsOfFolder(const QString& folder, std::vector<std::unique_ptr<IFImageObject>>& array)
{
    // Subfolders are searched at every depth. The iterator does not sort, so the items come in
    // whatever order the file system gives.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isListedExtension(path))
            array.push_back(IFImageObject::makeWithFilename(path));
    }
}

void IFImageBrowser::appendImagesWithContentsOfFile(const QString& path, std::vector<std::unique_ptr<IFImageObject>>& array)
{
    // A missing list adds nothing and is not reported.
    if (!QFileInfo::exists(path))
        return;
    const QVariant list = foundation::readPropertyListFile(path);
    // Anything other than a list at the root converts to an empty one and adds nothing. Entries
    // that are not dictionaries, or that yield no stored filename, are skipped singly, so one bad
    // entry does not cost the rest.
    for (const QVariant& entry : list.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        std::unique_ptr<IFImageObject> item = IFImageObject::makeWithDictionary(entry.toMap());
        if (!item->storedFilename().isEmpty())
            array.push_back(std::move(item));
    }
}

void IFImageBrowser::addImageObject(std::unique_ptr<IFImageObject> object)
{
    if (!object)
        return;
    // Ownership passes to m_images. The saved list is not rewritten here.
    m_images.push_back(std::move(object));
    applyFilter();
    reload();
}

void IFImageBrowser::openImportImagesPanel()
{
    appkit::OpenPanelOptions options;
    options.allowedFileTypes = {QStringLiteral("jpg"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("psd"),
                                QStringLiteral("png")};
    options.allowsMultipleSelection = true;
    // The answer may come after this object is gone; the guarded pointer is then null and the
    // result is dropped.
    QPointer<IFImageBrowser> self(this);
    appkit::FilePanelPresenter::shared().beginOpenPanel(options, m_view ? m_view->window() : nullptr,
                                                        [self](const appkit::PanelResult& result) {
                                                            if (self && result.returnCode == 1)
                                                                self->importImageFiles(result.paths);
                                                        });
}

void IFImageBrowser::importImageFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        m_images.push_back(IFImageObject::makeWithFilename(path));
    applyFilter();
    reload();
    // Saved last, so the new items are on screen even if the write fails.
    saveCustomImages();
}

void IFImageBrowser::addImagesWithPath(const QString& path, int index, bool recursive)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        addAnImageWithPath(path, index);
        return;
    }
    // Without recursive, just the image files directly in the folder are taken. With it, each
    // entry is passed on with recursive off, which covers this folder's images and those one level
    // down, but no deeper.
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (recursive) {
            addImagesWithPath(entry.filePath(), index, false);
        } else if (isImageFile(entry.filePath())) {
            // Checking the type beforehand means the index moves on only when an item really went
            // in, which keeps the files in listing order without gaps.
            addAnImageWithPath(entry.filePath(), index);
            ++index;
        }
    }
}

void IFImageBrowser::addAnImageWithPath(const QString& path, int index)
{
    // Only image files become items.
    if (!isImageFile(path))
        return;
    // An iterator beyond the end would be undefined behaviour, so an index that is too large
    // appends and a negative one inserts at the front.
    const int at = std::clamp(index, 0, int(m_images.size()));
    m_images.insert(m_images.begin() + at, IFImageObject::makeWithFilename(path));
}

bool IFImageBrowser::acceptDroppedFiles(const QStringList& paths, int shownIndex)
{
    // Worked out before the first insertion, while m_current and m_images still match what the
    // user saw when dropping.
    const int index = fullIndexForShownIndex(shownIndex);
    for (const QString& path : paths)
        addImagesWithPath(path, index, false);
    applyFilter();
    reload();
    return true;
}

std::optional<bool> IFImageBrowser::imageBrowserAcceptFiles(appkit::ImageBrowserView& browser, const QStringList& paths)
{
    return acceptDroppedFiles(paths, browser.dropIndex());
}

// --- Removing and dragging out

void IFImageBrowser::removeItemsAtIndexes(const QList<int>& shownIndexes)
{
    // Indexes are turned into objects first, because erasing shifts positions. The set also
    // absorbs repeated indexes, and those out of range are ignored.
    QSet<const IFImageObject*> removed;
    for (int index : shownIndexes) {
        if (index >= 0 && index < m_current.size())
            removed.insert(m_current[index]);
    }
    if (removed.isEmpty())
        return;
    // Emptied before the erase, which frees the items these pointers refer to; applyFilter() fills
    // it again from what is left.
    m_current.clear();
    m_images.erase(std::remove_if(m_images.begin(), m_images.end(), [&](const auto& item) { return removed.contains(item.get()); }),
                   m_images.end());
    applyFilter();
    reload();
    saveCustomImages();
}

QString IFImageBrowser::fileForDragging(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_current.size())
        return {};
    IFImageObject* item = m_current[shownIndex];
    // A host image has no file of its own yet, so the delegate is asked for one. On success the
    // item becomes a host file and keeps the name, so the next drag does not ask again.
    if (item->imageType() == IFImageObject::IFImageTypeHostImage && item->delegate()) {
        const QString file = item->delegate()->getFilenameForImageObject(*item);
        if (!file.isEmpty()) {
            item->setImageFilename(file);
            item->setImageType(IFImageObject::IFImageTypeHostFile);
        }
    }
    // Still a host image means no delegate or no file name from it, so there is nothing to drag.
    if (item->imageType() == IFImageObject::IFImageTypeHostImage)
        return {};
    return item->imageFilename();
}

std::optional<bool> IFImageBrowser::imageBrowserWriteItems(appkit::ImageBrowserView&, const QList<int>& indexes, QMimeData& data)
{
    if (indexes.isEmpty())
        return false;
    // Only the first of the dragged items is offered, and the drag is refused if it has no file.
    const QString file = fileForDragging(indexes.first());
    if (file.isEmpty())
        return false;
    const std::unique_ptr<QMimeData> files = appkit::FileDragData::mimeDataForFiles({file});
    // The helper returns its own object, which ends with this method, so its contents are copied
    // into the one supplied by the view.
    for (const QString& format : files->formats())
        data.setData(format, files->data(format));
    data.setUrls(files->urls());
    return true;
}

// --- Selection

int IFImageBrowser::numberOfItemsInImageBrowser(appkit::ImageBrowserView&)
{
    return int(m_current.size());
}

appkit::ImageBrowserItem* IFImageBrowser::imageBrowserItemAtIndex(appkit::ImageBrowserView&, int index)
{
    return index >= 0 && index < m_current.size() ? m_current[index] : nullptr;
}

void IFImageBrowser::imageBrowserSelectionDidChange(appkit::ImageBrowserView& browser)
{
    const QList<int> selected = browser.selectionIndexes();
    m_imageArrayController.setSelectionIndexes(selected);
    // The controller has already been updated, but the delegate is not told when the first
    // selected item is a host image. An empty selection is reported.
    if (!selected.isEmpty() && selected.first() >= 0 && selected.first() < m_current.size() &&
        m_current[selected.first()]->imageType() == IFImageObject::IFImageTypeHostImage)
        return;
    if (m_delegate)
        m_delegate->imageBrowserSelectionChanged(*this);
}

// --- Host images

QString IFImageBrowser::uniqueBaseName(const QString& base, int n)
{
    // The number is padded to three places with spaces, not zeros: "pic" with 1 gives "pic_  1",
    // with 12 "pic_ 12" and with 1000 "pic_1000".
    return base + QLatin1Char('_') + QString::asprintf("%3d", n);
}

// Decodes the source's first image, encodes it again in memory and writes the result under a free
// name, returning an empty string on failure. The folder is made and the file written only after
// encoding has succeeded, so a bad source leaves nothing on disk.
QString IFImageBrowser::copyImageToUniqueFile(const QString& source, const QString& base, const QString& extension, const QString& folder)
{
    if (!QFileInfo(source).isFile()) {
        foundation::logMessage("copyImageAtPath: fileExistsAtPath: '%@'.\n", {source});
        return {};
    }
    const std::unique_ptr<imageio::ImageSource> imageSource = imageio::ImageSource::createWithFile(source);
    if (!imageSource) {
        foundation::logMessage("copyImageAtPath: failed to create image source.\n");
        return {};
    }
    const gfx::Image image = imageSource->createImageAtIndex(0);
    if (image.isNull()) {
        foundation::logMessage("copyImageAtPath: failed to create image from source.\n");
        return {};
    }
    // The source's properties go into the copy as well. Its type is kept unless the extension is
    // exactly "tiff" or "jpg", so another extension has to suit the source's own format.
    QVariantMap properties = imageSource->propertiesAtIndex(0);
    QString type = imageSource->type();
    if (extension == QLatin1String("tiff")) {
        type = QString::fromLatin1(imageio::kTypeTIFF);
    } else if (extension == QLatin1String("jpg")) {
        type = QString::fromLatin1(imageio::kTypeJPEG);
        properties.insert(QStringLiteral("kCGImageDestinationLossyCompressionQuality"), 0.85);
    }
    const QString fileName = base + QLatin1Char('.') + extension;
    std::unique_ptr<imageio::ImageDestination> destination = imageio::ImageDestination::createWithData(type);
    // The base name comes from the caller, so the complete file name is checked before it is
    // joined to a folder.
    if (!destination || !foundation::isSafeFileName(fileName)) {
        foundation::logMessage("copyImageAtPath: failed to create image dest, of type: %@ with path: '%@'.\n",
                               {type, folder + QLatin1Char('/') + fileName});
        return {};
    }
    destination->addImage(image, properties);
    if (!destination->finalize()) {
        foundation::logMessage("copyImageAtPath: CGImageDestinationFinalize, failed\n");
        return {};
    }
    if (!foundation::makeFolder(folder))
        return {};
    // The next free name is taken by an exclusive create of the finished file: never a file replaced.
    return foundation::writeFileToUniqueName(folder, fileName, destination->data(), [base, extension](const QString& name, int n) {
        // Number 0 is the plain name and later ones carry a suffix: "pic.jpg", then "pic_  1.jpg".
        return n == 0 ? name : uniqueBaseName(base, n) + QLatin1Char('.') + extension;
    });
}

bool IFImageBrowser::importReferencedFileAtIndex(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= m_current.size())
        return false;
    IFImageObject* item = m_current[shownIndex];
    if (!item->delegate())
        return false;
    const QString source = item->delegate()->getFilenameForImageObject(*item);
    if (source.isEmpty())
        return false;
    // The complete base name drops just the last suffix: "trip.day1.png" becomes "trip.day1.jpg".
    // The copy is a JPEG whatever the source was.
    const QString copy = copyImageToUniqueFile(source, QFileInfo(source).completeBaseName(), QStringLiteral("jpg"),
                                               IFImageObject::contentFolder() + QStringLiteral("/Aperture"));
    if (copy.isEmpty())
        return false;
    // The item changes only once the copy exists, so a failure leaves it as it was. The type must
    // be set before saving, since saveCustomImages() passes over items that are not library items.
    item->setImageFilename(copy);
    item->setImageType(IFImageObject::IFImageTypeLibrary);
    saveCustomImages();
    return true;
}

void IFImageBrowser::addReferencedImages()
{
    appkit::AlertDescription alert;
    alert.messageText = QStringLiteral("Import the selected images");
    alert.informativeText = QStringLiteral("Add the selected images to the library, so they can be accessed for subsequent edits.");
    alert.buttons = {QStringLiteral("Import"), QStringLiteral("Cancel")};
    alert.showsSuppressionButton = true;
    if (appkit::SheetPresenter::shared().runModalAlert(alert).returnCode != appkit::kAlertFirstButtonReturn)
        return;
    // Checked after the alert, because events are handled while it is open and the view could be
    // gone by then.
    if (!m_view)
        return;
    QList<int> selected = m_view->selectionIndexes();
    // Sorted so that the copies are made in display order. Importing does not filter again, so the
    // remaining indexes stay valid through the loop, and an item that cannot be imported does not
    // stop the others.
    std::sort(selected.begin(), selected.end());
    for (int index : selected)
        importReferencedFileAtIndex(index);
}

// --- Saving

bool IFImageBrowser::saveCustomImages()
{
    // The whole list is written anew each time, library items only and in library order. With none
    // left an empty list is written, so removed items do not return from the old file.
    QVariantList list;
    for (const std::unique_ptr<IFImageObject>& item : m_images) {
        if (item->imageType() == IFImageObject::IFImageTypeLibrary)
            list << item->propertiesDictionary();
    }
    const QString folder = IFImageObject::contentFolder();
    // If the folder cannot be made, the write is not tried, and either failure is logged and
    // returned as false.
    const bool written = foundation::makeFolder(folder) &&
                         foundation::writePropertyListFile(list, folder + QLatin1Char('/') + QLatin1String(kCustomImagesFile));
    if (!written)
        foundation::logMessage("saveCustomImages: %@\n", {QStringLiteral("No")});
    return written;
}
