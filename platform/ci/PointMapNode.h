#pragma once
// Per-pixel maps over one input, computed in one pass. A point filter applied to the output of
// another joins it: the maps run one after another on the same row of floats, so a chain of
// colour steps reads its source once and makes no float copy of the picture per step.
#include "Image.h"
#include "PixelGenerator.h"

#include <vector>

namespace ci {

class PointMapNode : public ImageNode {
public:
    using RowMap = PixelGenerator::RowFunction;

    // `input` followed by `map` (premultiplied RGBA floats rewritten in place). When `input` is
    // itself such a node, the result runs its maps and then `map` over its source.
    static Image apply(const Image& input, RowMap map);

    PointMapNode(const Image& source, std::vector<RowMap> maps);

    vips::VImage render(const PixelRect& region, const RenderOptions& options) const override;

    // How many maps run per pixel.
    int mapCount() const { return int(m_maps.size()); }

private:
    Image m_source;
    std::vector<RowMap> m_maps;
};

}  // namespace ci
