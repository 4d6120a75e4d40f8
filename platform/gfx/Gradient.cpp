#include "gfx/Gradient.h"

namespace gfx {

Gradient::Gradient(ColorSpace space, const std::vector<Color>& colors, std::vector<double> locations)
    : space_(std::move(space))
{
    for (const Color& c : colors) {
        Color converted = c.convertedTo(space_);
        if (!converted.isNull())
            colors_.push_back(std::move(converted));
    }
    if (locations.size() != colors_.size()) {
        locations.clear();
        const size_t n = colors_.size();
        for (size_t i = 0; i < n; ++i)
            locations.push_back(n > 1 ? double(i) / double(n - 1) : 0.0);
    }
    locations_ = std::move(locations);
}

Gradient Gradient::withComponents(ColorSpace space, const std::vector<double>& components,
                                  const std::vector<double>& locations)
{
    std::vector<Color> colors;
    const size_t stride = size_t(space.numberOfComponents()) + 1;
    if (stride > 1) {
        for (size_t i = 0; i + stride <= components.size(); i += stride)
            colors.emplace_back(space, std::vector<double>(components.begin() + long(i), components.begin() + long(i + stride)));
    }
    return Gradient(space, colors, locations);
}

}  // namespace gfx
