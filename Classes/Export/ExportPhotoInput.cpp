/*
 * Wraps decoded pixels as an image without copying them, and works out the output size for a limit
 * on the longer side.
 */
#include "ExportPhotoInput.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>

#include "gfx/ColorSpace.h"
#include "imageio/VipsImageBridge.h"

gfx::Image ExportPhotoInput::imageFromDecoded(const PrefetchedPhoto& photo)
{
    if (!photo.pixels || photo.width <= 0 || photo.height <= 0 || (photo.channels != 1 && photo.channels != 4))
        return {};
    const bool grey = photo.channels == 1;
    const gfx::ColorSpace space =
        imageio::VipsImageBridge::colorSpaceFor(QByteArray::fromStdString(photo.iccProfile), grey);
    // The image holds a copy of the owner of the decoded memory. Alpha is 255 everywhere, so the
    // straight pixels are also premultiplied.
    auto* owner = new std::shared_ptr<unsigned char>(photo.pixels);
    // The holder keeps the buffer alive until the last copy of this QImage is gone, so `photo` may
    // go first.
    const QImage image(photo.pixels.get(), photo.width, photo.height, qsizetype(photo.bytesPerRow),
                       grey ? QImage::Format_Grayscale8 : QImage::Format_RGBA8888_Premultiplied,
                       [](void* held) { delete static_cast<std::shared_ptr<unsigned char>*>(held); }, owner);
    if (image.isNull()) {
        // A null image never runs the cleanup function, so the holder is freed here.
        delete owner;
        return {};
    }
    return gfx::Image(image, space, photo.progress);
}

foundation::Size ExportPhotoInput::fittedSize(const foundation::Size& size, int longSide)
{
    const double longer = std::max(size.width, size.height);
    // 6000 x 4000 with a limit of 2048 gives a factor of about 0.341 and so 2048 x 1365. A zero
    // size never reaches the division.
    const double f = longSide > 0 && longSide < longer ? longSide / longer : 1;
    return {std::round(size.width * f), std::round(size.height * f)};
}
