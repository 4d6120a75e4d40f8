// Buffers given back are handed out again for the same size, the cache keeps no more than its bounds,
// fresh memory starts zero, and a block prepared ahead is handed out as fresh memory.
#include "foundation/PixelBufferCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

bool allZero(const void* block, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

TEST(PixelBufferCache, HandsBackAGivenBufferForTheSameSize)
{
    foundation::PixelBufferCache cache(2, 64 * kMiB);
    bool recycled = true;
    void* first = cache.take(24 * kMiB + 123, &recycled);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(recycled);
    EXPECT_TRUE(allZero(first, 24 * kMiB + 123));
    std::memset(first, 0xAB, 24 * kMiB + 123);
    cache.give(first, 24 * kMiB + 123);
    EXPECT_EQ(cache.keptBuffers(), 1u);

    // Another size class gets fresh memory and leaves the kept buffer alone.
    void* other = cache.take(40 * kMiB, &recycled);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(recycled);
    EXPECT_NE(other, first);
    // The same size, give or take a few rows, gets the kept buffer, contents and all.
    void* again = cache.take(25 * kMiB, &recycled);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(recycled);
    EXPECT_EQ(static_cast<unsigned char*>(again)[24 * kMiB], 0xAB);
    EXPECT_EQ(cache.keptBuffers(), 0u);
    cache.give(again, 25 * kMiB);
    cache.give(other, 40 * kMiB);
    EXPECT_EQ(cache.keptBuffers(), 1u);  // both would be more than the memory bound: the older went
    EXPECT_EQ(cache.take(40 * kMiB, &recycled), other);
    EXPECT_TRUE(recycled);
    cache.give(other, 40 * kMiB);
}

TEST(PixelBufferCache, KeepsNoMoreThanItsBounds)
{
    const struct {
        const char* what;
        std::size_t buffers, bytes;
        std::vector<std::size_t> given;  // in MiB, given back in this order
        std::size_t keptBuffers, keptBytes;
    } cases[] = {
        {"the newest buffers, by count", 2, 1024 * kMiB, {10, 12, 14}, 2, (12 + 14) * kMiB},
        {"the newest buffers, by memory", 8, 30 * kMiB, {10, 12, 14}, 2, (12 + 14) * kMiB},
        {"nothing larger than the memory bound", 8, 30 * kMiB, {32}, 0, 0},
        {"small buffers are never kept", 8, 1024 * kMiB, {1, 4}, 0, 0},
        {"a cache of none", 0, 1024 * kMiB, {10}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::PixelBufferCache cache(c.buffers, c.bytes);
        std::vector<void*> blocks;
        for (const std::size_t size : c.given)
            blocks.push_back(cache.take(size * kMiB));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_NE(blocks[i], nullptr);
            cache.give(blocks[i], c.given[i] * kMiB);
        }
        EXPECT_EQ(cache.keptBuffers(), c.keptBuffers);
        EXPECT_EQ(cache.keptBytes(), c.keptBytes);
    }
}

TEST(PixelBufferCache, HandsOutABlockPreparedAheadAsFreshMemory)
{
    foundation::PixelBufferCache cache(2, 64 * kMiB);
    cache.prepare(24 * kMiB);
    EXPECT_EQ(cache.keptBuffers(), 1u);
    // Taken at once, possibly while its pages are still being faulted in: the take waits for them.
    bool recycled = true;
    void* block = cache.take(23 * kMiB, &recycled);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(recycled);
    EXPECT_TRUE(allZero(block, 24 * kMiB));
    EXPECT_EQ(cache.keptBuffers(), 0u);

    // Once a block of the size is kept, preparing another does nothing; after use it is handed out as
    // recycled.
    std::memset(block, 0x5A, 24 * kMiB);
    cache.give(block, 24 * kMiB);
    cache.prepare(24 * kMiB);
    EXPECT_EQ(cache.keptBuffers(), 1u);
    EXPECT_EQ(cache.take(24 * kMiB, &recycled), block);
    EXPECT_TRUE(recycled);
    cache.give(block, 24 * kMiB);
}

TEST(PixelBufferCache, PreparesNothingItCouldNotKeep)
{
    const struct {
        const char* what;
        std::size_t buffers, bytes, size;
    } cases[] = {
        {"larger than the memory bound", 4, 16 * kMiB, 20 * kMiB},
        {"a cache of none", 0, 1024 * kMiB, 20 * kMiB},
        {"small enough for the ordinary heap", 4, 1024 * kMiB, 1 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::PixelBufferCache cache(c.buffers, c.bytes);
        cache.prepare(c.size);
        EXPECT_EQ(cache.keptBuffers(), 0u);
    }
}

TEST(PixelBufferCache, DropsOrDestroysBlocksStillBeingPrepared)
{
    // Blocks pushed out by newer ones, or left in a cache that goes away, may still be being faulted
    // in: they are returned to the system only once nothing touches them any more.
    {
        foundation::PixelBufferCache cache(1, 1024 * kMiB);
        cache.prepare(40 * kMiB);
        cache.prepare(60 * kMiB);
        EXPECT_EQ(cache.keptBuffers(), 1u);
        EXPECT_EQ(cache.keptBytes(), 60 * kMiB);
        void* other = cache.take(10 * kMiB);
        ASSERT_NE(other, nullptr);
        cache.give(other, 10 * kMiB);
        EXPECT_EQ(cache.keptBytes(), 10 * kMiB);
    }
    foundation::PixelBufferCache cache(4, 1024 * kMiB);
    cache.prepare(80 * kMiB);
    cache.prepare(90 * kMiB);
}

}  // namespace
