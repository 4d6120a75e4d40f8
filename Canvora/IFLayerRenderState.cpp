/*
 * Fills a render state from a layer in one initialiser list: the values are the state's own, while
 * the bitmap cache stays shared and the stamp records its present state.
 */
#include "IFLayerRenderState.h"

#include "IFLayer.h"

IFLayerRenderState::IFLayerRenderState(const IFLayer& layer, float scale)
    : m_scale(scale),
      m_visible(layer.isVisible()),
      m_opacity(layer.opacity()),
      m_blendMode(layer.blendMode()),
      m_layerFrame(layer.layerFrame()),
      m_translatedOrigin(layer.layerTranslatedOrigin()),
      m_colorSpace(layer.colorSpace()),
      m_useSoftwareRenderer(layer.useSoftwareRenderer()),
      m_cache(layer.m_cache),
      m_stamp(layer.m_cache->stamp()),
      m_keptBitmap(layer.m_cache->imageIfLayerCleanAtScale(scale))
{
}
