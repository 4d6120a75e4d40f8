/*
 * Turns two rectangles in y-down browser coordinates into a y-up layer, either an outline of the
 * cell's size or a holder with a square at the picture's place.
 */
#include "IFImageBrowserCell.h"

IFImageBrowserCell::IFImageBrowserCell(const QRectF& frame, const QRectF& imageFrame)
    : m_frame(frame), m_imageFrame(imageFrame)
{
}

QRectF IFImageBrowserCell::selectionFrame() const
{
    // The 3 points equal the selection border's width set in layerForType.
    return m_imageFrame.adjusted(-3, -3, 3, 3);
}

std::shared_ptr<appkit::Layer> IFImageBrowserCell::layerForType(LayerType type) const
{
    if (type != LayerType::Placeholder && type != LayerType::Selection)
        return nullptr;
    auto layer = appkit::Layer::make();
    layer->setAnchorPoint({0, 0});
    layer->setFrame(foundation::Rect(0, 0, m_frame.width(), m_frame.height()));
    if (type == LayerType::Selection) {
        layer->setBorderColor(QColor::fromRgbF(0.16f, 0.64f, 0.99f, 1.0f));
        layer->setBorderWidth(3);
        layer->setCornerRadius(4);
        return layer;
    }
    // The picture's place relative to the cell, y up.
    const double x = m_imageFrame.x() - m_frame.x();
    const double yDown = m_imageFrame.y() - m_frame.y();
    // Flips the picture's bottom edge into a height above the cell's bottom. In a cell 100 high, a
    // picture 60 high starting 10 below the top gets y = 100 − (10 + 60) = 30.
    const double y = m_frame.height() - (yDown + m_imageFrame.height());
    auto place = appkit::Layer::make();
    place->setAnchorPoint({0, 0});
    place->setFrame(foundation::Rect(x, y, m_imageFrame.width(), m_imageFrame.height()));
    place->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.3f));
    place->setBorderColor(QColor::fromRgbF(1, 1, 1, 0.9f));
    place->setBorderWidth(2);
    // The outer layer keeps the cell's size and has no colours of its own; only this sublayer
    // carries the square.
    layer->addSublayer(place);
    return layer;
}
