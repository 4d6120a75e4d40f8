#pragma once
// What the framing engine needs of its hidden stack of image layers, which replaces the photo
// while it is shown.
#include <QVariantMap>

namespace gfx {
class ColorSpace;
}

class IFEngineLayerStack {
public:
    virtual ~IFEngineLayerStack() = default;
    virtual QVariantMap layerAttributes() const = 0;
    // With keepLayers the current layers stay on top and the stored ones are added below them.
    virtual void setLayerAttributes(const QVariantMap& attributes, bool keepLayers) = 0;
    virtual void removeAllLayers() = 0;
    virtual bool isVisible() const = 0;
    virtual void setColorSpace(const gfx::ColorSpace& space) = 0;
};
