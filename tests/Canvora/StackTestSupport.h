#pragma once
// Layers with solid pictures, placed as a stack places them, and pixel reading of composites.
#include "IFLayerImage.h"
#include "gfx/Image.h"

#include <QColor>
#include <QImage>

#include <memory>

namespace stacktest {

// A solid picture in device RGB (the stack's own space, so nothing is matched on the way).
inline gfx::Image solidPicture(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return gfx::Image(image, gfx::ColorSpace::deviceRGB());
}

// An image layer of its picture's own size with its lower-left corner at (x, y).
inline std::unique_ptr<IFLayerImage> pictureLayer(int width, int height, const QColor& colour, double x = 0, double y = 0)
{
    auto layer = std::make_unique<IFLayerImage>(foundation::Size());
    layer->setCGImage(solidPicture(width, height, colour));
    layer->setOrigin({x, y});
    return layer;
}

// The pixel at (x, y) of a bitmap, y up, as components from 0 to 1.
inline QColor pixelAt(const gfx::Image& bitmap, int x, int y)
{
    const QImage& image = bitmap.qimage();
    return image.pixelColor(x, image.height() - 1 - y);
}

}  // namespace stacktest
