/*
 * Connects the image layer's geometry and pixel formats to libvips. The rectangle functions turn
 * y-up working areas into whole pixels, and place crops, pads or stretches an image onto such an
 * area while flipping y. The depth conversions take their scale from unitValue, so 8-bit, 16-bit
 * and float images agree on what 1.0 is. Emptying the operation cache takes two steps: a request
 * only sets an atomic flag, and a later call from outside libvips' callbacks does the work.
 */
#include "VipsSupport.h"

#include "foundation/Log.h"
#include "imageio/VipsRuntime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace ci {

bool VipsSupport::initialise()
{
    // One start for the whole process, with the image readers' choice of modules.
    return imageio::VipsRuntime::ensureStarted();
}

namespace {
std::atomic<bool> cacheEmptyRequested{false};
}

void VipsSupport::requestEmptyOperationCache()
{
    cacheEmptyRequested = true;
}

void VipsSupport::emptyOperationCacheIfRequested()
{
    // Reading and clearing in one step lets a single thread act on a request, while one that
    // arrives during the emptying stays set for the next call.
    if (cacheEmptyRequested.exchange(false))
        emptyOperationCache();
}

void VipsSupport::emptyOperationCache()
{
    // Before the library is started there is nothing in its cache, and starting it to say so would
    // load it on roads that never use it.
    if (!imageio::VipsRuntime::isStarted())
        return;
    // Setting the limit to 0 trims the cache; the configured limit is then put back.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Read once, before the limit is first set to 0; a limit set elsewhere after that is replaced
    // by this value on the next emptying.
    static const int configured = vips_cache_get_max();
    vips_cache_set_max(0);
    vips_cache_set_max(configured);
}

std::optional<VipsSupport::BitmapLayout> VipsSupport::bitmapLayout(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGBA8888_Premultiplied:
        return BitmapLayout{4, VIPS_FORMAT_UCHAR};
    case QImage::Format_RGBA64_Premultiplied:
        return BitmapLayout{4, VIPS_FORMAT_USHORT};
    case QImage::Format_Grayscale8:
        return BitmapLayout{1, VIPS_FORMAT_UCHAR};
    case QImage::Format_Grayscale16:
        return BitmapLayout{1, VIPS_FORMAT_USHORT};
    default:
        return std::nullopt;
    }
}

PixelRect VipsSupport::enclosingPixels(const foundation::Rect& rect)
{
    if (rect.isNull() || rect.isInfinite() || rect.isEmpty())
        return {};
    const foundation::Rect r = rect.standardized();
    // The 1e-6 tolerance absorbs rounding noise: a minimum of 9.9999999 starts at 10, and a
    // maximum of 100.0000001 ends at 100 instead of adding a column.
    const double x0 = std::floor(r.minX() + 1e-6);
    const double y0 = std::floor(r.minY() + 1e-6);
    const double x1 = std::ceil(r.maxX() - 1e-6);
    const double y1 = std::ceil(r.maxY() - 1e-6);
    return {int(x0), int(y0), std::max(0, int(x1 - x0)), std::max(0, int(y1 - y0))};
}

PixelRect VipsSupport::innerPixels(const foundation::Rect& rect)
{
    if (rect.isNull() || rect.isInfinite() || rect.isEmpty())
        return {};
    const foundation::Rect r = rect.standardized();
    const double x0 = std::ceil(r.minX() - 1e-6);
    const double y0 = std::ceil(r.minY() - 1e-6);
    const double x1 = std::floor(r.maxX() + 1e-6);
    const double y1 = std::floor(r.maxY() + 1e-6);
    // A span from 0.2 to 0.8 rounds inwards to 1 and 0, which leaves nothing. Both axes then use
    // the enclosing pixels, even if only one of them collapsed.
    if (x1 <= x0 || y1 <= y0)
        return enclosingPixels(rect);
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

PixelRect VipsSupport::intersect(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.maxX(), b.maxX());
    const int y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect VipsSupport::unite(const PixelRect& a, const PixelRect& b)
{
    // An empty rectangle is left out, as its origin would otherwise stretch the result.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.maxX(), b.maxX());
    const int y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

vips::VImage VipsSupport::place(const vips::VImage& image, const PixelRect& imageRect, const PixelRect& region,
                                VipsExtend extend)
{
    // Working rows grow upwards and libvips rows downwards: the image's top row is its maxY.
    const int left = region.x - imageRect.x;
    // With an image over y 0 to 100 and a region over y 70 to 90, top is 10: the region begins ten
    // rows below the image's first row.
    const int top = imageRect.maxY() - region.maxY();
    if (left == 0 && top == 0 && region.width == image.width() && region.height == image.height())
        return image;
    if (left >= 0 && top >= 0 && left + region.width <= image.width() && top + region.height <= image.height())
        return image.extract_area(left, top, region.width, region.height);
    if (intersect(imageRect, region).isEmpty()) {
        if (extend == VIPS_EXTEND_BLACK)
            return constant(region, {0, 0, 0, 0}).cast(image.format());
        // Libvips only embeds an image that overlaps the output: take the nearest edge row or
        // column (or corner) and stretch it over the region's side first.
        const int x0 = std::clamp(region.x, imageRect.x, imageRect.maxX() - 1);
        // The clamps keep a slice at least one pixel wide: for an image over x 0 to 100 and a
        // region over 120 to 150, x0 is 99 and x1 is 100. The image rectangle must not be empty,
        // since std::clamp needs ordered bounds.
        const int x1 = std::clamp(region.maxX(), imageRect.x + 1, imageRect.maxX());
        const int y0 = std::clamp(region.y, imageRect.y, imageRect.maxY() - 1);
        const int y1 = std::clamp(region.maxY(), imageRect.y + 1, imageRect.maxY());
        PixelRect edgeRect{x0, y0, x1 - x0, y1 - y0};
        // The slice lies within the image, so this call ends in a crop or in the image itself.
        vips::VImage edge = place(image, imageRect, edgeRect);
        const bool besideX = region.maxX() <= imageRect.x || region.x >= imageRect.maxX();
        const bool besideY = region.maxY() <= imageRect.y || region.y >= imageRect.maxY();
        // On an axis where the region lies beside the image the slice is one pixel wide, so
        // zooming by the region's length fills it exactly.
        if (besideX) {
            edge = edge.zoom(region.width, 1);
            edgeRect.x = region.x;
            edgeRect.width = region.width;
        }
        if (besideY) {
            edge = edge.zoom(1, region.height);
            edgeRect.y = region.y;
            edgeRect.height = region.height;
        }
        // The stretched slice now overlaps the region, so this call does not come back to this
        // branch; it only extends the other axis where the region reaches past the image.
        return place(edge, edgeRect, region, extend);
    }
    // embed wants the image's position inside the output, hence the negated offsets: a region
    // starting 5 pixels left of the image has left = -5 and puts the image at x = 5.
    return image.embed(-left, -top, region.width, region.height, vips::VImage::option()->set("extend", extend));
}

vips::VImage VipsSupport::constant(const PixelRect& region, const std::vector<double>& premultipliedRGBA)
{
    // An empty region still gives one pixel, as libvips has no zero-sized images. The cast to
    // float comes first because new_from_image takes over this image's format, and 8 bits would
    // lose the fractions.
    const vips::VImage black =
        vips::VImage::black(std::max(1, region.width), std::max(1, region.height)).cast(VIPS_FORMAT_FLOAT);
    return black.new_from_image(premultipliedRGBA);
}

vips::VImage VipsSupport::transparent(const PixelRect& region)
{
    return constant(region, {0, 0, 0, 0});
}

double VipsSupport::unitValue(const vips::VImage& image)
{
    switch (image.format()) {
    case VIPS_FORMAT_UCHAR:
        return 255.0;
    case VIPS_FORMAT_USHORT:
        return 65535.0;
    // Other formats, float included, are taken to hold 0..1 already.
    default:
        return 1.0;
    }
}

vips::VImage VipsSupport::toFloat(const vips::VImage& image)
{
    if (image.format() == VIPS_FORMAT_FLOAT)
        return image;
    const double unit = unitValue(image);
    if (unit == 1.0)
        return image.cast(VIPS_FORMAT_FLOAT);
    return image.linear(1.0 / unit, 0.0, vips::VImage::option()->set("uchar", false));
}

vips::VImage VipsSupport::toFormat(const vips::VImage& image, VipsBandFormat format)
{
    if (image.format() == format)
        return image;
    if (format == VIPS_FORMAT_FLOAT)
        return toFloat(image);
    // A target that is neither float nor 8-bit is scaled as 16-bit.
    const double unit = format == VIPS_FORMAT_UCHAR ? 255.0 : 65535.0;
    // Scale from whatever depth the image has; the cast clips to the format's range.
    const double scale = unit / unitValue(image);
    // Adding 0.5 makes the truncating cast round to nearest: float 0.5 to 8 bits is 127.5 + 0.5 =
    // 128. From 8 to 16 bits the scale is 257, so 128 becomes 32896.5 and is cut to 32896.
    return image.linear(scale, 0.5).cast(format);
}

VipsBandFormat VipsSupport::commonFormat(const vips::VImage& a, const vips::VImage& b)
{
    // Formats other than the two integer ones share the top rank, and a tie keeps the format of a.
    auto rank = [](VipsBandFormat f) { return f == VIPS_FORMAT_UCHAR ? 0 : f == VIPS_FORMAT_USHORT ? 1 : 2; };
    return rank(a.format()) >= rank(b.format()) ? a.format() : b.format();
}

vips::VImage VipsSupport::toRGBA(const vips::VImage& image)
{
    const double unit = unitValue(image);
    switch (image.bands()) {
    case 1: {
        // Four bands of the same depth; the grey's interpretation would make libvips take 16-bit
        // grey for 8-bit values stored wide (its resamplers then scale it down by 257).
        const vips::VImage rgba = vips::VImage::bandjoin({image, image, image}).bandjoin_const({unit});
        return rgba.copy(vips::VImage::option()->set(
            "interpretation", image.format() == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB));
    }
    case 2: {
        // Band 0 is the grey and band 1 the alpha, which is carried over unchanged.
        const vips::VImage grey = image.extract_band(0);
        return vips::VImage::bandjoin({grey, grey, grey, image.extract_band(1)});
    }
    case 3:
        // Opaque in the image's own depth: 255, 65535 or 1.
        return image.bandjoin_const({unit});
    default:
        // Bands beyond the fourth are dropped.
        return image.bands() == 4 ? image : image.extract_band(0, vips::VImage::option()->set("n", 4));
    }
}

}  // namespace ci
