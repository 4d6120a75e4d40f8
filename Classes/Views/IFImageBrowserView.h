#pragma once
// The inspectors' image browser: its cells (IFImageBrowserCell) draw a placeholder until an item's
// thumbnail is made and a blue frame around a selected item's picture.
#include "IFImageBrowserCell.h"

#include "appkit/widgets/ImageBrowserView.h"

#include <memory>

class IFImageBrowserView : public appkit::ImageBrowserView {
    Q_OBJECT
public:
    explicit IFImageBrowserView(QWidget* parent = nullptr);

    // A new cell for the item at an index, with the frames it is drawn in now.
    std::unique_ptr<IFImageBrowserCell> newCellForRepresentedItem(int index) const;

private:
    class CellDelegate;
};
