#pragma once
// The controller of the content image library's browser: it lists the library items (the
// `Watermarks` folder's images found at start, and the items saved in "CustomImages.plist"),
// filters them by name, group and category, imports image files and file drops, drags items out,
// deletes them, copies host images into the content folder and saves the list of library items
// after every import, removal and host-image copy. Its delegate hears about selection changes.
//
// The shown list is the full list or, while a filter is active, the items the filter keeps; the
// filter is applied again after removals, drops and imports, and drop indexes on a filtered list
// are mapped into the full list.
#include "IFImageObject.h"

#include "appkit/ArrayController.h"
#include "appkit/widgets/ImageBrowserView.h"
#include "appkit/widgets/Popover.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class IFImageBrowser;

class IFImageBrowserControllerDelegate {
public:
    virtual ~IFImageBrowserControllerDelegate();
    virtual void imageBrowserSelectionChanged(IFImageBrowser&) {}
};

class IFImageBrowser : public QObject, public appkit::ImageBrowserDataSource, public appkit::ImageBrowserDelegate {
    Q_OBJECT
public:
    static constexpr const char* kCustomImagesFile = kIFCustomImagesFile;
    static constexpr const char* kAll = "All";

    explicit IFImageBrowser(QObject* parent = nullptr);
    ~IFImageBrowser() override;

    // Builds the library and sets the view up.
    void awakeFromNib();

    IFImageBrowserControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(IFImageBrowserControllerDelegate* delegate) { m_delegate = delegate; }
    appkit::ImageBrowserView* imageBrowserView() const { return m_view.data(); }
    double zoomValue() const;
    void setZoomValue(double zoom);

    const std::vector<std::unique_ptr<IFImageObject>>& imagesArray() const { return m_images; }
    const QList<IFImageObject*>& currentImageArray() const { return m_current; }
    QStringList groups() const { return m_groups; }
    QStringList categories() const { return m_categories; }
    // The file of the first selected item of the shown list; empty without one (or its file).
    QString selectedImageFilename() const;

    // Filters (each replaces the one before): an empty text or "All" shows every item.
    void searchTextChanged(const QString& text);
    void groupChanged(const QString& title);
    void categoryChanged(const QString& title);
    void imageTypeChanged(int segment);

    // The open panel (several image files), then importImageFiles with what was chosen.
    void openImportImagesPanel();
    // Appends a library item per file, saves the list.
    void importImageFiles(const QStringList& paths);
    void addImageObject(std::unique_ptr<IFImageObject> object);

    // The items for a folder's image files at any depth (extensions exactly jpg, png, psd, tiff).
    static void appendImagesWithContentsOfFolder(const QString& folder, std::vector<std::unique_ptr<IFImageObject>>& array);
    // The items of a list file's item dictionaries; entries refused by the item are left out.
    static void appendImagesWithContentsOfFile(const QString& path, std::vector<std::unique_ptr<IFImageObject>>& array);
    // Inserts items at an index of the full list: a file, or a folder's image files (one level, or
    // each entry handled alone when recursive).
    void addImagesWithPath(const QString& path, int index, bool recursive);
    void addAnImageWithPath(const QString& path, int index);
    // Files dropped at an index of the shown list (the full list's place of that item).
    bool acceptDroppedFiles(const QStringList& paths, int shownIndex);

    // Copies a host image into the content folder's `Aperture` folder; false without a delegate
    // that gives a file, or when the copy fails.
    bool importReferencedFileAtIndex(int shownIndex);
    // Asks, then imports each selected host image.
    void addReferencedImages();
    // Re-encodes the first image of `source` (its metadata carried) into `folder` as
    // "<base>.<extension>", or "<base>_  1.<extension>" … when taken (an exclusive create of the next
    // free name, never replacing a file): TIFF for "tiff", JPEG at quality 0.85 for "jpg", else the
    // source's own type. Answers the path written, or empty with a log line.
    static QString copyImageToUniqueFile(const QString& source, const QString& base, const QString& extension, const QString& folder);
    // "<base>_%3d" for n ≥ 1.
    static QString uniqueBaseName(const QString& base, int n);

    bool saveCustomImages();

    // The controller of the shown list whose selection follows the view's; the edit-info fields
    // are bound to "selection.name", "selection.group" and "selection.layerCategory".
    appkit::ArrayController& imageArrayController() { return m_imageArrayController; }
    // Opens the edit-info panel above the browser, or closes it when it is open.
    void openEditInfoWindow();
    void editInfoCloseAction();
    bool isEditInfoWindowOpen() const { return m_editInfoWindow && m_editInfoWindow->isShown(); }
    QWidget* editInfoView() const { return m_editInfoView.data(); }

    // --- image-browser data source and delegate
    int numberOfItemsInImageBrowser(appkit::ImageBrowserView& browser) override;
    appkit::ImageBrowserItem* imageBrowserItemAtIndex(appkit::ImageBrowserView& browser, int index) override;
    std::optional<bool> imageBrowserWriteItems(appkit::ImageBrowserView& browser, const QList<int>& indexes, QMimeData& data) override;
    void imageBrowserSelectionDidChange(appkit::ImageBrowserView& browser) override;
    std::optional<bool> imageBrowserAcceptFiles(appkit::ImageBrowserView& browser, const QStringList& paths) override;
    // Removes the items at indexes of the shown list and saves the list.
    void removeItemsAtIndexes(const QList<int>& shownIndexes);
    // Makes a host image's file for dragging it out: the item takes the file and becomes type 6.
    // Answers the file's path, or empty (a host image without a file is not dragged).
    QString fileForDragging(int shownIndex);

private:
    enum class FilterKind { None, Name, Group, Category };
    void buildMenus();
    void applyFilter();
    void reload();
    int fullIndexForShownIndex(int shownIndex) const;

    IFImageBrowserControllerDelegate* m_delegate = nullptr;
    QPointer<appkit::ImageBrowserView> m_view;
    std::vector<std::unique_ptr<IFImageObject>> m_images;
    QList<IFImageObject*> m_current;
    QStringList m_groups;
    QStringList m_categories;
    appkit::ArrayController m_imageArrayController;
    QPointer<QWidget> m_editInfoView;
    QPointer<appkit::Popover> m_editInfoWindow;
    FilterKind m_filterKind = FilterKind::None;
    QString m_filterText;
};
