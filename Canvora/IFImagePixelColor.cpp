/*
 * Renders a one-by-one rectangle of a lazy image through a software context and scales the
 * sixteen-bit components to the range 0 to 1. Failure at either end, a null image or an empty
 * render, gives no colour. The row length helper stands apart: the read-out does not use it.
 */
#include "IFImagePixelColor.h"

#include "ci/Context.h"
#include "gfx/ColorSpace.h"

#include <QImage>

namespace {
bool isPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }
}  // namespace

std::size_t IFImagePixelColor::rowBytesForWidth(std::size_t width, std::size_t bytesPerPixel)
{
    std::size_t rowBytes = (width * bytesPerPixel + 15) / 16 * 16;
    // 100 pixels of 4 bytes give 400, which stays. 64 pixels give 256, a power of two, so the
    // result is 272. Width 0 passes 0, 16 and 32 and ends at 48.
    while (rowBytes == 0 || isPowerOfTwo(rowBytes))
        rowBytes += 16;
    return rowBytes;
}

std::optional<gfx::Color> IFImagePixelColor::colorAtPoint(const ci::Image& image, const foundation::Point& point)
{
    if (image.isNull())
        return std::nullopt;
    gfx::ColorSpace space = gfx::ColorSpace::display();
    if (space.isNull())
        space = gfx::ColorSpace::genericRGB();
    ci::Context::Options options;
    options.useSoftwareRenderer = true;
    options.workingColorSpace = space;
    options.outputColorSpace = space;
    const ci::Context context(options);
    // Sixteen bits per component keeps the read-out close to the computed value.
    const QImage pixel = context.render(image, foundation::Rect(point.x, point.y, 1, 1), ci::Context::Format::RGBA16);
    if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1)
        return std::nullopt;
    const QRgba64 value = reinterpret_cast<const QRgba64*>(pixel.constScanLine(0))[0];
    return gfx::Color::rgb(value.red() / 65535.0, value.green() / 65535.0, value.blue() / 65535.0,
                           value.alpha() / 65535.0);
}
