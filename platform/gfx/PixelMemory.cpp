#include "gfx/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

namespace gfx {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

struct Mapping {
    void* base;
    size_t length;
};

void unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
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
    if (stride > size_t(std::numeric_limits<qsizetype>::max()) / size_t(height))
        return {};
    const size_t size = stride * size_t(height);
#ifdef MADV_HUGEPAGE
    if (size >= 4 * kHugePage) {
        // Fresh anonymous memory is zero; a huge-page-aligned start lets whole huge pages back it.
        const size_t length = size + kHugePage;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            auto* start = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
            madvise(start, (size + kHugePage - 1) / kHugePage * kHugePage, MADV_HUGEPAGE);
            auto* mapping = new Mapping{base, length};
            QImage image(start, width, height, qsizetype(stride), format, unmap, mapping);
            if (image.isNull())
                unmap(mapping);
            return image;
        }
    }
#endif
    void* zeroed = std::calloc(size, 1);
    if (!zeroed)
        return {};
    QImage image(static_cast<uchar*>(zeroed), width, height, qsizetype(stride), format, [](void* p) { std::free(p); }, zeroed);
    if (image.isNull())
        std::free(zeroed);
    return image;
}

}  // namespace gfx
