/*
 * Holds 8-bit grey pixels in a QImage, sharing grey input, converting opaque input directly and
 * painting input with alpha over black first.
 */
#include "PlanarBuffer.h"

#include <QPainter>

namespace ci {

PlanarBuffer::PlanarBuffer(int width, int height)
{
    // A size of zero or less leaves the image null, which isNull then reports.
    if (width > 0 && height > 0)
        m_image = QImage(width, height, QImage::Format_Grayscale8);
}

PlanarBuffer PlanarBuffer::fromImage(const gfx::Image& image)
{
    if (image.isNull())
        return {};
    const QImage& source = image.qimage();
    if (source.format() == QImage::Format_Grayscale8)
        return PlanarBuffer(source);
    if (!source.hasAlphaChannel())
        return PlanarBuffer(source.convertToFormat(QImage::Format_Grayscale8));
    // Transparent parts read as black, as drawing the image into a black grey bitmap would.
    QImage grey(source.size(), QImage::Format_Grayscale8);
    // A new QImage is uninitialised, and painting blends with what is already there.
    grey.fill(0);
    QPainter painter(&grey);
    painter.drawImage(0, 0, source);
    painter.end();
    return PlanarBuffer(grey);
}

gfx::Image PlanarBuffer::toImage() const
{
    return gfx::Image(m_image, gfx::ColorSpace::deviceGray());
}

}  // namespace ci
