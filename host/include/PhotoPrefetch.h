#pragma once
// Photos decoded ahead of need. The launcher starts reading and decoding the photos it was asked to
// frame before the program's libraries have loaded, and decodes the next photo of a list while the one
// before is being framed; the host takes each photo from here when it gets to it.
#include <optional>
#include <string>

#include "jpeg/JpegCodec.h"

struct PrefetchedPhoto {
    int fullWidth = 0;  // the photo's own size; `image` may be scaled down from it
    int fullHeight = 0;
    jpegcodec::DecodedImage image;
};

class PhotoPrefetch {
public:
    virtual ~PhotoPrefetch() = default;
    // The photo at `path` decoded for a longer side of at least `longSide` pixels (0: its own size),
    // waiting while it is still being decoded. Nullopt when it was not prefetched or could not be decoded
    // ahead (not a JPEG this decoder reads, damaged, unreadable): the caller then reads it the ordinary
    // way, which also reports what is wrong with it. Photos are taken in the order they were given;
    // asking for a later one drops those skipped.
    virtual std::optional<PrefetchedPhoto> take(const std::string& path, int longSide) = 0;
};
