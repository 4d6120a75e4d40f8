#pragma once
// A photo's decoded pixels, which may still be arriving: `progress` says how many rows are final, and
// whether the decoder got to the end (a damaged file stops it early). Free of Qt: the host hands such
// pictures to the export plug-in (host/include/PhotoPrefetch.h).
#include <cstddef>
#include <memory>
#include <string>

#include "foundation/RowProgress.h"

namespace jpegcodec {

struct DecodedPhoto {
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

}  // namespace jpegcodec
