/*
 * Adapts an image-mask layer to a band: the band's settings pass through to the layer, and the
 * layer's change reports return through the delegate to the band, which must outlive this object.
 */
#include "IFBorderImageMaskLayer.h"

#include "IFBorder.h"

IFBorderImageMaskLayer::IFBorderImageMaskLayer(IFBorder& band, const foundation::Size& contentSize)
    : m_band(band), m_layer(contentSize)
{
    m_layer.setDelegate(this);
}

IFBorderImageMaskLayer::~IFBorderImageMaskLayer()
{
    // The layer member is destroyed after this body, so it must not be left pointing at a partly
    // destroyed delegate.
    m_layer.setDelegate(nullptr);
}

IFBorderLayer::Maker IFBorderImageMaskLayer::maker()
{
    return [](IFBorder& band, const foundation::Size& contentSize) -> std::unique_ptr<IFBorderLayer> {
        return std::make_unique<IFBorderImageMaskLayer>(band, contentSize);
    };
}

void IFBorderImageMaskLayer::setHidden(bool hidden)
{
    if (hidden == isHidden())
        return;
    m_layer.setVisible(!hidden);
}

void IFBorderImageMaskLayer::setLayerOriginOffset(const foundation::Point& offset)
{
    // An unchanged offset stops here, so repeated placement does not reach the layer.
    if (offset == m_layer.layerOriginOffset())
        return;
    m_layer.setLayerOriginOffset(offset);
}

void IFBorderImageMaskLayer::setFastPreviewMode(bool fastPreview)
{
    if (fastPreview == m_layer.fastPreviewMode())
        return;
    m_layer.setFastPreviewMode(fastPreview);
    // The picture is made another way now.
    m_layer.layerImageFilterChanged();
}

bool IFBorderImageMaskLayer::layerDidChange(IFLayer&)
{
    m_band.layerDidChange();
    return true;
}
