#pragma once
// Decodes the photos of a frame command on one worker thread, in order, at most one photo ahead of the
// one being framed so that memory stays bounded however long the list is. A photo is handed out as soon
// as its decoding has begun; its rows arrive while the program frames it.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "PhotoPrefetch.h"

class PhotoPrefetcher final : public PhotoPrefetch {
public:
    PhotoPrefetcher(std::vector<std::string> paths, int longSide);
    ~PhotoPrefetcher() override;
    PhotoPrefetcher(const PhotoPrefetcher&) = delete;
    PhotoPrefetcher& operator=(const PhotoPrefetcher&) = delete;

    std::optional<PrefetchedPhoto> take(const std::string& path, int longSide) override;

private:
    struct Slot {
        std::string path;
        bool started = false;  // its decoding has begun (or never will)
        std::optional<PrefetchedPhoto> photo;
    };
    void run();

    std::vector<Slot> m_slots;
    const int m_longSide;
    std::size_t m_taken = 0;  // photos handed out or skipped
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_worker;
};
