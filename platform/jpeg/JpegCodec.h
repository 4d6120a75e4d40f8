#pragma once

// JPEG reading and writing straight on libjpeg-turbo, without Qt. Decoding scales by eighths inside the decoder (the
// inverse DCT computes fewer pixels), which makes a half-size picture far cheaper than a full decode
// followed by resampling. Encoding splits the picture into bands of rows compressed on several threads
// and joined with restart markers, so the file is one ordinary baseline JPEG.

#include "EncodedJpeg.h"
#include "foundation/RowProgress.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace jpegcodec {

enum class ColorModel { Gray, RGB, YCbCr, CMYK, YCCK, Unknown };

struct Header {
    int width = 0;
    int height = 0;
    int components = 0;
    ColorModel colorModel = ColorModel::Unknown;
    bool progressive = false;
    bool hasICCProfile = false;
    // Grey, RGB and YCbCr pictures are decoded here; CMYK and YCCK are left to other readers.
    bool decodable() const
    {
        return colorModel == ColorModel::Gray || colorModel == ColorModel::RGB || colorModel == ColorModel::YCbCr;
    }
};

// Reads the frame header (and markers up to the first scan); nullopt with `error` filled when the data
// is not a JPEG the decoder understands. `iccProfile`, when given, receives the embedded profile (empty
// when there is none or it is malformed).
std::optional<Header> readHeader(const unsigned char* data, std::size_t size, std::string* error = nullptr,
                                 std::string* iccProfile = nullptr);

// The smallest scale, in eighths (1…8), at which the decoder's output still has at least
// `minimumLongSide` pixels on its longer side; 8 (full size) when even that is smaller.
int scaleInEighthsFor(int width, int height, int minimumLongSide);

// The size the decoder produces at `eighths`/8 (libjpeg rounds up).
void scaledSize(int width, int height, int eighths, int& scaledWidth, int& scaledHeight);

struct DecodeOptions {
    int eighths = 8;                          // 1…8
    // When above 0, the scale is chosen from the header instead: the smallest at which the longer side
    // still has this many pixels (scaleInEighthsFor), full size for a smaller picture.
    int minimumLongSide = 0;
    long long maximumPixels = 300'000'000;    // full-size pixel count refused above this
};

// Pixels allocated with std::malloc; freed with std::free (handed to whoever releases them).
struct FreeDeleter {
    void operator()(unsigned char* p) const noexcept;
};
using PixelBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;             // 4: R G B A (A = 255, so also premultiplied); 1: grey
    std::size_t bytesPerRow = 0;  // width * channels, rounded up to 4 bytes
    PixelBuffer pixels;
    std::string iccProfile;       // the embedded profile, empty when none
    bool ok() const { return pixels != nullptr; }
};

// Decodes Gray, RGB and YCbCr JPEGs (baseline or progressive) to grey or RGBA. CMYK/YCCK and damaged
// or cut-short data fail (`error` says why): a warning about corrupt data counts as a failure, so a
// truncated photo is never taken for a whole one.
DecodedImage decode(const unsigned char* data, std::size_t size, const DecodeOptions& options,
                    std::string* error = nullptr);

// Decoding into memory the caller provides, with word of each batch of rows, so that a reader can start
// on the top rows while the bottom ones are still being decoded.
class DecodeTarget {
public:
    virtual ~DecodeTarget() = default;
    // Memory for the rows, asked for once the output size (and the embedded profile, `iccLength` bytes,
    // none when 0) is known; `bytesPerRow` × `height` bytes. Null refuses it and the decode fails. The
    // target owns the memory, also when the decode fails later.
    virtual unsigned char* pixelsFor(int width, int height, int channels, std::size_t bytesPerRow,
                                     const unsigned char* iccProfile, std::size_t iccLength) = 0;
    // The picture's own size and kind, read before any memory is asked for.
    virtual void headerRead(const Header& header) { (void)header; }
    // The first `rows` rows are final.
    virtual void rowsDecoded(int rows) = 0;
    // Asked between batches of rows: false stops the decode, which then fails (a photo nobody needs any
    // more).
    virtual bool keepGoing() { return true; }
};

// As decode, into the target's memory. False with `error` filled when the data cannot be decoded whole
// (whether or not memory was asked for by then).
bool decodeInto(const unsigned char* data, std::size_t size, const DecodeOptions& options, DecodeTarget& target,
                std::string* error = nullptr);

// As decodeInto, reading the JPEG from the open file `fd` (from where it stands) a block at a time: the
// file is never held whole in memory, so no fresh memory of its size is touched, and the top rows are
// decoded while the rest is still being read. A read error or a file that ends early fails the decode.
bool decodeFileInto(int fd, const DecodeOptions& options, DecodeTarget& target, std::string* error = nullptr);
// Memory for a decoded picture of `size` bytes, from the process's cache of pixel buffers (large ones
// may hold an earlier picture's pixels); handed back with releasePixelMemory, with the same size.
unsigned char* allocatePixelMemory(std::size_t size);
void releasePixelMemory(unsigned char* memory, std::size_t size);

enum class PixelLayout {
    RGBX,  // four bytes a pixel, the fourth ignored
    Gray,  // one byte a pixel
};

struct EncodeOptions {
    int quality = 90;               // 1…100
    // Chroma at half resolution both ways (4:2:0) below quality 90, full (4:4:4) from 90 up.
    std::optional<bool> subsampleChroma;
    double dpiX = 0, dpiY = 0;      // JFIF density in dots per inch; 0: none written (aspect 1:1)
    std::string iccProfile;         // written in APP2 segments when not empty
    // At most this many threads at once; 0: the whole thread pool. Several threads get a few bands each
    // (never smaller than 64 rows), so that none waits idle at the end for the slowest.
    int threads = 0;
    // Rows a producer is still writing, top to bottom (a render): each band waits until its rows are
    // final, so compression starts on the top bands before the bottom ones exist. The encode fails when
    // the producer stops short of them. None: every row is final.
    const foundation::RowProgress* rowsArriving = nullptr;
    // Told the file's pieces in file order as soon as they are final, while later bands are still being
    // compressed: the headers and the first band's data once the first band is done, then each further
    // band's restart marker and data as soon as it and every band above it are done, the closing EOI
    // with the last. Called on the threads that compress, never two calls at once; the pieces are the
    // ones `out` ends up with and stay valid as long as it does. A band that fails ends the calls.
    std::function<void(std::span<const EncodedJpeg::Piece> pieces)> piecesReady;
};

// Encodes rows top to bottom into `out` (replaced), left in the pieces the bands were compressed into.
// False with `error` filled (and `out` without pieces) on failure; the memory of pieces already handed
// to `piecesReady` then stays valid until `out` goes or is cleared.
bool encode(const unsigned char* pixels, int width, int height, std::size_t bytesPerRow, PixelLayout layout,
            const EncodeOptions& options, EncodedJpeg& out, std::string* error = nullptr);

// The same into one string.
bool encode(const unsigned char* pixels, int width, int height, std::size_t bytesPerRow, PixelLayout layout,
            const EncodeOptions& options, std::string& out, std::string* error = nullptr);

}  // namespace jpegcodec
