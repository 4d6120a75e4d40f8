#include "gfx/Image.h"

namespace gfx {

namespace {

bool isSupported(QImage::Format f)
{
    return f == QImage::Format_RGBA8888_Premultiplied || f == QImage::Format_RGBA64_Premultiplied
        || f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16;
}

QImage::Format nearestFormat(const QImage& image)
{
    const QPixelFormat pf = image.pixelFormat();
    const bool deep = image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
    const bool gray = pf.colorModel() == QPixelFormat::Grayscale && !image.hasAlphaChannel();
    return Image::formatFor(gray, deep ? 16 : 8);
}

}  // namespace

Image::Image(QImage image, ColorSpace space) : space_(std::move(space))
{
    if (image.isNull())
        return;
    if (!isSupported(image.format()))
        image = image.convertToFormat(nearestFormat(image));
    image_ = std::move(image);
    if (space_.isNull())
        space_ = isGray() ? ColorSpace::deviceGray() : ColorSpace::deviceRGB();
}

Image::Image(QImage image, ColorSpace space, std::shared_ptr<const foundation::RowProgress> progress)
    : space_(std::move(space))
{
    if (image.isNull())
        return;
    if (!isSupported(image.format())) {
        // Converting reads every row: the producer has to be done first.
        if (progress)
            progress->waitUntilFinished();
        image = image.convertToFormat(nearestFormat(image));
    }
    image_ = std::move(image);
    progress_ = std::move(progress);
    if (space_.isNull())
        space_ = isGray() ? ColorSpace::deviceGray() : ColorSpace::deviceRGB();
}

int Image::bitsPerComponent() const
{
    if (image_.isNull())
        return 0;
    return (image_.format() == QImage::Format_RGBA64_Premultiplied || image_.format() == QImage::Format_Grayscale16) ? 16 : 8;
}

bool Image::isGray() const
{
    return image_.format() == QImage::Format_Grayscale8 || image_.format() == QImage::Format_Grayscale16;
}

QImage::Format Image::formatFor(bool gray, int bitsPerComponent)
{
    if (gray)
        return bitsPerComponent == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    return bitsPerComponent == 16 ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied;
}

}  // namespace gfx
