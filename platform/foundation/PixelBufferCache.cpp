#include "foundation/PixelBufferCache.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace foundation {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Fresh anonymous memory (zero) starting and ending on a huge-page boundary, so that whole huge pages
// can back it; null when there is none.
void* mapAligned(std::size_t capacity)
{
    const std::size_t length = capacity + kHugePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t start = (first + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    // The unaligned ends go back at once.
    if (start > first)
        munmap(base, start - first);
    const std::size_t tail = first + length - (start + capacity);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(start + capacity), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), capacity, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

}  // namespace

PixelBufferCache& PixelBufferCache::shared()
{
    // Enough for the buffers of one photo in the making and the next one's decoding; never destroyed, as
    // a buffer may come back while the process exits.
    static PixelBufferCache* const cache = new PixelBufferCache(4, std::size_t(160) << 20);
    return *cache;
}

PixelBufferCache::PixelBufferCache(std::size_t maximumBuffers, std::size_t maximumBytes)
    : m_maximumBuffers(maximumBuffers), m_maximumBytes(maximumBytes)
{
}

PixelBufferCache::~PixelBufferCache()
{
    for (const Block& block : m_kept)
        release(block);
}

std::size_t PixelBufferCache::capacityFor(std::size_t size)
{
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

void PixelBufferCache::release(const Block& block)
{
    munmap(block.start, block.capacity);
}

void* PixelBufferCache::take(std::size_t size, bool* recycled)
{
    if (recycled)
        *recycled = false;
    if (size < kSmallestKept)
        return std::calloc(size == 0 ? 1 : size, 1);
    const std::size_t capacity = capacityFor(size);
    if (capacity < size)
        return nullptr;  // overflow
    {
        std::lock_guard lock(m_mutex);
        // The newest block of the right size class: a bigger one would waste what it has beyond.
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            if (it->capacity != capacity)
                continue;
            void* start = it->start;
            m_keptBytes -= it->capacity;
            m_kept.erase(std::next(it).base());
            if (recycled)
                *recycled = true;
            return start;
        }
    }
    return mapAligned(capacity);
}

void PixelBufferCache::give(void* block, std::size_t size)
{
    if (!block)
        return;
    if (size < kSmallestKept) {
        std::free(block);
        return;
    }
    const Block given{block, capacityFor(size)};
    std::vector<Block> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (given.capacity > m_maximumBytes || m_maximumBuffers == 0) {
            dropped.push_back(given);
        } else {
            // The oldest make room: the newest are the likeliest to be asked for again.
            while (!m_kept.empty() && (m_kept.size() >= m_maximumBuffers || m_keptBytes + given.capacity > m_maximumBytes)) {
                dropped.push_back(m_kept.front());
                m_keptBytes -= m_kept.front().capacity;
                m_kept.erase(m_kept.begin());
            }
            m_kept.push_back(given);
            m_keptBytes += given.capacity;
        }
    }
    for (const Block& old : dropped)
        release(old);
}

std::size_t PixelBufferCache::keptBuffers() const
{
    std::lock_guard lock(m_mutex);
    return m_kept.size();
}

std::size_t PixelBufferCache::keptBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_keptBytes;
}

}  // namespace foundation
