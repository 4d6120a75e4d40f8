#pragma once
// Decodes the photos of an export ahead of need (a frame command's files, a library export's pictures
// handed over as their files), several at once as jobs of the thread pool's blocking lane, in the order
// they will be written. How far ahead it runs is bounded, in photos and in memory (one budget for the
// process's pictures decoded ahead), so that memory stays bounded however long the list is. A photo is
// handed out as soon as its decoding has begun; its rows arrive while the program frames it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PhotoPrefetch.h"
#include "foundation/ThreadPool.h"

class PhotoPrefetcher final {
public:
    struct Limits {
        int threads = 1;            // photos decoded at once
        std::size_t photosAhead = 1;  // photos decoding or decoded and not yet taken, the one waited for counted
        // The decoded memory those may hold; 0: no bound. A photo is always let through when no other is
        // ahead, so a picture larger than the bound is still decoded, alone.
        std::size_t bytesAhead = 0;

        // Sized for this machine: a few decoders beside the threads that frame (which want processors
        // too), a photo each, and a share of its memory.
        static Limits forThisMachine();
    };
    // Decodes `path` for `longSide` as jpegcodec::PhotoDecoder::decode does, calling `started` once its
    // memory exists, and stops early when `keepGoing` says so.
    using Decoder = std::function<bool(const std::string& path, int longSide,
                                       const std::function<void(const PrefetchedPhoto&)>& started,
                                       const std::function<bool()>& keepGoing)>;

    PhotoPrefetcher(std::vector<std::string> paths, int longSide);
    PhotoPrefetcher(std::vector<std::string> paths, int longSide, Limits limits, Decoder decoder);
    ~PhotoPrefetcher();
    PhotoPrefetcher(const PhotoPrefetcher&) = delete;
    PhotoPrefetcher& operator=(const PhotoPrefetcher&) = delete;

    // The photo at `path` decoded for a longer side of at least `longSide` pixels (0: its own size), as
    // soon as its decoding has begun (its rows then arrive through `progress`). Nullopt when it was not
    // prefetched or its decoding could not begin (not a JPEG the decoder reads, unreadable): the caller
    // then reads it the ordinary way, which also reports what is wrong with it. Photos are taken in the
    // order they were given; asking for a later one drops those skipped.
    std::optional<PrefetchedPhoto> take(const std::string& path, int longSide);
    // No more photos will be taken: decoding stops and what was decoded ahead is freed.
    void stop();

private:
    struct Slot {
        std::string path;
        bool started = false;  // its decoding has begun (or never will)
        std::atomic<bool> dropped{false};  // skipped, or the prefetcher stopped: its decoding may stop
        std::optional<PrefetchedPhoto> photo;
    };
    // Starts decoding the next photos as far as the limits allow (under m_mutex).
    void startDecodes();
    void decode(std::size_t index);  // one photo, on the blocking lane
    // The memory of the framed picture the first photo becomes, faulted in ahead while the program loads.
    void prepareFramedPicture(const PrefetchedPhoto& photo) const;
    bool mayStart(std::size_t index) const;  // under m_mutex
    void drop(std::size_t index);           // under m_mutex

    std::vector<Slot> m_slots;
    const int m_longSide;
    const Limits m_limits;
    const Decoder m_decoder;
    std::size_t m_taken = 0;      // photos handed out or skipped
    std::size_t m_nextStart = 0;  // the first photo no decoder has claimed
    int m_decoding = 0;           // decodes running or started
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<foundation::ThreadPool::Pending> m_decodes;  // under m_mutex
};
