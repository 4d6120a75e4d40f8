#pragma once
// Photos decoded ahead of need. The launcher starts reading and decoding the photos it was asked to
// frame before the program's libraries have loaded, and decodes the next photos of a list while the one
// before is being framed; the host takes each photo from here when it gets to it.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "foundation/RowProgress.h"

// A photo's decoded pixels, which may still be arriving: `progress` says how many rows are final, and
// whether the decoder got to the end (a damaged file stops it early).
struct PrefetchedPhoto {
    int fullWidth = 0;  // the photo's own size; the decoded picture may be scaled down from it
    int fullHeight = 0;
    int width = 0;
    int height = 0;
    int channels = 0;  // 4: R G B A (A = 255); 1: grey
    std::size_t bytesPerRow = 0;
    std::shared_ptr<unsigned char> pixels;  // freed when the last holder lets go
    std::string iccProfile;                 // empty when the file has none
    std::shared_ptr<foundation::RowProgress> progress;
};

class PhotoPrefetch {
public:
    virtual ~PhotoPrefetch() = default;
    // The photo at `path` decoded for a longer side of at least `longSide` pixels (0: its own size), as
    // soon as its decoding has begun (its rows then arrive through `progress`). Nullopt when it was not
    // prefetched or its decoding could not begin (not a JPEG this decoder reads, unreadable): the caller
    // then reads it the ordinary way, which also reports what is wrong with it. Photos are taken in the
    // order they were given; asking for a later one drops those skipped.
    virtual std::optional<PrefetchedPhoto> take(const std::string& path, int longSide) = 0;
    // No more photos will be taken: decoding stops and what was decoded ahead is freed.
    virtual void stop() {}
};
