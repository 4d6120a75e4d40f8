#pragma once
// What the framing engine needs of its hidden stack of image layers, which replaces the photo
// while it is shown (visible and holding layers).
#include <QVariantMap>

#include "foundation/Geometry.h"
#include "gfx/Image.h"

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
    virtual int layerCount() const = 0;
    virtual void setColorSpace(const gfx::ColorSpace& space) = 0;
    // The size of the composite, in pixels.
    virtual foundation::Size contentSize() const = 0;
    virtual void setUseSoftwareRenderer(bool on) = 0;
    // The composite at a scale, owned by the caller; null when it cannot be made.
    virtual gfx::Image CGImageCopyWithScale(float scale) = 0;
    virtual void clearCaches() = 0;
};
