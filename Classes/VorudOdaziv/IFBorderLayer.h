#pragma once
// The texture and mask layers of a border band, as the band uses them: shown or hidden, placed
// relative to the band's outer corner, saved as a layer dictionary. The image-mask layer class
// implements this; a band made without a layer maker holds no layers, which reads as "hidden"
// everywhere.
#include "foundation/Geometry.h"
#include "gfx/ColorSpace.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class IFBorder;
namespace gfx {
class Context;
}

class IFBorderLayer {
public:
    virtual ~IFBorderLayer() = default;

    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual double opacity() const = 0;
    virtual bool isValidLayer() const = 0;
    virtual void setLayerOriginOffset(const foundation::Point& offset) = 0;
    virtual void setContentSize(const foundation::Size& size) = 0;
    virtual void setScaleType(int scaleType) = 0;
    virtual void setColorSpace(const gfx::ColorSpace& space) = 0;
    virtual void setFastPreviewMode(bool fastPreview) = 0;
    virtual QVariantMap layerAttributes() const = 0;
    virtual void setLayerAttributes(const QVariantMap& attributes) = 0;
    // Draws the layer (its picture through its masks) into the band's drawing at a drawing scale.
    virtual void drawLayerInContext(gfx::Context& context, double scale) = 0;

    // Makes an image-mask layer of the given content size whose changes are reported to the band
    // (`IFBorder::layerDidChange`). A band is given one when it is made (by the engine's child
    // factory that the layer code supplies).
    using Maker = std::function<std::unique_ptr<IFBorderLayer>(IFBorder& delegate, const foundation::Size& contentSize)>;
};
