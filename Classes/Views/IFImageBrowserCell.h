#pragma once
// One cell of the inspectors' image browsers: it draws its own placeholder (a translucent white
// square with a light border where the picture will be) and its selection frame (a blue rounded
// outline), as layers of the cell's size. Frames are in the browser's Qt coordinates; the layers
// are y up. Widget-free.
#include "appkit/Layer.h"

#include <QRect>

#include <memory>

class IFImageBrowserCell {
public:
    enum class LayerType { Background, Foreground, Selection, Placeholder };

    // The cell's frame and the frame of its picture (both in the browser's coordinates).
    IFImageBrowserCell(const QRectF& frame, const QRectF& imageFrame);

    QRectF frame() const { return m_frame; }
    QRectF imageFrame() const { return m_imageFrame; }
    // The picture's frame grown by 3 points on every side.
    QRectF selectionFrame() const;
    // The placeholder and selection layers (frame (0, 0, cell size)); none for the other types.
    std::shared_ptr<appkit::Layer> layerForType(LayerType type) const;

private:
    QRectF m_frame;
    QRectF m_imageFrame;
};
