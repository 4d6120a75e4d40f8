/*
 * Averages 8-bit pixels over a box at a cost per pixel that does not depend on the box size.
 * convolvePlanar8 keeps one vertical sum per column, slides a horizontal sum along these to
 * produce a row, then updates the columns for the next row by adding the row that enters and
 * subtracting the one that leaves. threePassBlur runs it three times, swapping two buffers, with a
 * side taken from boxSizeForRadius.
 */
#include "BoxConvolution.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace ci {

size_t BoxConvolution::temporaryBufferSize(const PlanarBuffer& source, const PlanarBuffer&, uint32_t, uint32_t kernelWidth)
{
    // One running column sum per source column plus the kernel's overhang on both sides.
    return (size_t(std::max(0, source.width())) + kernelWidth + 1) * sizeof(uint32_t);
}

long BoxConvolution::convolvePlanar8(const PlanarBuffer& source, PlanarBuffer& destination, void* temporary, int roiX,
                                     int roiY, uint32_t kernelHeight, uint32_t kernelWidth, uint8_t background,
                                     uint32_t flags)
{
    if (source.isNull() || destination.isNull())
        return NullPointerArgument;
    // A side of 0 is even and so rejected here too, which keeps the area used as divisor above
    // zero.
    if (kernelHeight % 2 == 0 || kernelWidth % 2 == 0)
        return InvalidKernelSize;
    const bool extend = flags & EdgeExtend;
    // Equal means both flags are set or neither is; exactly one edge rule has to be chosen.
    if (extend == bool(flags & BackgroundColorFill))
        return InvalidEdgeStyle;
    if (roiX < 0 || roiY < 0 || roiX + destination.width() > source.width() || roiY + destination.height() > source.height())
        return RoiLargerThanInputBuffer;

    const int w = source.width();
    const int h = source.height();
    const int rx = int(kernelWidth / 2);
    const int ry = int(kernelHeight / 2);
    const uint32_t area = kernelWidth * kernelHeight;
    std::vector<uint32_t> owned;
    if (!temporary) {
        owned.resize(temporaryBufferSize(source, destination, kernelHeight, kernelWidth) / sizeof(uint32_t));
        temporary = owned.data();
    }
    auto* columns = static_cast<uint32_t*>(temporary);
    const uint8_t* src = source.data();
    const size_t srcRow = source.rowBytes();
    // A null row stands for one outside the source, which value() turns into background. With
    // EdgeExtend, rowFor clamps y before asking.
    auto sourceRow = [&](int y) -> const uint8_t* {
        return y < 0 || y >= h ? nullptr : src + size_t(y) * srcRow;
    };
    auto value = [&](const uint8_t* row, int x) -> uint32_t {
        if (extend) {
            return row[x < 0 ? 0 : (x >= w ? w - 1 : x)];
        }
        return row && x >= 0 && x < w ? row[x] : background;
    };
    auto rowFor = [&](int y) -> const uint8_t* {
        if (extend)
            return sourceRow(y < 0 ? 0 : (y >= h ? h - 1 : y));
        return sourceRow(y);
    };

    // Column sums over the kernel's rows, for the columns the destination reaches.
    const int x0 = roiX - rx;
    // columns[i] belongs to source column x0 + i. A destination 10 wide with a kernel 5 wide needs
    // 14 columns, two extra on each side.
    const int span = destination.width() + 2 * rx;
    for (int i = 0; i < span; ++i)
        columns[i] = 0;
    for (int dy = -ry; dy <= ry; ++dy) {
        const uint8_t* row = rowFor(roiY + dy);
        for (int i = 0; i < span; ++i)
            columns[i] += value(row, x0 + i);
    }
    // The columns whose source x lies inside the row take the plain loop; only the overhang on
    // either side needs the edge rule.
    const int inFrom = std::clamp(-x0, 0, span);
    // For a source and destination 10 wide, kernel 5 and roiX 0, x0 is -2 and span 14, so indices
    // 2 to 11 take the plain loop.
    const int inTo = std::clamp(w - x0, inFrom, span);
    // A difference may wrap below zero in uint32_t, but the wrapped addition still gives the right
    // column sum.
    auto updateColumns = [&](const uint8_t* entering, const uint8_t* leaving) {
        for (int i = 0; i < inFrom; ++i)
            columns[i] += value(entering, x0 + i) - value(leaving, x0 + i);
        // Either row is null when it lies outside the source in background mode; value() then
        // supplies the background.
        if (entering && leaving) {
            const uint8_t* in = entering + x0;
            const uint8_t* out = leaving + x0;
            for (int i = inFrom; i < inTo; ++i)
                columns[i] += uint32_t(in[i]) - uint32_t(out[i]);
        } else {
            for (int i = inFrom; i < inTo; ++i)
                columns[i] += value(entering, x0 + i) - value(leaving, x0 + i);
        }
        for (int i = inTo; i < span; ++i)
            columns[i] += value(entering, x0 + i) - value(leaving, x0 + i);
    };
    // Rounded division by the kernel's area as a multiply: with m = floor(2^64 / area) + 1,
    // floor(n * m / 2^64) == floor(n / area) for every 32-bit n.
    __extension__ typedef unsigned __int128 Wide;
    // An area of 1 is kept apart because its reciprocal, 2^64, does not fit in 64 bits.
    const uint64_t reciprocal = area > 1 ? uint64_t(~uint64_t(0) / area) + 1 : 0;
    auto average = [&](uint32_t sum) -> uint8_t {
        // Half the area rounds to nearest: for area 9, sum 22 gives 26 / 9 = 2 and sum 23 gives 27
        // / 9 = 3.
        const uint32_t n = sum + area / 2;
        return uint8_t(area > 1 ? uint32_t((Wide(n) * reciprocal) >> 64) : n);
    };
    uint8_t* dst = destination.mutableData();
    const size_t dstRow = destination.rowBytes();
    for (int y = 0; y < destination.height(); ++y) {
        uint32_t sum = 0;
        for (int i = 0; i < int(kernelWidth); ++i)
            sum += columns[i];
        uint8_t* out = dst + size_t(y) * dstRow;
        // The last pixel is written after the loop, since sliding once more would read
        // columns[span].
        const int last = destination.width() - 1;
        for (int x = 0; x < last; ++x) {
            out[x] = average(sum);
            sum += columns[x + kernelWidth] - columns[x];
        }
        if (last >= 0)
            out[last] = average(sum);
        // For the next row the box covers roiY + y + 1 - ry to roiY + y + 1 + ry, so one row
        // enters below and one leaves above.
        if (y + 1 < destination.height())
            updateColumns(rowFor(roiY + y + ry + 1), rowFor(roiY + y - ry));
    }
    return NoError;
}

uint32_t BoxConvolution::boxSizeForRadius(double radius)
{
    double r = radius;
    if (r - 2.0 < double(FLT_EPSILON))
        r = 2.0;
    // Radius 10 gives floor(9.65) = 9. Radius 2 gives floor(2.13) = 2, made 3 by the lowest bit,
    // so 3 is the smallest side.
    const double side = std::floor((r * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5) / 2.0);
    return uint32_t(side) | 1u;
}

gfx::Image BoxConvolution::threePassBlur(const gfx::Image& greyImage, double radius)
{
    if (greyImage.isNull() || greyImage.width() < 1 || greyImage.height() < 1 || radius <= double(FLT_EPSILON))
        return {};
    PlanarBuffer source = PlanarBuffer::fromImage(greyImage);
    PlanarBuffer destination(source.width(), source.height());
    if (source.isNull() || destination.isNull())
        return {};
    const uint32_t side = boxSizeForRadius(radius);
    std::vector<uint8_t> temporary(temporaryBufferSize(source, destination, side, side));
    // The passes go source to destination, back, and forth again, so an odd number of them leaves
    // the result in `destination`. The scratch memory can be shared because each pass clears the
    // columns it uses.
    const long a = convolvePlanar8(source, destination, temporary.data(), 0, 0, side, side, 0, EdgeExtend);
    const long b = convolvePlanar8(destination, source, temporary.data(), 0, 0, side, side, 0, EdgeExtend);
    const long c = convolvePlanar8(source, destination, temporary.data(), 0, 0, side, side, 0, EdgeExtend);
    if (a != NoError || b != NoError || c != NoError)
        return {};
    return destination.toImage();
}

}  // namespace ci
