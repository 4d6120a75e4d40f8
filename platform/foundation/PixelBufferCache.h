#pragma once
// Memory for full-size pixel buffers (decoded photos, bitmaps, resampled pictures), shared by every
// module of the process. Fresh memory is slow to touch the first time: each page faults in, a few
// milliseconds per megabyte without huge pages, and on virtual machines often even with them. A batch
// of photos needs buffers of the same few sizes photo after photo, so the last buffers given back are
// kept, up to a bound, and handed out again instead of asking the kernel for fresh ones. Fresh buffers
// are faulted in by the pool's threads at once, which ends far sooner than one thread meeting the
// faults as it writes; and a buffer known to be needed soon can be faulted in ahead, on threads that
// would otherwise be idle. Large buffers are advised for huge pages. Free of Qt, for the JPEG codec
// too; thread-safe.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/ThreadPool.h"

namespace foundation {

class PixelBufferCache {
public:
    // Buffers smaller than this come from the ordinary heap and are never kept.
    static constexpr std::size_t kSmallestKept = std::size_t(8) << 20;

    // The process's cache: a few buffers, at most a bounded amount of memory.
    static PixelBufferCache& shared();

    PixelBufferCache(std::size_t maximumBuffers, std::size_t maximumBytes);
    ~PixelBufferCache();
    PixelBufferCache(const PixelBufferCache&) = delete;
    PixelBufferCache& operator=(const PixelBufferCache&) = delete;

    // At least `size` bytes; null when there is no memory. `recycled` (may be null) tells whether the
    // block held an earlier picture (its contents are then left as they were) or is fresh from the
    // system (all zero bytes). A block still being faulted in ahead is waited for.
    void* take(std::size_t size, bool* recycled = nullptr);
    // Makes a block of `size` bytes ready ahead: fresh memory faulted in on the pool's threads while
    // the caller goes on, then kept like a block given back (within the bounds), for a later `take` of
    // its size. Nothing happens when a block of that size is kept already.
    void prepare(std::size_t size);
    // Gives back a block `take` returned for the same `size`: kept for a later take when there is room,
    // else returned to the system.
    void give(void* block, std::size_t size);

    // What is kept now.
    std::size_t keptBuffers() const;
    std::size_t keptBytes() const;

private:
    struct Block {
        void* start = nullptr;
        std::size_t capacity = 0;
        bool zeroed = false;  // never written since the kernel gave it
        // The faulting-in still under way, when it is; whoever holds the block waits for it before use.
        std::shared_ptr<ThreadPool::Pending> faulting;
    };
    static std::size_t capacityFor(std::size_t size);
    // Fresh memory, its pages faulted in on the pool: waited for now, or left running in the block.
    static Block mapFaultedIn(std::size_t capacity, bool wait);
    static void release(Block& block);
    // Keeps a block within the bounds; what no longer fits is returned to the system.
    void keep(Block block);

    const std::size_t m_maximumBuffers;
    const std::size_t m_maximumBytes;
    std::vector<Block> m_kept;  // oldest first
    std::size_t m_keptBytes = 0;
    mutable std::mutex m_mutex;
};

}  // namespace foundation
