/*
 * Makes zeroed images on memory borrowed from the shared pixel buffer cache. The QImage carries a
 * small record of its buffer, and its cleanup callback uses that to return the memory once the
 * last image sharing it is gone.
 */
#include "gfx/PixelMemory.h"

#include "foundation/PixelBufferCache.h"
#include "foundation/ThreadPool.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace gfx {

namespace {

// The cleanup callback receives a single pointer, so address and size travel together.
struct Buffer {
    void* start;
    size_t size;
};

void giveBack(void* info)
{
    auto* buffer = static_cast<Buffer*>(info);
    foundation::PixelBufferCache::shared().give(buffer->start, buffer->size);
    delete buffer;
}

// A recycled buffer still holds an earlier picture; clearing it in bands on the pool costs far less than
// the page faults of fresh memory would.
void clear(uchar* start, size_t size)
{
    constexpr size_t kBand = size_t(2) << 20;
    // Rounded up: 5 MiB makes three bands, the last of 1 MiB.
    const int bands = int((size + kBand - 1) / kBand);
    foundation::ThreadPool::shared().run(bands, [&](int band) {
        const size_t offset = size_t(band) * kBand;
        std::memset(start + offset, 0, std::min(kBand, size - offset));
    });
}

}  // namespace

QImage PixelMemory::makeZeroedImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage(1, 1, format).depth();
    if (depth <= 0)
        return {};
    const size_t stride = (size_t(width) * size_t(depth) / 8 + 3) / 4 * 4;
    // Dividing first avoids overflow in the product below.
    if (stride > size_t(std::numeric_limits<qsizetype>::max()) / size_t(height))
        return {};
    const size_t size = stride * size_t(height);
    bool recycled = false;
    auto* start = static_cast<uchar*>(foundation::PixelBufferCache::shared().take(size, &recycled));
    if (!start)
        return {};
    // Memory that is not recycled is relied on to be zero already.
    if (recycled)
        clear(start, size);
    auto* buffer = new Buffer{start, size};
    QImage image(start, width, height, qsizetype(stride), format, giveBack, buffer);
    // A null image never runs the callback, so the buffer is returned by hand.
    if (image.isNull())
        giveBack(buffer);
    return image;
}

}  // namespace gfx
