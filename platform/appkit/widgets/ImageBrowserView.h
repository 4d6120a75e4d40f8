#pragma once
// An image browser: a list view in icon mode over a data source (count and items), with zoom
// (the cell size), selection, double clicks, dragging items out and dropping files in. Thumbnails
// are made in batches on the thread pool between events, newest versions only, and kept by
// uid and version.
//
// The data source and delegate are informal protocols: an answer of none means "not answered",
// and the browser then does what the platform does without one.
#include "appkit/ImageBrowserItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStringList>

#include <optional>

class QMimeData;

namespace appkit {

class ImageBrowserView;

class ImageBrowserDataSource {
public:
    virtual ~ImageBrowserDataSource();
    virtual int numberOfItemsInImageBrowser(ImageBrowserView& browser) = 0;
    // The item at an index (not owned; it must live until the next reloadData).
    virtual ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView& browser, int index) = 0;
    // Fills the drag's data for items dragged out; none: the items' files go as a file list.
    virtual std::optional<bool> imageBrowserWriteItems(ImageBrowserView& browser, const QList<int>& indexes, QMimeData& data);
};

class ImageBrowserDelegate {
public:
    virtual ~ImageBrowserDelegate();
    virtual void imageBrowserSelectionDidChange(ImageBrowserView&) {}
    virtual void imageBrowserCellWasDoubleClicked(ImageBrowserView&, int) {}
    virtual void imageBrowserBackgroundWasRightClicked(ImageBrowserView&, QPoint) {}
    // Files dropped on the browser; none (not answered) refuses the drop.
    virtual std::optional<bool> imageBrowserAcceptFiles(ImageBrowserView&, const QStringList&) { return std::nullopt; }
};

class ImageBrowserView : public QListView {
    Q_OBJECT
public:
    explicit ImageBrowserView(QWidget* parent = nullptr);
    ~ImageBrowserView() override;

    void setDataSource(ImageBrowserDataSource* dataSource);
    void setDelegate(ImageBrowserDelegate* delegate) { m_delegate = delegate; }
    // Asks the data source again; thumbnails whose uid and version are unchanged are kept.
    void reloadData();

    // 0 … 1 between the smallest and largest cells.
    double zoomValue() const { return m_zoom; }
    void setZoomValue(double zoom);
    int cellSide() const;

    QList<int> selectionIndexes() const;
    void setSelectionIndexes(const QList<int>& indexes);

    // The item at an index (null outside), and its thumbnail when made (null before; asking does
    // not schedule one).
    ImageBrowserItem* itemAtIndex(int index) const;
    QImage cachedThumbnail(int index) const;

    // Where the files of the drop being delivered go: the item under the pointer, or the end.
    int dropIndex() const { return m_dropIndex; }

    // Makes every missing thumbnail now (the browser otherwise makes them a batch at a time).
    void makePendingThumbnails();
    int pendingThumbnailCount() const { return int(m_pending.size()); }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    class Model;
    friend class Model;
    QImage thumbnailFor(int row);
    void scheduleThumbnails();
    void makeThumbnailBatch(int maximum);
    QString cacheKey(const ImageBrowserItem& item) const;

    Model* m_model;
    ImageBrowserDataSource* m_dataSource = nullptr;
    ImageBrowserDelegate* m_delegate = nullptr;
    double m_zoom = 0.5;
    QHash<QString, QImage> m_thumbnails;
    QList<int> m_pending;
    bool m_batchScheduled = false;
    int m_dropIndex = 0;
};

}  // namespace appkit
