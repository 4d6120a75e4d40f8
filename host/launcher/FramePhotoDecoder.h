#pragma once
// How a frame command reads a JPEG photo, whether ahead in the launcher or when the program gets to it:
// straight from the file at the smallest decoder scale that still covers the output's longer side, so
// the framing engine resamples it once, to its final size.
#include <functional>

#include "PhotoPrefetch.h"

class FramePhotoDecoder {
public:
    // The photo decoded for a longer side of at least `longSide` (0, or more than the photo has: its own
    // size), whole; nullopt when it is not a JPEG this decoder reads (other formats, CMYK) or cannot be
    // read or decoded whole; the image library's reader then takes over and reports what is wrong.
    static std::optional<PrefetchedPhoto> decode(const std::string& path, int longSide);
    // The same, handing the photo to `started` (on this thread) as soon as its memory exists, before any
    // row is decoded; its progress then follows the rows, and is finished when this returns: whole (true)
    // or not (false: damaged, cut short, or stopped). False without a call of `started` when it never
    // began. `keepGoing` (may be empty) is asked between batches of rows: false stops the decoding.
    static bool decode(const std::string& path, int longSide, const std::function<void(const PrefetchedPhoto&)>& started,
                       const std::function<bool()>& keepGoing = {});
    // The same for a JPEG file's bytes in memory, which stay there until this returns.
    static bool decodeData(const unsigned char* data, std::size_t size, int longSide,
                           const std::function<void(const PrefetchedPhoto&)>& started,
                           const std::function<bool()>& keepGoing = {});
};
