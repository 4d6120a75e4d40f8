#pragma once
// Everything a render of one layer at one scale reads, taken on the layer's own thread and never
// changed afterwards, so a worker can render it while the layer goes on being edited. It holds no
// reference to the layer: only immutable values and the layer's shared bitmap cache, where a
// fresh bitmap is kept for the layer while nothing has changed since the state was taken.
#include "IFLayerBitmapCache.h"
#include "foundation/Geometry.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <memory>

class IFLayer;

class IFLayerRenderState {
public:
    IFLayerRenderState(const IFLayer& layer, float scale);
    virtual ~IFLayerRenderState() = default;
    IFLayerRenderState(const IFLayerRenderState&) = delete;
    IFLayerRenderState& operator=(const IFLayerRenderState&) = delete;

    float scale() const { return m_scale; }
    bool isVisible() const { return m_visible; }
    double opacity() const { return m_opacity; }
    int blendMode() const { return m_blendMode; }
    const foundation::Rect& layerFrame() const { return m_layerFrame; }
    // Where the layer's bitmap is composited: frame origin minus origin offset.
    const foundation::Point& translatedOrigin() const { return m_translatedOrigin; }
    const gfx::ColorSpace& colorSpace() const { return m_colorSpace; }
    bool useSoftwareRenderer() const { return m_useSoftwareRenderer; }

    // The layer's bitmap at the state's scale, or null. The base answers the bitmap the layer had
    // kept for that scale when the state was taken.
    virtual gfx::Image CGImageCopy() const { return m_keptBitmap; }

protected:
    const std::shared_ptr<IFLayerBitmapCache>& cache() const { return m_cache; }
    const IFLayerBitmapCache::Stamp& stamp() const { return m_stamp; }

private:
    float m_scale;
    bool m_visible;
    double m_opacity;
    int m_blendMode;
    foundation::Rect m_layerFrame;
    foundation::Point m_translatedOrigin;
    gfx::ColorSpace m_colorSpace;
    bool m_useSoftwareRenderer;
    std::shared_ptr<IFLayerBitmapCache> m_cache;
    IFLayerBitmapCache::Stamp m_stamp;
    gfx::Image m_keptBitmap;
};
