/*
 * Builds a gradient's matching lists of colours and locations, equal in length whatever the input.
 * The component form cuts its flat array into colours and passes them through the same
 * constructor.
 */
#include "gfx/Gradient.h"

namespace gfx {

Gradient::Gradient(ColorSpace space, const std::vector<Color>& colors, std::vector<double> locations)
    : m_space(std::move(space))
{
    for (const Color& c : colors) {
        Color converted = c.convertedTo(m_space);
        if (!converted.isNull())
            m_colors.push_back(std::move(converted));
    }
    // A colour dropped above also makes the counts differ, and the given locations are then
    // discarded whole. Three colours get 0, 0.5 and 1.
    if (locations.size() != m_colors.size()) {
        locations.clear();
        const size_t n = m_colors.size();
        for (size_t i = 0; i < n; ++i)
            locations.push_back(n > 1 ? double(i) / double(n - 1) : 0.0);
    }
    m_locations = std::move(locations);
}

Gradient Gradient::withComponents(ColorSpace space, const std::vector<double>& components,
                                  const std::vector<double>& locations)
{
    std::vector<Color> colors;
    const size_t stride = size_t(space.numberOfComponents()) + 1;
    if (stride > 1) {
        // A short trailing group is ignored.
        for (size_t i = 0; i + stride <= components.size(); i += stride)
            colors.emplace_back(space, std::vector<double>(components.begin() + long(i), components.begin() + long(i + stride)));
    }
    return Gradient(space, colors, locations);
}

}  // namespace gfx
