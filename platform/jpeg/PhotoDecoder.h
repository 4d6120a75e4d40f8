#pragma once
// The one way a JPEG photo is decoded for framing, whoever does it (the host ahead of need, the export
// plug-in from the bytes it is handed): straight from the file or its bytes at the smallest decoder
// scale that still covers the output's longer side, so the framing engine resamples it once, to its
// final size, and every road gives the same pixels. What it does not read (other formats, CMYK, damaged
// files) is left to the image library's reader, which reports what is wrong.
#include <functional>
#include <optional>
#include <string>

#include "jpeg/DecodedPhoto.h"

namespace jpegcodec {

class PhotoDecoder {
public:
    using Started = std::function<void(const DecodedPhoto&)>;
    // The photo decoded for a longer side of at least `longSide` (0, or more than the photo has: its own
    // size), whole; nullopt when it is not a JPEG this decoder reads (other formats, CMYK) or cannot be
    // read or decoded whole.
    static std::optional<DecodedPhoto> decode(const std::string& path, int longSide);
    static std::optional<DecodedPhoto> decodeData(const unsigned char* data, std::size_t size, int longSide);
    // The same, handing the photo to `started` (on this thread) as soon as its memory exists, before any
    // row is decoded; its progress then follows the rows, and is finished when this returns: whole (true)
    // or not (false: damaged, cut short, or stopped). False without a call of `started` when it never
    // began. `keepGoing` (may be empty) is asked between batches of rows: false stops the decoding.
    static bool decode(const std::string& path, int longSide, const Started& started,
                       const std::function<bool()>& keepGoing = {});
    // The same for a JPEG file's bytes in memory, which stay there until this returns.
    static bool decodeData(const unsigned char* data, std::size_t size, int longSide, const Started& started,
                           const std::function<bool()>& keepGoing = {});
};

}  // namespace jpegcodec
