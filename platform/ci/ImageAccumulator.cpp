/*
 * Allocates a 16-bit premultiplied buffer for a whole-pixel extent and renders images into it in
 * software, clipped to that extent. The extent's origin links the two coordinate systems:
 * snapshots are shifted out by it, and render positions are taken relative to it.
 */
#include "ImageAccumulator.h"

#include "Context.h"
#include "VipsSupport.h"

namespace ci {

namespace {
constexpr qint64 kMaximumPixels = qint64(1) << 30;
}

std::unique_ptr<ImageAccumulator> ImageAccumulator::make(const foundation::Rect& extent)
{
    const PixelRect pixels = VipsSupport::enclosingPixels(extent);
    // Widened to 64 bits before multiplying: 65536 × 65536 would overflow an int and slip past the
    // limit.
    if (pixels.isEmpty() || qint64(pixels.width) * pixels.height > kMaximumPixels)
        return nullptr;
    QImage buffer(pixels.width, pixels.height, QImage::Format_RGBA64_Premultiplied);
    if (buffer.isNull())
        return nullptr;
    // QImage leaves new pixels uninitialised, so without this the first snapshot would show
    // garbage.
    buffer.fill(Qt::transparent);
    return std::unique_ptr<ImageAccumulator>(new ImageAccumulator(pixels.toRect(), buffer));
}

ImageAccumulator::ImageAccumulator(const foundation::Rect& extent, QImage buffer)
    : m_extent(extent), m_buffer(std::move(buffer))
{
}

Image ImageAccumulator::image() const
{
    // The QImage is shared copy-on-write, so this snapshot survives later changes.
    return Image(m_buffer).imageByApplyingTransform(
        foundation::AffineTransform::makeTranslation(m_extent.origin.x, m_extent.origin.y));
}

void ImageAccumulator::setImage(const Image& image)
{
    setImage(image, m_extent);
}

void ImageAccumulator::setImage(const Image& image, const foundation::Rect& dirtyRect)
{
    const PixelRect area = VipsSupport::intersect(VipsSupport::enclosingPixels(dirtyRect),
                                                  VipsSupport::enclosingPixels(m_extent));
    if (area.isEmpty())
        return;
    Context::Options options;
    options.useSoftwareRenderer = true;
    const Context context(options);
    const Image source = image.isNull() ? Image::emptyImage() : image;
    // Offsets count from the extent's left and bottom edges: with origin (10, 20), an area at (14,
    // 26) lands at (4, 6).
    context.renderInto(source, area.toRect(), m_buffer, area.x - int(m_extent.origin.x), area.y - int(m_extent.origin.y));
}

void ImageAccumulator::clear()
{
    m_buffer.fill(Qt::transparent);
}

}  // namespace ci
