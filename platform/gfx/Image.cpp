/*
 * Wraps a QImage so that its pixels are in one of four supported formats and a picture with pixels
 * has a colour space. Both constructors convert other formats on the way in; the one taking a
 * progress also keeps what readers need to wait for rows still being written. The format queries
 * derive depth and greyness from the stored QImage alone.
 */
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
    // Depth counts bits per pixel, so Grayscale16, at only 16, needs its own test.
    const bool deep = image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
    // The grey formats hold no alpha, so grey with alpha goes to RGBA.
    const bool gray = pf.colorModel() == QPixelFormat::Grayscale && !image.hasAlphaChannel();
    return Image::formatFor(gray, deep ? 16 : 8);
}

}  // namespace

Image::Image(QImage image, ColorSpace space) : m_space(std::move(space))
{
    if (image.isNull())
        return;
    if (!isSupported(image.format()))
        image = image.convertToFormat(nearestFormat(image));
    m_image = std::move(image);
    // Has to follow the assignment of m_image, which isGray() reads.
    if (m_space.isNull())
        m_space = isGray() ? ColorSpace::deviceGray() : ColorSpace::deviceRGB();
}

Image Image::withDamageFrom(const Image& source) const
{
    Image result = *this;
    // Skipped when both share one progress, which qimage() and isDamaged() already wait for.
    if (source.m_progress && source.m_progress != m_progress)
        result.m_source = source.m_progress;
    return result;
}

Image::Image(QImage image, ColorSpace space, std::shared_ptr<const foundation::RowProgress> progress,
             std::shared_ptr<const void> writer)
    : m_space(std::move(space)), m_writer(std::move(writer))
{
    if (image.isNull())
        return;
    if (!isSupported(image.format())) {
        // Converting reads every row: the producer has to be done first.
        if (progress)
            progress->waitUntilFinished();
        image = image.convertToFormat(nearestFormat(image));
    }
    m_image = std::move(image);
    // Kept even after a conversion, so isDamaged() can still report a producer that stopped early.
    m_progress = std::move(progress);
    if (m_space.isNull())
        m_space = isGray() ? ColorSpace::deviceGray() : ColorSpace::deviceRGB();
}

int Image::bitsPerComponent() const
{
    if (m_image.isNull())
        return 0;
    return (m_image.format() == QImage::Format_RGBA64_Premultiplied || m_image.format() == QImage::Format_Grayscale16) ? 16 : 8;
}

bool Image::isGray() const
{
    return m_image.format() == QImage::Format_Grayscale8 || m_image.format() == QImage::Format_Grayscale16;
}

QImage::Format Image::formatFor(bool gray, int bitsPerComponent)
{
    if (gray)
        return bitsPerComponent == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    return bitsPerComponent == 16 ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied;
}

}  // namespace gfx
