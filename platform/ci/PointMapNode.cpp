/*
 * Builds and renders chains of per-pixel maps: apply grows a list of maps over the lowest source,
 * and render pulls the region from that source for PixelGenerator::mapPixels.
 */
#include "PointMapNode.h"

namespace ci {

PointMapNode::PointMapNode(const Image& source, std::vector<RowMap> maps)
    : ImageNode(source.extent()), m_source(source), m_maps(std::move(maps))
{
}

Image PointMapNode::apply(const Image& input, RowMap map)
{
    if (input.isNull())
        return input;
    if (const auto* below = dynamic_cast<const PointMapNode*>(input.node().get())) {
        // Copied, since other images may still hold the node below: {a, b} joined by c makes a new
        // node {a, b, c}.
        std::vector<RowMap> maps = below->m_maps;
        maps.push_back(std::move(map));
        return Image(std::make_shared<PointMapNode>(below->m_source, std::move(maps)));
    }
    return Image(std::make_shared<PointMapNode>(input, std::vector<RowMap>{std::move(map)}));
}

vips::VImage PointMapNode::render(const PixelRect& region, const RenderOptions& options) const
{
    if (m_maps.size() == 1)
        return PixelGenerator::mapPixels(m_source.renderRegion(region, options), m_maps.front());
    // The maps are captured by value because libvips runs the lambda later, when this node may be
    // gone.
    return PixelGenerator::mapPixels(m_source.renderRegion(region, options), [maps = m_maps](float* px, int count) {
        for (const RowMap& map : maps)
            map(px, count);
    });
}

}  // namespace ci
