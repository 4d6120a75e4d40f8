#pragma once
// A band's texture or mask layer: an image-mask layer (Canvora) seen through the band's layer
// interface, whose changes go to the band.
#include "IFBorderLayer.h"
#include "IFLayerDelegate.h"
#include "IFLayerImageMask.h"

class IFBorderImageMaskLayer final : public IFBorderLayer, public IFLayerDelegate {
public:
    IFBorderImageMaskLayer(IFBorder& band, const foundation::Size& contentSize);
    ~IFBorderImageMaskLayer() override;

    // The maker a band is given: image-mask layers reporting to that band.
    static IFBorderLayer::Maker maker();

    IFLayerImageMask& layer() { return m_layer; }

    bool isHidden() const override { return !m_layer.isVisible(); }
    void setHidden(bool hidden) override;
    double opacity() const override { return m_layer.opacity(); }
    bool isValidLayer() const override { return m_layer.isValidLayer(); }
    void setLayerOriginOffset(const foundation::Point& offset) override;
    void setContentSize(const foundation::Size& size) override { m_layer.setContentSize(size); }
    void setScaleType(int scaleType) override { m_layer.setImageScaleType(scaleType); }
    void setColorSpace(const gfx::ColorSpace& space) override { m_layer.setColorSpace(space); }
    void setFastPreviewMode(bool fastPreview) override;
    QVariantMap layerAttributes() const override { return m_layer.layerAttributes(); }
    void setLayerAttributes(const QVariantMap& attributes) override { m_layer.setLayerAttributes(attributes); }
    void drawLayerInContext(gfx::Context& context, double scale) override { m_layer.drawLayerInContext(context, scale); }

    bool layerDidChange(IFLayer& layer) override;

private:
    IFBorder& m_band;
    IFLayerImageMask m_layer;
};
