/*
 * Turns lazy images into bitmaps, or draws them into a graphics context. The bitmap routes meet in
 * renderPixels, which builds a libvips pipeline for the region, converts it from working to output
 * colour space, crops it to the target and streams it into the target's memory. createCGImage and
 * drawImage try PhotoResampler first and use that route when it declines. Failures are reported as
 * a null image or false, with libvips errors logged rather than thrown to the caller.
 */
#include "Context.h"

#include "ColorMatching.h"
#include "PhotoResampler.h"
#include "VipsSupport.h"
#include "foundation/Log.h"
#include "gfx/Context.h"

#include <cstring>

namespace ci {

namespace {

// Where copyArea writes: the bitmap's memory and layout, plus the target pixel that receives the
// cropped image's top left corner.
struct SinkTarget {
    uchar* bits;
    qsizetype bytesPerLine;
    int bytesPerPixel;
    int x;
    int top;
};

// Called by libvips for each finished area, in coordinates of the cropped image, so the target
// offset is added here. Rows are copied singly because the two sides have different strides.
// Returning 0 tells libvips to continue.
int copyArea(VipsRegion* region, VipsRect* area, void* a)
{
    const auto* target = static_cast<const SinkTarget*>(a);
    const size_t rowBytes = size_t(area->width) * size_t(target->bytesPerPixel);
    for (int row = 0; row < area->height; ++row) {
        const auto* src = VIPS_REGION_ADDR(region, area->left, area->top + row);
        uchar* dst = target->bits + (target->top + area->top + row) * target->bytesPerLine +
                     (target->x + area->left) * target->bytesPerPixel;
        std::memcpy(dst, src, rowBytes);
    }
    return 0;
}

}  // namespace

QImage Context::render(const Image& image, const foundation::Rect& from, Format format) const
{
    const PixelRect region = VipsSupport::enclosingPixels(from);
    if (image.isNull() || region.isEmpty())
        return {};
    QImage out(region.width, region.height,
               format == Format::RGBA16 ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return {};
    if (!renderPixels(image, region, out, 0, 0, outputColorSpace()))
        return {};
    return out;
}

bool Context::renderInto(const Image& image, const foundation::Rect& from, QImage& target, int x, int y) const
{
    return renderPixels(image, VipsSupport::enclosingPixels(from), target, x, y, outputColorSpace());
}

bool Context::renderPixels(const Image& image, const PixelRect& region, QImage& target, int x, int y,
                           const gfx::ColorSpace& output) const
{
    if (image.isNull() || region.isEmpty() || target.isNull() || !VipsSupport::initialise())
        return false;
    VipsSupport::emptyOperationCacheIfRequested();
    const std::optional<VipsSupport::BitmapLayout> layout = VipsSupport::bitmapLayout(target.format());
    if (!layout) {
        foundation::logMessage("ci::Context: unsupported bitmap format %d", {int(target.format())});
        return false;
    }
    const VipsBandFormat format = layout->format;
    const bool grey = layout->bands == 1;
    // The part of the region that falls inside the target.
    const int top = target.height() - y - region.height;
    // y counts from the bottom edge while bitmap rows count from the top: a region 30 high at y 10
    // in a target 100 high starts at row 60.
    const PixelRect inside = VipsSupport::intersect({x, top, region.width, region.height}, {0, 0, target.width(), target.height()});
    // Lying wholly outside the target is a success with nothing to draw.
    if (inside.isEmpty())
        return true;
    try {
        RenderOptions options;
        options.fullPrecision = m_options.useSoftwareRenderer;
        options.workingColorSpace = workingColorSpace();
        vips::VImage pixels = image.renderRegion(region, options);
        // Out-of-gamut values survive until here, so the output space sees them before clipping.
        if (!grey && ColorMatching::needsConversion(options.workingColorSpace, output))
            pixels = ColorMatching::convert(VipsSupport::toFloat(pixels), options.workingColorSpace, output);
        // A grey target takes luminance straight from the working space values, which is why it
        // skipped the profile conversion above.
        if (grey)
            pixels = VipsSupport::toFloat(pixels).recomb(vips::VImage::new_matrixv(4, 1, 0.2126, 0.7152, 0.0722, 0.0));
        pixels = VipsSupport::toFormat(pixels, format);
        // Translates the visible part back to region coordinates: with x = -5 the crop starts at
        // column 5. libvips evaluates on demand, so cropping before the sink saves computing the
        // hidden pixels.
        pixels = pixels.extract_area(inside.x - x, inside.y - top, inside.width, inside.height);
        // Formats other than 8-bit count as two bytes per band, so four 16-bit bands take 8 bytes.
        SinkTarget sink{target.bits(), target.bytesPerLine(), int(pixels.bands() * (format == VIPS_FORMAT_UCHAR ? 1 : 2)),
                        inside.x, inside.y};
        // The C call reports failure by a nonzero result; throwing brings it to the same handler
        // as errors from the C++ calls. Areas already copied stay in the target when a later one
        // fails.
        if (vips_sink_disc(pixels.get_image(), copyArea, &sink))
            throw vips::VError();
    } catch (const vips::VError& e) {
        foundation::logMessage("ci::Context: rendering failed: %@", {QString::fromUtf8(e.what())});
        return false;
    }
    return true;
}

std::unique_ptr<Context> Context::contextWithGfxContext(gfx::Context& target, const Options& options)
{
    auto context = std::make_unique<Context>(options);
    // The target is held by plain pointer and not owned, so it must outlive this context.
    context->m_target = &target;
    // An output space given in the options takes precedence over the target's own.
    if (context->m_options.outputColorSpace.isNull())
        context->m_options.outputColorSpace = target.colorSpace();
    return context;
}

gfx::ColorSpace Context::workingColorSpace() const
{
    return m_options.workingColorSpace.isNull() ? gfx::ColorSpace::sRGB() : m_options.workingColorSpace;
}

// Falls back from output to working space, and from there to sRGB, so the result is not null
// merely because the options left both unset.
gfx::ColorSpace Context::outputColorSpace() const
{
    return m_options.outputColorSpace.isNull() ? workingColorSpace() : m_options.outputColorSpace;
}

gfx::Image Context::createCGImage(const Image& image, const foundation::Rect& from) const
{
    return createCGImage(image, from, Format::RGBA8, outputColorSpace());
}

gfx::Image Context::createCGImage(const Image& image, const foundation::Rect& from, Format format,
                                  const gfx::ColorSpace& space) const
{
    const PixelRect region = VipsSupport::enclosingPixels(from);
    if (image.isNull() || region.isEmpty())
        return {};
    // Bitmaps are RGB: a grey or unusual target space leaves the values in the working space.
    const gfx::ColorSpace target = space.isNull() ? outputColorSpace() : space;
    // The same space serves for converting the pixels and labelling the image; if the two
    // differed, the colours would be misread.
    const gfx::ColorSpace tagged = target.model() == gfx::ColorSpace::Model::RGB ? target : workingColorSpace();
    if (format == Format::RGBA8) {
        // Only 8-bit requests try this route. A null result leads on to the general pipeline.
        gfx::Image direct = PhotoResampler::render(image, from, *this, tagged);
        if (!direct.isNull())
            return direct;
    }
    QImage pixels(region.width, region.height,
                  format == Format::RGBA16 ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull() || !renderPixels(image, region, pixels, 0, 0, tagged))
        return {};
    return gfx::Image(pixels, tagged);
}

bool Context::drawImage(const Image& image, const foundation::Point& at, const foundation::Rect& from)
{
    const PixelRect region = VipsSupport::enclosingPixels(from);
    // The size comes from the whole pixels covering the source rectangle, so each rendered pixel
    // spans one unit of the target and the image is not scaled.
    return drawImage(image, foundation::Rect(at.x, at.y, region.width, region.height), from);
}

bool Context::drawImage(const Image& image, const foundation::Rect& in, const foundation::Rect& from, gfx::Image* rendered)
{
    // Cleared before any return. It also stays null when PhotoResampler draws directly, so a true
    // result does not promise a rendered image.
    if (rendered)
        *rendered = gfx::Image();
    if (!m_target)
        return false;
    if (PhotoResampler::draw(image, from, *this, *m_target, in))
        return true;
    // Targets deeper than 8 bits get 16-bit pixels. A grey target cannot lend its space to an RGB
    // bitmap, so the working space is used.
    const gfx::Image pixels = createCGImage(image, from, m_target->bitsPerComponent() > 8 ? Format::RGBA16 : Format::RGBA8,
                                            m_target->isGray() ? workingColorSpace() : m_target->colorSpace());
    if (pixels.isNull())
        return false;
    m_target->drawImage(in, pixels);
    if (rendered)
        *rendered = pixels;
    return true;
}

// The colour transforms kept by ColorMatching are not released here.
void Context::clearCaches()
{
    VipsSupport::emptyOperationCache();
}

}  // namespace ci
