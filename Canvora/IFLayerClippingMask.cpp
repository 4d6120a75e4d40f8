/*
 * Provides a grey layer that consists only of its masks, and the two thumbnails that show it. A
 * render takes the combined mask from the mask stack and wraps it in a render state.
 * thumbnailImage frames the reduced mask that thumbnailScaledImage makes, and maskDidChange marks
 * both as dirty before the change travels on. The thumbnails are built only when asked for.
 */
#include "IFLayerClippingMask.h"

#include "IFLayerClassRegistry.h"
#include "IFLayerClippingRenderState.h"
#include "foundation/Log.h"

#include <QPainter>

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

const IFLayerClassRegistry::Registration registration("IFLayerClippingMask", [](const Size& contentSize) {
    return std::make_unique<IFLayerClippingMask>(contentSize);
});

// The height of a thumbnail 128 pixels wide for a content size; 0 when there is none.
int thumbnailHeight(const Size& content, double* k)
{
    // Written as a negation so that a width of zero, below zero or NaN gives no thumbnail.
    if (!std::isfinite(content.width) || !std::isfinite(content.height) || !(content.width > 0))
        return 0;
    *k = IFLayer::kThumbnailWidth / content.width;
    const double height = content.height * *k;
    // Content of 1024 x 512 has k = 0.125 and a height of 64. Very flat or very tall content gets
    // none instead of an empty or huge bitmap.
    return height >= 1 && height <= IFLayer::kThumbnailWidth * 64 ? int(std::lround(height)) : 0;
}

}  // namespace

IFLayerClippingMask::IFLayerClippingMask(const Size& contentSize) : IFLayerMask(contentSize)
{
    // The base is named because this class's own setColorSpace ignores what it is given.
    IFLayerMask::setColorSpace(gfx::ColorSpace::deviceGray());
    setLabel(QStringLiteral("Clipping Mask"));
    maskStack().setContentSize(contentSize);
}

IFLayerClippingMask::~IFLayerClippingMask() = default;

void IFLayerClippingMask::setColorSpace(const gfx::ColorSpace&)
{
    foundation::logMessage("%@.setColorSpace: ignore, clipping masks are grayscale\n", {layerClassName()});
}

void IFLayerClippingMask::setContentSize(const Size& size)
{
    // The frame is resized first, so whatever the base reports already finds it covering the new
    // content.
    setLayerSize(size);
    IFLayerMask::setContentSize(size);
}

std::shared_ptr<const IFLayerRenderState> IFLayerClippingMask::renderStateWithScale(float scale)
{
    setRenderScale(double(scale));
    return std::make_shared<IFLayerClippingRenderState>(*this, scale, maskStack().outputImageWithScale(double(scale)));
}

QImage IFLayerClippingMask::thumbnailScaledImage()
{
    if (m_isThumbnailScaledDirty)
        m_thumbnailScaledImage = QImage();
    double k = 0;
    if (m_thumbnailScaledImage.isNull() && thumbnailHeight(contentSize(), &k) > 0) {
        const Rect frame = layerFrame();
        const Size size(frame.size.width * k, frame.size.height * k);
        // The kept bitmap at whatever scale it was made, unless the masks changed since.
        const std::shared_ptr<IFLayerBitmapCache>& cache = bitmapCache();
        gfx::Image bitmap = cache->imageForPictureAtScale(cache->stamp().picture, float(cache->scale()));
        if (bitmap.isNull())
            bitmap = CGImageCopyWithScale(float(k));
        if (!bitmap.isNull()) {
            const QImage reduced = createNSImageFromCGImage(bitmap, size);
            QImage placed = createNSImageFromCGImage(gfx::Image(), size);
            if (!placed.isNull() && !reduced.isNull()) {
                QPainter painter(&placed);
                // Laid out with y up, drawn into rows that run down.
                painter.drawImage(QRectF(frame.origin.x * k, placed.height() - frame.origin.y * k - size.height,
                                         size.width, size.height),
                                  reduced);
            }
            m_thumbnailScaledImage = placed;
        }
    }
    // Cleared even when nothing could be made; the null image is what makes the next call try
    // again.
    m_isThumbnailScaledDirty = false;
    return m_thumbnailScaledImage;
}

QImage IFLayerClippingMask::thumbnailImage()
{
    if (isThumbnailDirty())
        m_thumbnail = QImage();
    double k = 0;
    const int height = thumbnailHeight(contentSize(), &k);
    if (m_thumbnail.isNull() && height > 0) {
        QImage thumbnail(kThumbnailWidth, height, QImage::Format_ARGB32_Premultiplied);
        thumbnail.fill(Qt::transparent);
        QPainter painter(&thumbnail);
        const QImage mask = thumbnailScaledImage();
        if (!mask.isNull()) {
            const Point origin = layerTranslatedOrigin();
            painter.drawImage(QPointF(origin.x * k, height - origin.y * k - mask.height()), mask);
        }
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The pen is centred on its path, so the half-pixel inset puts the line on the outermost
        // pixels, from 0.5 to 127.5 across.
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(QRectF(0.5, 0.5, kThumbnailWidth - 1, height - 1));
        painter.end();
        m_thumbnail = thumbnail;
    }
    setThumbnailDirty(false);
    return m_thumbnail;
}

bool IFLayerClippingMask::maskDidChange(IFMask& mask)
{
    // Both flags are set before the base passes the change on, so a listener that asks for a
    // thumbnail during the report gets a new one.
    setThumbnailDirty(true);
    m_isThumbnailScaledDirty = true;
    const bool answered = IFLayerMask::maskDidChange(mask);
    Q_EMIT thumbnailImageChanged();
    return answered;
}
