/*
 * Paints each item in two passes: Qt's item delegate draws it, then the layers of a short-lived
 * IFImageBrowserCell go on top. The cell is made anew for each paint from the item's current
 * rectangle and cached thumbnail, so scrolling or a new thumbnail leaves no stale frames behind.
 */
#include "IFImageBrowserView.h"

#include <QPainter>
#include <QStyledItemDelegate>

class IFImageBrowserView::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(IFImageBrowserView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option is const, so a copy loses the selected flag; the original is still read
        // below.
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_Selected;   // the cell draws its own selection
        QStyledItemDelegate::paint(painter, plain, index);
        const std::unique_ptr<IFImageBrowserCell> cell = m_view->newCellForRepresentedItem(index.row());
        if (!cell)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const bool placeholder = m_view->cachedThumbnail(index.row()).isNull();
        // The selection comes second and so lies over the placeholder; a selected item without a
        // thumbnail gets both.
        for (const auto type : {IFImageBrowserCell::LayerType::Placeholder, IFImageBrowserCell::LayerType::Selection}) {
            if ((type == IFImageBrowserCell::LayerType::Placeholder && !placeholder) ||
                (type == IFImageBrowserCell::LayerType::Selection && !selected))
                continue;
            const std::shared_ptr<appkit::Layer> layer = cell->layerForType(type);
            if (!layer)
                continue;
            QRectF area = cell->frame();
            if (type == IFImageBrowserCell::LayerType::Selection) {
                // The frame runs around the picture, 3 points out.
                area = cell->selectionFrame();
                // The layer arrives with the cell's size and must shrink to the picture's frame: a
                // 90 × 60 picture gives 96 × 66.
                layer->setFrame(foundation::Rect(0, 0, area.width(), area.height()));
            }
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // Moves the origin to the area's bottom left and turns y upwards, as the layer
            // expects. The surrounding save and restore keep the flip from the next layer and
            // item.
            painter->translate(area.left(), area.bottom());
            painter->scale(1, -1);
            layer->render(*painter);
            painter->restore();
        }
    }

private:
    IFImageBrowserView* m_view;
};

IFImageBrowserView::IFImageBrowserView(QWidget* parent)
    : appkit::ImageBrowserView(parent)
{
    // The view does not take ownership through this call; the delegate is deleted as its child.
    setItemDelegate(new CellDelegate(this));
}

std::unique_ptr<IFImageBrowserCell> IFImageBrowserView::newCellForRepresentedItem(int index) const
{
    // A row the model does not have yields no cell, and paint then adds nothing.
    const QModelIndex modelIndex = model()->index(index, 0);
    if (!modelIndex.isValid())
        return nullptr;
    const QRectF frame = visualRect(modelIndex);
    // The picture: the thumbnail fitted into the icon square at the top middle of the cell.
    const int side = cellSide();
    const QRectF icon(frame.center().x() - side / 2.0, frame.top() + 2, side, side);
    QRectF image = icon;
    const QImage thumbnail = cachedThumbnail(index);
    if (!thumbnail.isNull()) {
        // The proportions are kept and the result is centred: with a side of 100, a 200 × 100
        // thumbnail becomes 100 × 50, leaving 25 free above and below.
        const QSizeF fitted = QSizeF(thumbnail.size()).scaled(icon.size(), Qt::KeepAspectRatio);
        image = QRectF(icon.center().x() - fitted.width() / 2, icon.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    }
    return std::make_unique<IFImageBrowserCell>(frame, image);
}
