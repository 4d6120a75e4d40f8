#include "foundation/PixelBufferCache.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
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

// Writes a zero into every page of [start, start + length): the kernel backs each page (with a huge
// page where it can) and the block still reads as zero.
void touchPages(unsigned char* start, std::size_t length)
{
    static const std::size_t page = std::size_t(std::max(4096L, sysconf(_SC_PAGESIZE)));
    for (std::size_t offset = 0; offset < length; offset += page)
        static_cast<volatile unsigned char*>(start)[offset] = 0;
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
    for (Block& block : m_kept)
        release(block);
}

std::size_t PixelBufferCache::capacityFor(std::size_t size)
{
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

PixelBufferCache::Block PixelBufferCache::mapFaultedIn(std::size_t capacity, bool wait)
{
    Block block;
    block.start = mapAligned(capacity);
    if (!block.start)
        return block;
    block.capacity = capacity;
    block.zeroed = true;
    // A huge page a piece: each piece is one fault where huge pages are had, a few hundred where not.
    const int pieces = int(capacity / kHugePage);
    auto* start = static_cast<unsigned char*>(block.start);
    auto touch = [start](int piece) { touchPages(start + std::size_t(piece) * kHugePage, kHugePage); };
    if (wait)
        ThreadPool::shared().run(pieces, touch);
    else
        block.faulting = std::make_shared<ThreadPool::Pending>(ThreadPool::shared().start(pieces, touch));
    return block;
}

void PixelBufferCache::release(Block& block)
{
    // The pool's threads may still be touching it.
    if (block.faulting)
        block.faulting->wait();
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
    Block found;
    {
        std::lock_guard lock(m_mutex);
        // The newest block of the right size class: a bigger one would waste what it has beyond.
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            if (it->capacity != capacity)
                continue;
            found = std::move(*it);
            m_keptBytes -= found.capacity;
            m_kept.erase(std::next(it).base());
            break;
        }
    }
    if (!found.start)
        found = mapFaultedIn(capacity, true);
    else if (found.faulting)
        found.faulting->wait();  // runs what no thread has begun yet
    if (recycled)
        *recycled = found.start && !found.zeroed;
    return found.start;
}

void PixelBufferCache::prepare(std::size_t size)
{
    if (size < kSmallestKept)
        return;
    const std::size_t capacity = capacityFor(size);
    if (capacity < size)
        return;  // overflow
    {
        std::lock_guard lock(m_mutex);
        if (capacity > m_maximumBytes || m_maximumBuffers == 0)
            return;
        if (std::any_of(m_kept.begin(), m_kept.end(), [&](const Block& kept) { return kept.capacity == capacity; }))
            return;
    }
    Block block = mapFaultedIn(capacity, false);
    if (block.start)
        keep(std::move(block));
}

void PixelBufferCache::give(void* block, std::size_t size)
{
    if (!block)
        return;
    if (size < kSmallestKept) {
        std::free(block);
        return;
    }
    Block given;
    given.start = block;
    given.capacity = capacityFor(size);
    keep(std::move(given));
}

void PixelBufferCache::keep(Block block)
{
    std::vector<Block> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (block.capacity > m_maximumBytes || m_maximumBuffers == 0) {
            dropped.push_back(std::move(block));
        } else {
            // The oldest make room: the newest are the likeliest to be asked for again.
            while (!m_kept.empty() && (m_kept.size() >= m_maximumBuffers || m_keptBytes + block.capacity > m_maximumBytes)) {
                m_keptBytes -= m_kept.front().capacity;
                dropped.push_back(std::move(m_kept.front()));
                m_kept.erase(m_kept.begin());
            }
            m_keptBytes += block.capacity;
            m_kept.push_back(std::move(block));
        }
    }
    for (Block& old : dropped)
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
