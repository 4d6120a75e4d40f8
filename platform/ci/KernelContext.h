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
    // The prepared pixels of a sampler under `count` pixel centres from `first` along x; null when
    // they are not all prepared.
    const float* samplerRow(int index, const foundation::Point& first, int count) const;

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

// A run of pixels of one output row for a kernel's row function: `count` pixels whose centres
// start at `first` and step by one along x, written as premultiplied RGBA floats to `out`.
class KernelRow {
public:
    KernelRow(const KernelContext& context, const foundation::Point& first, int count, float* out)
        : m_context(context), m_first(first), m_count(count), m_out(out)
    {
    }
    const KernelContext& context() const { return m_context; }
    foundation::Point first() const { return m_first; }
    int count() const { return m_count; }
    float* out() const { return m_out; }
    // The pixels of sampler argument `index` under the run, 4 floats each; null when the sampler
    // was not prepared over the whole run (read those with the context's pixel then).
    const float* samplerRow(int index) const { return m_context.samplerRow(index, m_first, m_count); }

private:
    const KernelContext& m_context;
    foundation::Point m_first;
    int m_count;
    float* m_out;
};

}  // namespace ci
