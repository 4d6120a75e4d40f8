#pragma once
// The planar 8-bit box convolution: each destination pixel is the rounded mean of a
// kernelWidth × kernelHeight box of source pixels, the box centred on the pixel. Beyond the
// source edges the edge pixels are extended, or a background value is used.
#include "PlanarBuffer.h"

#include <cstddef>
#include <cstdint>

namespace ci {

class BoxConvolution {
public:
    enum Flags : uint32_t { None = 0, BackgroundColorFill = 4, EdgeExtend = 8 };
    enum Error : long { NoError = 0, RoiLargerThanInputBuffer = -21766, InvalidKernelSize = -21767,
                        InvalidEdgeStyle = -21768, NullPointerArgument = -21772 };

    // Bytes of temporary memory convolvePlanar8 needs for these buffers and kernel.
    static size_t temporaryBufferSize(const PlanarBuffer& source, const PlanarBuffer& destination,
                                      uint32_t kernelHeight, uint32_t kernelWidth);
    // Convolves the destination-sized area of `source` whose top-left is (roiX, roiY) into
    // `destination`. Kernel sides must be odd; exactly one of EdgeExtend and BackgroundColorFill.
    // `temporary` may be null (memory is then allocated for the call).
    static long convolvePlanar8(const PlanarBuffer& source, PlanarBuffer& destination, void* temporary, int roiX, int roiY,
                                uint32_t kernelHeight, uint32_t kernelWidth, uint8_t background, uint32_t flags);

    // The box side that three passes need to approximate a Gaussian blur of the radius: radii up
    // to 2 count as 2, and the side is floor((r × 3 × √(2π) / 4 + 0.5) / 2) made odd.
    static uint32_t boxSizeForRadius(double radius);

    // Three edge-extended box passes of that size over a grey image, the result owning the buffer
    // it was computed in. Null for an empty image or a radius not above single-precision epsilon.
    static gfx::Image threePassBlur(const gfx::Image& greyImage, double radius);
};

}  // namespace ci
