#pragma once
// What a kernel function sees for one output pixel: its coordinate and its arguments.
#include "Kernel.h"
#include "ImageNode.h"

namespace ci {

// The prepared pixels of one sampler over the area a tile needs.
struct SamplerPixels {
    const float* data = nullptr;  // top-left pixel of `area`
    size_t rowFloats = 0;
    PixelRect area;               // working coordinates of the prepared pixels
    foundation::Rect extent;      // the sampled image's extent
};

class KernelContext {
public:
    KernelContext(const std::vector<KernelArgument>& arguments, const std::vector<SamplerPixels>& samplers)
        : m_arguments(arguments), m_samplers(samplers) {}

    // The centre of the output pixel, in working coordinates.
    foundation::Point destCoord() const { return m_dest; }
    void setDestCoord(const foundation::Point& p) { m_dest = p; }

    // Bilinear sample of sampler argument `index` at a working point; transparent outside the area
    // the region of interest asked for.
    Pixel sample(int index, const foundation::Point& p) const;
    // The nearest pixel, without interpolation.
    Pixel pixel(int index, const foundation::Point& p) const;
    foundation::Rect samplerExtent(int index) const;

    double number(int index) const;
    // Read in place: kernels call these for every pixel, so nothing is copied.
    const Vector& vector(int index) const;
    Color color(int index) const;

private:
    Pixel at(const SamplerPixels& s, int column, int row) const;

    const std::vector<KernelArgument>& m_arguments;
    const std::vector<SamplerPixels>& m_samplers;  // one per argument; empty for non-samplers
    foundation::Point m_dest;
};

}  // namespace ci
