/*
 * Cuts a layer's picture with its mask stack and delivers the result through a render state or
 * straight into a drawing context. Both paths set the render scale first, because the filter
 * chains are built at m_outputScale and not at an argument. The masked picture is kept here and
 * the bitmaps in the shared cache; a changed picture or mask makes both stale, while a new scale
 * drops only the masked picture. The filter objects are reused, so each build overwrites the
 * inputs of the one before.
 */
#include "IFLayerMask.h"

#include "IFFilterMaking.h"
#include "IFLayerClassRegistry.h"
#include "IFLayerMaskRenderState.h"
#include "IFMaskToColorOverlay.h"
#include "ci/Context.h"
#include "foundation/Log.h"
#include "gfx/Context.h"

#include <QPainter>

#include <cmath>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Static initialisation enters the factory under the class name, so a layer can be made from its
// name alone.
const IFLayerClassRegistry::Registration registration("IFLayerMask", [](const Size& contentSize) {
    return std::make_unique<IFLayerMask>(contentSize);
});

const ci::Color kRedOverlay(1, 0, 0, 0.65);
const ci::Color kBlackOverlay(0, 0, 0, 0.65);

std::unique_ptr<ci::Filter> filterWithDefaults(const char* name)
{
    return ifFilterWithDefaults(name);
}

ci::Image outputOf(const ci::Filter* filter)
{
    return ifOutputOf(filter);
}

// A product rounded up in single precision, as the overlay's crop rectangle is.
double ceilSingle(double a, double b)
{
    // Narrowing to float comes before rounding up: 100 × 1.1 is a hair over 110 in double and
    // would give 111, but as a float it is exactly 110.
    return double(std::ceil(float(a * b)));
}

}  // namespace

IFLayerMask::IFLayerMask(const Size& contentSize)
    : IFLayer(contentSize),
      m_maskStack(std::make_unique<IFMaskStack>()),
      m_ciMaskClearColorFilter(filterWithDefaults("CIConstantColorGenerator")),
      m_ciMaskBlendWithMask(filterWithDefaults("CIBlendWithMask")),
      m_ciMaskBlendCrop(filterWithDefaults("CICrop"))
{
    m_maskStack->setDelegate(this);
    // The masks cover the layer's own frame.
    m_maskStack->setContentSize(layerFrame().size);
    // The clear background stays the same for the layer's life, so it is connected once here;
    // where the mask holds the picture back, the blend shows transparency.
    if (m_ciMaskClearColorFilter) {
        m_ciMaskClearColorFilter->setValue(ci::Color(0, 0, 0, 0), QStringLiteral("inputColor"));
        if (m_ciMaskBlendWithMask)
            m_ciMaskBlendWithMask->setValue(m_ciMaskClearColorFilter->outputImage(), QStringLiteral("inputBackgroundImage"));
    }
    // Registration has to come before the next line, which asks for the filter by its name.
    IFMaskToColorOverlay::registerFilter();
    m_ciOverlayColorFilter = filterWithDefaults(IFMaskToColorOverlay::kFilterName);
    if (m_ciOverlayColorFilter)
        m_ciOverlayColorFilter->setValue(kRedOverlay, QStringLiteral("inputOverlayColor"));
}

IFLayerMask::~IFLayerMask()
{
    // The stack's masks must not reach a layer that is going.
    m_maskStack->setDelegate(nullptr);
}

QVariantMap IFLayerMask::layerAttributes() const
{
    QVariantMap attributes = IFLayer::layerAttributes();
    // The stack is written even when it holds no masks; a dictionary without this key removes the
    // masks on reading.
    attributes.insert(QString::fromLatin1(kLayerMaskStack), m_maskStack->maskAttributes());
    return attributes;
}

void IFLayerMask::setLayerAttributes(const QVariantMap& attributes)
{
    setSuppressLayerChanges(true);
    // The base keys go first because the frame they set gives the stack its content size below.
    // That size is set after the masks are read, so the layer's frame has the last word.
    IFLayer::setLayerAttributes(attributes);
    const std::optional<QVariantMap> stack = propertyvalues::readMap(attributes, QString::fromLatin1(kLayerMaskStack));
    if (stack) {
        m_maskStack->setMaskAttributes(*stack);
        m_maskStack->setContentSize(layerFrame().size);
    } else {
        m_maskStack->removeAllMasks();
        // Removing announces nothing of itself; the picture without masks is a new picture.
        markPictureDirty();
    }
    setSuppressLayerChanges(false);
}

void IFLayerMask::setOverlayMode(int mode)
{
    if (mode == m_overlayMode)
        return;
    m_overlayMode = mode;
    // No cache is marked: the overlay is drawn on top and is part of neither the kept bitmap nor
    // the masked picture.
    layerChanged();
}

void IFLayerMask::setLayerSize(const Size& size)
{
    m_maskStack->setContentSize(size);
    IFLayer::setLayerSize(size);
}

void IFLayerMask::setUseSoftwareRenderer(bool on)
{
    // The two renderers make bitmaps of different depth, 16 and 8 bits per component, so one kept
    // from the other renderer must not be answered at the same scale.
    if (on != useSoftwareRenderer()) {
        markDirty();
        markPictureDirty();
    }
    IFLayer::setUseSoftwareRenderer(on);
}

void IFLayerMask::markPictureDirty()
{
    // Both copies must go together. A render state taken earlier carries the older stamp, so its
    // late bitmap is not kept as the current one.
    bitmapCache()->markPictureDirty();
    dropMaskedPicture();
}

void IFLayerMask::setRenderScale(double scale)
{
    // The comparison is exact: 0.1 passed as a float and widened differs from the double 0.1, so
    // switching between bitmap and direct drawing can rebuild the picture.
    if (scale != m_outputScale)
        dropMaskedPicture();
    m_outputScale = scale;
}

std::shared_ptr<const IFLayerRenderState> IFLayerMask::renderStateWithScale(float scale)
{
    // The scale must be set before filterWithMask runs, which reads it for the mask. The state
    // receives the output image, not the filter, whose inputs the next build replaces.
    setRenderScale(double(scale));
    return std::make_shared<IFLayerMaskRenderState>(*this, scale, outputOf(filterWithMask()));
}

gfx::Image IFLayerMask::CGImageCopyWithScale(float scale)
{
    // The check needs no filter work.
    gfx::Image kept = bitmapCache()->imageForPictureAtScale(bitmapCache()->stamp().picture, scale);
    if (!kept.isNull())
        return kept;
    return renderStateWithScale(scale)->CGImageCopy();
}

Point IFLayerMask::drawingRotationCentre(double scale) const
{
    const Rect frame = layerFrame();
    // Half the size is rounded before scaling: x 10 and width 101 give 10 + 51 = 61, so 122 at
    // scale 2, where the unrounded centre would give 121.
    const double cx = frame.origin.x + double(std::round(float(frame.size.width * 0.5)));
    const double cy = frame.origin.y + double(std::round(float(frame.size.height * 0.5)));
    return {double(std::round(float(cx * scale))), double(std::round(float(cy * scale)))};
}

void IFLayerMask::drawLayerInContext(gfx::Context& context, double scale)
{
    const Rect frame = layerFrame();
    if (frame.isEmpty()) {
        foundation::logMessage("%@.drawLayerInContext: layerFrame is empty.\n", {layerClassName()});
        return;
    }
    // A scale that is not a number would place and turn the picture nowhere.
    if (!std::isfinite(scale))
        return;
    ci::Context::Options options;
    options.useSoftwareRenderer = useSoftwareRenderer();
    options.outputColorSpace = colorSpace();
    // Made before the graphics state is saved, so returning here leaves no unmatched save.
    std::unique_ptr<ci::Context> drawing = ci::Context::contextWithGfxContext(context, options);
    if (!drawing)
        return;

    context.saveGState();
    setRenderScale(scale);
    context.setAlpha(opacity());
    context.setBlendMode(blendMode());
    const Point centre = drawingRotationCentre(scale);
    // Moving to the centre, turning and moving back makes the picture turn about its centre
    // instead of the context's origin. The angle is in degrees and negated: 90 becomes -π/2.
    context.translateCTM(centre.x, centre.y);
    context.rotateCTM(-layerRotation() * std::numbers::pi / 180.0);
    context.translateCTM(-centre.x, -centre.y);

    // Reused while scale, picture and masks stay the same; a null result is tried again at the
    // next drawing.
    if (m_maskedImageCache.isNull())
        m_maskedImageCache = outputOf(filterWithMask());
    const Point offset = layerOriginOffset();
    const Point at((frame.origin.x - offset.x) * scale, (frame.origin.y - offset.y) * scale);
    const Rect from(0, 0, frame.size.width, frame.size.height);
    // In the grey mask mode the picture is drawn under the mask only at scale 1; at other scales
    // the mask stands alone.
    if (!m_maskedImageCache.isNull() && (scale == 1.0 || m_overlayMode != kOverlayMask))
        drawing->drawImage(m_maskedImageCache, at, from);
    if (m_overlayMode != kOverlayNone) {
        const ci::Image overlay = outputOf(filterWithMaskOverlay());
        if (!overlay.isNull()) {
            // The overlay ignores the layer's opacity and blend mode, so it stays visible on a
            // faint layer, but it keeps the rotation set above.
            context.setAlpha(1);
            context.setBlendMode(0);
            drawing->drawImage(overlay, at, from);
        }
    }
    context.restoreGState();
}

void IFLayerMask::drawLayerMaskInContext(gfx::Context& context, double)
{
    if (m_overlayMode == kOverlayNone)
        return;
    const ci::Image overlay = outputOf(filterWithMaskOverlay());
    if (overlay.isNull())
        return;
    ci::Context::Options options;
    options.outputColorSpace = colorSpace();
    std::unique_ptr<ci::Context> drawing = ci::Context::contextWithGfxContext(context, options);
    if (!drawing)
        return;
    // The overlay takes the scale of the layer's last render, which the stack has just made.
    const Rect frame = layerFrame();
    const Point offset = layerOriginOffset();
    context.saveGState();
    context.setAlpha(1);
    context.setBlendMode(0);
    drawing->drawImage(overlay, {(frame.origin.x - offset.x) * m_outputScale, (frame.origin.y - offset.y) * m_outputScale},
                       Rect(0, 0, frame.size.width, frame.size.height));
    context.restoreGState();
}

void IFLayerMask::clearCaches()
{
    ci::Context().clearCaches();
}

void IFLayerMask::layerImageFilterChanged()
{
    markPictureDirty();
    layerChanged();
}

ci::Filter* IFLayerMask::finalFilter()
{
    foundation::logMessage("IFLayerMask.finalFilter is nil.\n");
    return nullptr;
}

ci::Filter* IFLayerMask::filterWithMask()
{
    ci::Filter* picture = finalFilter();
    // With nothing to cut, the kind's own filter is returned, so the result may belong to the
    // subclass and not to this class.
    if (!picture || !m_ciMaskBlendWithMask || !m_maskStack->isEnabled() || m_maskStack->maskCount() == 0)
        return picture;
    if (!(m_outputScale > 0)) {
        foundation::logMessage("%@.outputScale is 0.0?\n", {layerClassName()});
        m_outputScale = 1.0;
    }
    m_ciMaskBlendWithMask->setValue(picture->outputImage(), QStringLiteral("inputImage"));
    m_ciMaskBlendWithMask->setValue(m_maskStack->outputImageWithScale(m_outputScale), QStringLiteral("inputMaskImage"));
    return m_ciMaskBlendWithMask.get();
}

ci::Filter* IFLayerMask::filterWithMaskOverlay()
{
    if (!m_ciMaskBlendCrop)
        return nullptr;
    ci::Filter* picture = finalFilter();
    const ci::Image pictureImage = outputOf(picture);
    // A missing or unbounded picture has no usable extent; the crop below then takes its origin
    // from an empty rectangle and its size from the frame.
    const Rect extent = pictureImage.isNull() || pictureImage.isInfinite() ? Rect() : pictureImage.extent();
    const double scale = m_outputScale > 0 ? m_outputScale : 1.0;
    if (m_overlayMode == kOverlayMask) {
        m_ciMaskBlendCrop->setValue(m_maskStack->outputImageWithScale(scale), QStringLiteral("inputImage"));
    } else {
        if (!m_ciOverlayColorFilter)
            return nullptr;
        m_ciOverlayColorFilter->setValue(m_overlayMode == kOverlayBlack ? kBlackOverlay : kRedOverlay,
                                         QStringLiteral("inputOverlayColor"));
        m_ciOverlayColorFilter->setValue(scale == 1.0 ? m_maskStack->outputImage() : m_maskStack->outputImageWithScale(scale),
                                         QStringLiteral("inputImage"));
        m_ciMaskBlendCrop->setValue(m_ciOverlayColorFilter->outputImage(), QStringLiteral("inputImage"));
    }
    const Rect frame = layerFrame();
    // The overlay starts where the picture starts but is sized by the scaled frame, so a mask
    // reaching past the layer is cut off.
    m_ciMaskBlendCrop->setValue(Rect(extent.origin.x, extent.origin.y, ceilSingle(frame.size.width, scale),
                                     ceilSingle(frame.size.height, scale)),
                                QStringLiteral("inputRectangle"));
    return m_ciMaskBlendCrop.get();
}

QImage IFLayerMask::thumbnailMask()
{
    if (m_isThumbnailMaskDirty)
        m_thumbnailMask = QImage();
    const Size content = contentSize();
    if (m_thumbnailMask.isNull() && std::isfinite(content.width) && std::isfinite(content.height) && content.width > 0 &&
        content.height > 0) {
        const double k = kThumbnailWidth / content.width;
        const double height = content.height * k;
        // Heights below one pixel or above 64 times the width give no thumbnail, which also bounds
        // the memory. Content of 300 × 100 at 128 wide gives 42.67, so 43 rows.
        const int pixelHeight = height >= 1 && height <= kThumbnailWidth * 64 ? int(std::ceil(height)) : 0;
        if (pixelHeight > 0) {
            QImage thumbnail(kThumbnailWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
            thumbnail.fill(Qt::transparent);
            QPainter painter(&thumbnail);
            const ci::Image mask = m_maskStack->outputImage();
            if (!mask.isNull()) {
                const QImage pixels = ci::Context().render(mask, Rect(0, 0, content.width, content.height));
                const Point origin = layerTranslatedOrigin();
                // Laid out with y up, drawn into rows that run down.
                const QRectF target(origin.x * k, pixelHeight - origin.y * k - height, kThumbnailWidth, height);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, pixels);
            }
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(QRectF(0.5, 0.5, kThumbnailWidth - 1, pixelHeight - 1));
            painter.end();
            m_thumbnailMask = thumbnail;
        }
    }
    // Cleared even when no thumbnail could be made; the null image itself makes the next call try
    // again.
    m_isThumbnailMaskDirty = false;
    return m_thumbnailMask;
}

bool IFLayerMask::maskDidChange(IFMask&)
{
    markDirty();
    markPictureDirty();
    // Only marked here; the thumbnail is made again when someone next asks for it.
    m_isThumbnailMaskDirty = true;
    layerChanged();
    return true;
}

bool IFLayerMask::maskWillStartLiveUpdate(IFMask&)
{
    layerChanged();
    return true;
}

bool IFLayerMask::maskDidEndLiveUpdate(IFMask&)
{
    // Listeners hear about the thumbnail when a live edit ends, not at each change during it.
    Q_EMIT thumbnailMaskChanged();
    return true;
}
