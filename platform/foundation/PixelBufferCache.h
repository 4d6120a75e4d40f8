#pragma once
// Memory for full-size pixel buffers (decoded photos, bitmaps, resampled pictures), shared by every
// module of the process. Fresh memory is slow to touch the first time: each page faults in, a few
// milliseconds per megabyte without huge pages. A batch of photos needs buffers of the same few sizes
// photo after photo, so the last buffers given back are kept, up to a bound, and handed out again
// instead of asking the kernel for fresh ones. Large buffers are advised for huge pages. Free of Qt, for
// the JPEG codec and the launcher too; thread-safe.
#include <cstddef>
#include <mutex>
#include <vector>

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
    // system (all zero bytes).
    void* take(std::size_t size, bool* recycled = nullptr);
    // Gives back a block `take` returned for the same `size`: kept for a later take when there is room,
    // else returned to the system.
    void give(void* block, std::size_t size);

    // What is kept now.
    std::size_t keptBuffers() const;
    std::size_t keptBytes() const;

private:
    struct Block {
        void* start;
        std::size_t capacity;
    };
    static std::size_t capacityFor(std::size_t size);
    static void release(const Block& block);

    const std::size_t m_maximumBuffers;
    const std::size_t m_maximumBytes;
    std::vector<Block> m_kept;  // oldest first
    std::size_t m_keptBytes = 0;
    mutable std::mutex m_mutex;
};

}  // namespace foundation
