#include "IFLayerMaskRenderState.h"

#include "CanvoraBitmapContexts.h"
#include "ci/Context.h"
#include "ci/VipsSupport.h"

#include <cmath>
#include <limits>

using foundation::Rect;

IFLayerMaskRenderState::IFLayerMaskRenderState(const IFLayer& layer, float scale, ci::Image maskedPicture)
    : IFLayerRenderState(layer, scale), m_maskedPicture(std::move(maskedPicture))
{
}

namespace {

// A whole number of pixels from a product that may be anything: 0 for what is not a positive,
// finite number or does not fit.
int wholePixels(double value)
{
    if (!std::isfinite(value) || value < 1 || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

}  // namespace

QSize IFLayerMaskRenderState::bitmapSize() const
{
    const int width = wholePixels(std::floor(layerFrame().size.width * scale()));
    const int height = wholePixels(std::floor(layerFrame().size.height * scale()));
    if (width == 0 || height == 0)
        return {};
    return QSize(width, height);
}

gfx::Image IFLayerMaskRenderState::CGImageCopy() const
{
    gfx::Image kept = cache()->imageForPictureAtScale(stamp().picture, scale());
    if (!kept.isNull())
        return kept;
    const gfx::Image bitmap = render();
    cache()->store(bitmap, scale(), stamp());
    return bitmap;
}

gfx::Image IFLayerMaskRenderState::render() const
{
    const double s = scale();
    const Rect frame = layerFrame();
    const QSize size = bitmapSize();
    if (size.isEmpty())
        return {};
    ci::Context::Options options;
    options.useSoftwareRenderer = useSoftwareRenderer();
    options.workingColorSpace = colorSpace();
    options.outputColorSpace = colorSpace();

    // What the bitmap covers: the picture's extent, or the frame at the scale for a picture
    // without bounds.
    Rect from = m_maskedPicture.extent();
    if (from.isNull() || from.isInfinite())
        from = Rect(0, 0, std::ceil(frame.size.width * s), std::ceil(frame.size.height * s));

    if (useSoftwareRenderer()) {
        if (m_maskedPicture.isNull())
            return {};
        return ci::Context(options).createCGImage(m_maskedPicture, from, ci::Context::Format::RGBA16, colorSpace());
    }
    // A picture that fills the bitmap exactly is rendered as the bitmap itself: drawing it into a
    // cleared bitmap of its size would give the same pixels through a second full-size copy.
    const ci::PixelRect region = ci::VipsSupport::enclosingPixels(from);
    if (!m_maskedPicture.isNull() && colorSpace().model() == gfx::ColorSpace::Model::RGB &&
        region.width == size.width() && region.height == size.height()) {
        gfx::Image direct = ci::Context(options).createCGImage(m_maskedPicture, from, ci::Context::Format::RGBA8, colorSpace());
        if (!direct.isNull())
            return direct;
    }
    std::unique_ptr<gfx::Context> context = CGContextCreateBitmapContextWithSize(colorSpace(), size.width(), size.height(), 8);
    if (!context)
        return {};
    if (!m_maskedPicture.isNull()) {
        std::unique_ptr<ci::Context> drawing = ci::Context::contextWithGfxContext(*context, options);
        if (drawing)
            drawing->drawImage(m_maskedPicture, {0, 0}, from);
    }
    return context->makeImage();
}
