/*
 * Shows a data source's items as a zoomable grid of thumbnails and handles selection, dragging out
 * and dropping in. Painting a cell asks thumbnailFor; a miss shows a placeholder and queues the
 * row. A zero-delay timer then makes the queued pictures in batches, stores them in m_thumbnails
 * and signals the row, which paints again and now finds its picture. The queue holds row numbers,
 * so reloadData must be called when the source's items change. These steps run on the widget's
 * thread; the reading of files is spread over the pool.
 */
#include "appkit/widgets/ImageBrowserView.h"

#include "appkit/FileDragData.h"
#include "appkit/ThumbnailMaker.h"
#include "foundation/ThreadPool.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace appkit {

namespace {

constexpr int kSmallestCell = 48;
constexpr int kLargestCell = 256;
// The thumbnails are made at the largest cell size, so zooming never makes them again.
constexpr int kThumbnailSide = kLargestCell;

}  // namespace

ImageBrowserDataSource::~ImageBrowserDataSource() = default;

std::optional<bool> ImageBrowserDataSource::imageBrowserWriteItems(ImageBrowserView&, const QList<int>&, QMimeData&)
{
    return std::nullopt;
}

ImageBrowserDelegate::~ImageBrowserDelegate() = default;

class ImageBrowserView::Model : public QAbstractListModel {
public:
    explicit Model(ImageBrowserView* view) : QAbstractListModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A list model has no children, so a valid parent must answer 0. A negative count from the
        // source also becomes 0.
        if (parent.isValid() || !m_view->m_dataSource)
            return 0;
        return std::max(0, m_view->m_dataSource->numberOfItemsInImageBrowser(*m_view));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        ImageBrowserItem* item = itemAt(index.row());
        if (!item)
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item->imageTitle();
        if (role == Qt::DecorationRole) {
            const QImage thumbnail = m_view->thumbnailFor(index.row());
            const int side = m_view->cellSide();
            // Every cell shows a square of the cell's size, the picture fitted inside.
            QPixmap cell(side, side);
            cell.fill(Qt::transparent);
            QPainter painter(&cell);
            if (thumbnail.isNull()) {
                painter.fillRect(cell.rect().adjusted(4, 4, -4, -4), QColor(128, 128, 128, 60));
            } else {
                // At side 152, a 256 by 128 thumbnail is fitted to 152 by 76 and starts 38 pixels
                // down. Pictures smaller than the cell are enlarged to fit it.
                const QSize fitted = thumbnail.size().scaled(side, side, Qt::KeepAspectRatio);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRect(QPoint((side - fitted.width()) / 2, (side - fitted.height()) / 2), fitted), thumbnail);
            }
            return cell;
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The view starts a drag only from items that carry this flag.
        return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
    }

    ImageBrowserItem* itemAt(int row) const
    {
        // Queued rows and callers' indexes may be out of range by now, so the bounds are tested at
        // each lookup.
        if (!m_view->m_dataSource || row < 0 || row >= rowCount())
            return nullptr;
        return m_view->m_dataSource->imageBrowserItemAtIndex(*m_view, row);
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row) { Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole}); }

private:
    ImageBrowserView* m_view;
};

ImageBrowserView::ImageBrowserView(QWidget* parent)
    : QListView(parent), m_model(new Model(this))
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    // Drops reach an item view through its viewport.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // setModel creates the selection model, so the connection below must come after it.
    setModel(m_model);
    setZoomValue(m_zoom);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_delegate)
            m_delegate->imageBrowserSelectionDidChange(*this);
    });
}

ImageBrowserView::~ImageBrowserView() = default;

void ImageBrowserView::setDataSource(ImageBrowserDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void ImageBrowserView::reloadData()
{
    // Queued rows may stand for other items after the reload. The finished thumbnails stay, as
    // their keys name the item and version and not the row.
    m_pending.clear();
    m_model->reset();
    scheduleThumbnails();
}

int ImageBrowserView::cellSide() const
{
    // Zoom 0 gives 48, 0.5 gives 152 and 1 gives 256.
    return int(std::lround(kSmallestCell + (kLargestCell - kSmallestCell) * m_zoom));
}

void ImageBrowserView::setZoomValue(double zoom)
{
    m_zoom = std::clamp(zoom, 0.0, 1.0);
    const int side = cellSide();
    setIconSize(QSize(side, side));
    setGridSize(QSize(side + 16, side + fontMetrics().height() + 16));
    // Cells are drawn at cellSide(), so the view has to fetch them again.
    m_model->reset();
}

QList<int> ImageBrowserView::selectionIndexes() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ImageBrowserView::setSelectionIndexes(const QList<int>& indexes)
{
    QItemSelection selection;
    // Rows outside the list are skipped, and an empty list clears the selection.
    for (int row : indexes)
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row), m_model->index(row));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QString ImageBrowserView::cacheKey(const ImageBrowserItem& item) const
{
    // Version 3 of item "a" is stored as "a#3"; a new version misses the cache and is made afresh.
    return item.imageUID() + QLatin1Char('#') + QString::number(item.imageVersion());
}

ImageBrowserItem* ImageBrowserView::itemAtIndex(int index) const
{
    return m_model->itemAt(index);
}

QImage ImageBrowserView::cachedThumbnail(int index) const
{
    const ImageBrowserItem* item = m_model->itemAt(index);
    return item ? m_thumbnails.value(cacheKey(*item)) : QImage();
}

QImage ImageBrowserView::thumbnailFor(int row)
{
    ImageBrowserItem* item = m_model->itemAt(row);
    if (!item)
        return {};
    const auto it = m_thumbnails.constFind(cacheKey(*item));
    // A null image found here counts as a hit, so a picture that could not be made is not tried
    // again until its key changes.
    if (it != m_thumbnails.constEnd())
        return *it;
    // A row can be painted several times before its batch runs, but is queued once.
    if (!m_pending.contains(row)) {
        m_pending << row;
        scheduleThumbnails();
    }
    return {};
}

void ImageBrowserView::scheduleThumbnails()
{
    if (m_batchScheduled || m_pending.isEmpty())
        return;
    // Keeps one timer in flight however many rows ask. It is cleared when the timer fires, so rows
    // left over or queued meanwhile can schedule the next batch.
    m_batchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_batchScheduled = false;
        // A batch takes as many rows as the pool has threads, since the widget's thread waits for
        // it.
        makeThumbnailBatch(foundation::ThreadPool::shared().threadCount());
        scheduleThumbnails();
    });
}

void ImageBrowserView::makePendingThumbnails()
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        thumbnailFor(row);
    // The timer started by thumbnailFor can still fire later; it then finds these rows gone from
    // the queue.
    makeThumbnailBatch(int(m_pending.size()));
}

void ImageBrowserView::makeThumbnailBatch(int maximum)
{
    // One batch at a time, so events are handled between batches.
    const QList<int> rows = m_pending.mid(0, maximum);
    // The rows leave the queue before the work starts: 10 queued rows with a maximum of 4 leave 6.
    m_pending = m_pending.mid(rows.size());
    QStringList paths;
    QList<int> fileRows;
    for (int row : rows) {
        ImageBrowserItem* item = m_model->itemAt(row);
        if (!item)
            continue;
        if (const QString path = item->imageRepresentationPath(); !path.isEmpty()) {
            paths << path;
            // fileRows and paths grow together, so made[i] belongs to fileRows[i].
            fileRows << row;
        } else {
            // Images in memory are scaled here at once, while files are gathered to run together.
            // The picture is stored before the row is signalled, or a repaint would miss it and
            // queue the row again.
            m_thumbnails.insert(cacheKey(*item), ThumbnailMaker::thumbnailForImage(item->imageRepresentationImage(), kThumbnailSide));
            m_model->rowChanged(row);
        }
    }
    const std::vector<QImage> made = ThumbnailMaker::thumbnailsForFiles(paths, kThumbnailSide);
    for (qsizetype i = 0; i < fileRows.size(); ++i) {
        if (ImageBrowserItem* item = m_model->itemAt(fileRows[i])) {
            m_thumbnails.insert(cacheKey(*item), made[size_t(i)]);
            m_model->rowChanged(fileRows[i]);
        }
    }
}

void ImageBrowserView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_delegate)
        m_delegate->imageBrowserCellWasDoubleClicked(*this, index.row());
    QListView::mouseDoubleClickEvent(event);
}

void ImageBrowserView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!indexAt(event->pos()).isValid() && m_delegate)
        m_delegate->imageBrowserBackgroundWasRightClicked(*this, event->pos());
}

void ImageBrowserView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void ImageBrowserView::dragMoveEvent(QDragMoveEvent* event)
{
    // Files from elsewhere only; the browser's own items are not dropped back onto it.
    if (event->source() != this && FileDragData::hasFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageBrowserView::dropEvent(QDropEvent* event)
{
    const QStringList files = FileDragData::filesFromMimeData(event->mimeData());
    const QModelIndex at = indexAt(event->position().toPoint());
    // Set before the delegate is asked. A drop on empty space counts as the position after the
    // last row.
    m_dropIndex = at.isValid() ? at.row() : m_model->rowCount();
    // No answer from the delegate counts as a refusal.
    const bool accepted = m_delegate && !files.isEmpty() && m_delegate->imageBrowserAcceptFiles(*this, files).value_or(false);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageBrowserView::startDrag(Qt::DropActions)
{
    const QList<int> rows = selectionIndexes();
    if (rows.isEmpty() || !m_dataSource)
        return;
    std::unique_ptr<QMimeData> data = std::make_unique<QMimeData>();
    const std::optional<bool> written = m_dataSource->imageBrowserWriteItems(*this, rows, *data);
    // There are three answers: no value lets the browser drag the items' own files, false cancels
    // the drag, and true sends what the source wrote.
    if (!written) {
        QStringList files;
        for (int row : rows)
            if (ImageBrowserItem* item = m_model->itemAt(row); item && !item->imageRepresentationPath().isEmpty())
                files << item->imageRepresentationPath();
        data = FileDragData::mimeDataForFiles(files);
        if (files.isEmpty())
            return;
    } else if (!*written) {
        return;
    }
    const QImage thumbnail = thumbnailFor(rows.first());
    // A 256 by 128 thumbnail becomes 64 by 32. If none is made yet, the drag starts without a
    // picture.
    const QPixmap picture = thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail.scaled(64, 64, Qt::KeepAspectRatio));
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->setPixmap(picture);
    drag->exec(Qt::CopyAction);
}

}  // namespace appkit
