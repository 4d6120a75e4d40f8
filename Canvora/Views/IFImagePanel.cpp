/*
 * Loads two lists of images and shows one at a time in a table, keeping an array controller and
 * the table in step. The two vectors own the items, the controller gets plain pointers to the list
 * on show, and the table model reads its rows straight from the controller. A segment change ends
 * in showList, which fills the controller first, then resets the model and puts the selection
 * back. The user's selection travels the other way through selectionFromTable, and a flag
 * separates the two directions. Drags take their file from the controller's selection.
 */
#include "IFImagePanel.h"

#include "IFImageBrowser.h"

#include "appkit/FileDragData.h"
#include "appkit/widgets/SegmentedControl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPixmap>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPreviewSide = 32;

}  // namespace

// The arranged objects of the panel's controller, one row each: the preview and name, the group and
// the layer category. Drags carry the panel's selected file.
class IFImagePanel::TableModel : public QAbstractTableModel {
public:
    explicit TableModel(IFImagePanel& panel) : m_panel(panel) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table has no child rows, so a valid parent answers 0, as Qt expects of flat models.
        return parent.isValid() ? 0 : m_panel.m_imageArrayController.count();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is an index into the controller's arranged objects, so the controller must hold
        // the list on show before the table asks for data.
        auto* item = qobject_cast<IFImageObject*>(m_panel.m_imageArrayController.objectAt(index.row()));
        if (!item)
            return {};
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return item->imageTitle();
            case 1:
                return item->group();
            default:
                return item->layerCategory();
            }
        }
        if (role == Qt::DecorationRole && index.column() == 0) {
            const QImage preview = item->previewImage();
            if (preview.isNull())
                return {};
            // The longer side becomes 32 and the ratio is kept, so a 64 by 32 preview is drawn 32
            // by 16.
            return QPixmap::fromImage(preview.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        if (role == Qt::ToolTipRole)
            return item->description();
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const titles[] = {"Name", "Group", "Category"};
        return section >= 0 && section < 3 ? QString::fromLatin1(titles[section]) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    }
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    QMimeData* mimeData(const QModelIndexList&) const override
    {
        // The indexes Qt passes are ignored: the file comes from the controller's selection, so
        // one file is carried even when several rows are dragged. A null answer makes Qt's item
        // view start no drag; otherwise the caller takes ownership of the released data.
        auto data = std::make_unique<QMimeData>();
        return m_panel.writeSelectionToPasteboard(*data) ? data.release() : nullptr;
    }
    // Nothing happens between the two calls because the rows live in the controller, which
    // showList has already filled. The reset makes the view read everything again and also clears
    // its selection, which showList then restores.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    IFImagePanel& m_panel;
};

IFImagePanel::IFImagePanel(QObject* parent)
    : QObject(parent)
{
}

// A view that was given a parent belongs to that parent and is left alone. The QPointer reads null
// if the view has already been destroyed, so it is not deleted twice.
IFImagePanel::~IFImagePanel()
{
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void IFImagePanel::awakeFromNib()
{
    const QString content = IFImageObject::contentFolder() + QLatin1Char('/');
    // The lists are read again on each call while the widgets are built once. Clearing destroys
    // the old items, so the showList call at the end is what gives the controller pointers to the
    // new ones.
    m_frames.clear();
    m_textures.clear();
    IFImageBrowser::appendImagesWithContentsOfFile(content + QLatin1String(kFramesList), m_frames);
    IFImageBrowser::appendImagesWithContentsOfFile(content + QLatin1String(kTexturesList), m_textures);

    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("imagePanel"));
        auto* layout = new QVBoxLayout(m_view);
        m_segments = new appkit::SegmentedControl;
        m_segments->setObjectName(QStringLiteral("imageSegmentControl"));
        m_segments->setSegmentCount(2);
        m_segments->setLabel(QStringLiteral("Frames"), FramesSegment);
        m_segments->setLabel(QStringLiteral("Textures"), TexturesSegment);
        m_segments->setMinimumSize(160, 22);
        m_segments->setTarget(this);
        // The action is found by name, so this text has to match the Q_INVOKABLE method in the
        // header.
        m_segments->setAction("segmentChanged");
        layout->addWidget(m_segments, 0, Qt::AlignHCenter);

        m_table = new QTableView;
        m_table->setObjectName(QStringLiteral("imageTableView"));
        m_model = new TableModel(*this);
        // setModel does not take ownership, so the table is made the model's parent and deletes
        // it.
        m_model->setParent(m_table);
        m_table->setModel(m_model);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_table->setDragEnabled(true);
        m_table->setDragDropMode(QAbstractItemView::DragOnly);
        m_table->setDefaultDropAction(Qt::CopyAction);
        m_table->setIconSize(QSize(kPreviewSide, kPreviewSide));
        m_table->verticalHeader()->hide();
        m_table->verticalHeader()->setDefaultSectionSize(kPreviewSide + 4);
        m_table->horizontalHeader()->setStretchLastSection(true);
        m_table->setColumnWidth(0, 180);
        m_table->setColumnWidth(1, 100);
        layout->addWidget(m_table, 1);
        // setModel installs a new selection model, so this connection has to come after it.
        // Setting another model later would need a new connection.
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &IFImagePanel::selectionFromTable);
    }
    showList(FramesSegment);
}

void IFImagePanel::segmentChanged(QObject*)
{
    if (m_segments)
        imageTypeChanged(m_segments->selectedSegment());
}

void IFImagePanel::imageTypeChanged(int segment)
{
    // Any value other than 0 means textures, so -1 or 5 shows them too.
    showList(segment == FramesSegment ? FramesSegment : TexturesSegment);
}

void IFImagePanel::showList(int segment)
{
    m_shownSegment = segment;
    const auto& list = segment == FramesSegment ? m_frames : m_textures;
    QList<QObject*> content;
    for (const std::unique_ptr<IFImageObject>& item : list)
        content << item.get();
    m_imageArrayController.setContent(content);
    if (m_segments && m_segments->selectedSegment() != segment)
        m_segments->setSelectedSegment(segment);
    // Before awakeFromNib has built the table, only the segment and the controller's content
    // change.
    if (!m_model)
        return;
    // The table shows the new list with the controller's selection.
    m_syncingSelection = true;
    m_model->reset();
    QItemSelection selection;
    // Each row is selected across all three columns, because selectedRows, used in
    // selectionFromTable, reports only rows whose every column is selected.
    for (int row : m_imageArrayController.selectionIndexes())
        selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    // This emits selectionChanged, and the flag makes selectionFromTable return instead of writing
    // the table's state back into the controller.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void IFImagePanel::selectionFromTable()
{
    if (m_syncingSelection || !m_table)
        return;
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    // Qt promises no row order here, so picking row 4 and then row 1 still hands the controller 1,
    // 4.
    std::sort(rows.begin(), rows.end());
    m_imageArrayController.setSelectionIndexes(rows);
}

QString IFImagePanel::selectedImageFilename() const
{
    QList<int> selected = m_imageArrayController.selectionIndexes();
    // This check must stay ahead of min_element, whose result on an empty list cannot be
    // dereferenced.
    if (selected.isEmpty())
        return {};
    // The lowest index wins whatever the order of selection: 5 and 2 give the item of row 2.
    const auto* item = qobject_cast<IFImageObject*>(m_imageArrayController.objectAt(*std::min_element(selected.begin(), selected.end())));
    return item ? item->imageFilename() : QString();
}

bool IFImagePanel::writeSelectionToPasteboard(QMimeData& data) const
{
    const QString file = selectedImageFilename();
    if (file.isEmpty())
        return false;
    data.setUrls(appkit::FileDragData::mimeDataForFiles({file})->urls());
    return true;
}
