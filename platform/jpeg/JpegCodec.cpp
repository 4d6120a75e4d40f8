/*
 * Decodes JPEG data from memory or a file descriptor through libjpeg, writing rows straight into
 * memory that a DecodeTarget supplies. The public functions fill a DecodeJob and pass it to
 * runDecode, which reads the header, checks it, asks the target for memory and reports each batch
 * of rows. libjpeg errors leave runDecode by a long jump, so the job belongs to the caller and
 * carries the message and the ICC buffer out. Reading a header takes the same path but stops
 * before the checks and the pixels. The scaling helpers work in eighths of the full size, as the
 * decoder does.
 */
#include "JpegCodec.h"

#include "JpegErrorHandling.h"
#include "foundation/PixelBufferCache.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <sys/mman.h>
#include <unistd.h>

namespace jpegcodec {

namespace {

using detail::ErrorManager;

constexpr int kICCMarker = JPEG_APP0 + 2;

ColorModel colorModelOf(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE:
        return ColorModel::Gray;
    case JCS_RGB:
        return ColorModel::RGB;
    case JCS_YCbCr:
        return ColorModel::YCbCr;
    case JCS_CMYK:
        return ColorModel::CMYK;
    case JCS_YCCK:
        return ColorModel::YCCK;
    default:
        return ColorModel::Unknown;
    }
}

bool hasICCMarker(j_decompress_ptr cinfo)
{
    // The 12 bytes compared are the 11 letters and their closing zero; two more hold the chunk
    // number and count, hence the minimum of 14. The list contains these markers only because
    // runDecode asked for them before reading the header.
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next)
        if (marker->marker == kICCMarker && marker->data_length >= 14 &&
            std::memcmp(marker->data, "ICC_PROFILE", 12) == 0)
            return true;
    return false;
}

void setMessage(char* message, const char* text)
{
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", text);
}

// A source reading the file a block at a time. It lives in the decompressor's permanent pool, so it
// goes with jpeg_destroy_decompress also when a long jump ends the decode.
struct FileSource {
    // Has to stay the first member: libjpeg keeps a pointer to it, and fillFileBuffer casts that
    // pointer back to the whole FileSource.
    jpeg_source_mgr pub;
    int fd;
    JOCTET* buffer;
};

constexpr std::size_t kFileBlock = std::size_t(64) << 10;

// There is nothing to set up or close, as the descriptor belongs to the caller.
void initFileSource(j_decompress_ptr) {}
void termFileSource(j_decompress_ptr) {}

boolean fillFileBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    ssize_t got;
    // A read interrupted by a signal is repeated instead of being taken for a failure.
    do
        got = ::read(source->fd, source->buffer, kFileBlock);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (got == 0) {
        // The file ended before the picture did: the warning fails the decode (see JpegErrorHandling),
        // the end marker only keeps libjpeg's state sound until then.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = std::size_t(got);
    // TRUE tells libjpeg that data is ready; this source never suspends the decoder.
    return TRUE;
}

void skipFileData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    // Skipping reads through the data and does not seek, so it also works on a pipe. With 30000
    // bytes buffered and 100000 to skip, 30000 go, a full block of 65536 goes, and the pointer
    // moves 4464 bytes into the next one.
    while (std::size_t(count) > source->bytes_in_buffer) {
        count -= long(source->bytes_in_buffer);
        (void)fillFileBuffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= std::size_t(count);
}

void useFileSource(j_decompress_ptr cinfo, int fd)
{
    // The pool belongs to the decompressor, so jpeg_create_decompress has to run before this.
    auto* source = static_cast<FileSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kFileBlock));
    source->fd = fd;
    source->pub.init_source = initFileSource;
    source->pub.fill_input_buffer = fillFileBuffer;
    source->pub.skip_input_data = skipFileData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termFileSource;
    source->pub.next_input_byte = nullptr;
    // An empty buffer makes libjpeg call fillFileBuffer for its first byte. Reading starts at the
    // descriptor's current position.
    source->pub.bytes_in_buffer = 0;
    cinfo->src = &source->pub;
}

// Memory for decoded pixels, freed with std::free. Large pictures get memory the kernel may back with huge
// pages: a fresh 24-megabyte buffer otherwise costs some six thousand page faults while it is filled.
unsigned char* allocatePixels(std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // From 8 MiB upwards the size is rounded up to whole 2 MiB pages, as aligned_alloc wants a
    // multiple of the alignment: 24000000 bytes become 12 pages, 25165824 bytes. If that
    // allocation fails, plain malloc is tried.
    if (size >= 4 * kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        if (void* memory = std::aligned_alloc(kHugePage, rounded)) {
            // This is only a hint, so its result is ignored; without huge pages the memory works
            // the same.
            madvise(memory, rounded, MADV_HUGEPAGE);
            return static_cast<unsigned char*>(memory);
        }
    }
#endif
    return static_cast<unsigned char*>(std::malloc(size));
}

// Everything the plain decoding function reads and writes; no member has a destructor.
struct DecodeJob {
    // Has to stay valid for the whole decode, since libjpeg reads it in place.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    int fd = -1;  // read from this file instead of `data` when not negative
    int eighths = 8;
    int minimumLongSide = 0;  // chooses `eighths` from the header when above 0
    long long maximumPixels = 0;
    bool headerOnly = false;
    bool wantICC = false;  // with headerOnly: also collect the ICC profile
    DecodeTarget* target = nullptr;  // gives the memory and is told of each batch of rows

    Header header;
    int width = 0;
    int height = 0;
    int channels = 0;
    std::size_t bytesPerRow = 0;
    unsigned char* pixels = nullptr;  // the target's memory
    JOCTET* icc = nullptr;            // malloc'd by libjpeg; the caller frees it
    unsigned int iccLength = 0;
    char message[JMSG_LENGTH_MAX] = {};
};

bool runDecode(DecodeJob* job)
{
    // A long jump skips destructors, so the locals of this function must not need any. Zeroing the
    // struct lets jpeg_destroy_decompress run even when creating the decompressor failed.
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorManager errors;
    cinfo.err = detail::installErrorManager(errors);
    // The jump target has to be set before the first libjpeg call that can fail. An ICC buffer
    // already stored in the job survives the jump and is freed by the caller.
    if (setjmp(errors.jump)) {
        std::memcpy(job->message, errors.message, sizeof errors.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    if (job->fd >= 0)
        useFileSource(&cinfo, job->fd);
    else
        jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    // Has to come before the header is read, because markers are met and otherwise discarded
    // during that read. The limit of 0xFFFF keeps whole segments.
    jpeg_save_markers(&cinfo, kICCMarker, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);

    job->header.width = int(cinfo.image_width);
    job->header.height = int(cinfo.image_height);
    job->header.components = cinfo.num_components;
    job->header.colorModel = colorModelOf(cinfo.jpeg_color_space);
    job->header.progressive = cinfo.progressive_mode != 0;
    job->header.hasICCProfile = hasICCMarker(&cinfo);
    // Returning before the checks below lets readHeader describe pictures that would not be
    // decoded, such as CMYK or very large ones.
    if (job->headerOnly) {
        if (job->wantICC && job->header.hasICCProfile && !jpeg_read_icc_profile(&cinfo, &job->icc, &job->iccLength)) {
            job->icc = nullptr;
            job->iccLength = 0;
        }
        jpeg_destroy_decompress(&cinfo);
        return true;
    }

    const ColorModel model = job->header.colorModel;
    if (!job->header.decodable()) {
        setMessage(job->message, "only grey, RGB and YCbCr pictures are decoded here");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The product is formed in 64 bits, since 65535 by 65535 is beyond a 32-bit int. The limit
    // applies to the full size even when a smaller scale is asked for.
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > job->maximumPixels) {
        setMessage(job->message, "the picture has more pixels than allowed");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (job->header.hasICCProfile && !jpeg_read_icc_profile(&cinfo, &job->icc, &job->iccLength)) {
        job->icc = nullptr;  // a malformed profile leaves the picture without one
        job->iccLength = 0;
    }
    // A minimum long side replaces the eighths given in the options.
    if (job->minimumLongSide > 0)
        job->eighths = scaleInEighthsFor(job->header.width, job->header.height, job->minimumLongSide);
    // The target hears of the header first, then is asked for memory, then is told of rows;
    // nothing is allocated for pixels until the checks have passed.
    job->target->headerRead(job->header);

    const bool grey = model == ColorModel::Gray;
    // JCS_EXT_RGBA is an extension of libjpeg-turbo that writes four bytes a pixel directly, with
    // the alpha byte at 255.
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    // Output colour and scale have to be set before jpeg_start_decompress, which works out
    // output_width and output_height from them.
    cinfo.scale_num = static_cast<unsigned int>(job->eighths);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);

    job->width = int(cinfo.output_width);
    job->height = int(cinfo.output_height);
    job->channels = grey ? 1 : 4;
    // Rows are rounded up to a multiple of 4 bytes: 101 grey pixels take 104, while RGBA rows
    // already fit.
    job->bytesPerRow = (std::size_t(job->width) * std::size_t(job->channels) + 3) & ~std::size_t(3);
    // The profile pointer is only lent. The buffer is freed once runDecode has returned, so a
    // target that wants the profile copies it during this call.
    job->pixels = job->target->pixelsFor(job->width, job->height, job->channels, job->bytesPerRow, job->icc, job->iccLength);
    if (!job->pixels) {
        setMessage(job->message, "out of memory for the decoded pixels");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The decoder writes straight into the final rows, a few at a time.
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        // The last batch takes what is left: 100 rows go as six requests of 16 and one of 4 when
        // each is met in full.
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = job->pixels + std::size_t(first + i) * job->bytesPerRow;
        // Without this check a decoder that delivers no rows would keep the loop running for ever.
        if (jpeg_read_scanlines(&cinfo, rows, count) == 0) {
            setMessage(job->message, "the decoder stopped before the last row");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        // libjpeg may deliver fewer rows than asked for, so its own counter is reported and not
        // first + count.
        job->target->rowsDecoded(int(cinfo.output_scanline));
        // The target is not asked after the last row, so a finished picture cannot be turned into
        // a stopped one.
        if (cinfo.output_scanline < cinfo.output_height && !job->target->keepGoing()) {
            setMessage(job->message, "the decoding was stopped");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    // An error while finishing still jumps to the failure path, although the target has been told
    // of all rows by then.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

namespace {
bool decodeJob(DecodeJob& job, const DecodeOptions& options, DecodeTarget& target, std::string* error)
{
    job.eighths = std::clamp(options.eighths, 1, 8);
    job.minimumLongSide = options.minimumLongSide;
    job.maximumPixels = options.maximumPixels;
    job.target = &target;
    const bool ok = runDecode(&job);
    // Freed after success and failure alike; free accepts the null left when there was no profile.
    std::free(job.icc);
    if (!ok && error)
        *error = job.message;
    return ok;
}
}  // namespace

unsigned char* allocatePixelMemory(std::size_t size)
{
    return static_cast<unsigned char*>(foundation::PixelBufferCache::shared().take(size));
}

void releasePixelMemory(unsigned char* memory, std::size_t size)
{
    // The size goes back with the memory, so the caller has to remember what it asked
    // allocatePixelMemory for.
    foundation::PixelBufferCache::shared().give(memory, size);
}

bool decodeInto(const unsigned char* data, std::size_t size, const DecodeOptions& options, DecodeTarget& target,
                std::string* error)
{
    // Missing or tiny input is turned away before libjpeg is set up. On success the error string
    // is left untouched.
    if (!data || size < 4) {
        if (error)
            *error = "no JPEG data";
        return false;
    }
    DecodeJob job;
    job.data = data;
    job.size = size;
    return decodeJob(job, options, target, error);
}

bool decodeFileInto(int fd, const DecodeOptions& options, DecodeTarget& target, std::string* error)
{
    if (fd < 0) {
        if (error)
            *error = "no file to read";
        return false;
    }
    DecodeJob job;
    // The descriptor is not closed here. Reading goes block by block, so its position afterwards
    // may lie beyond the end of the picture.
    job.fd = fd;
    return decodeJob(job, options, target, error);
}

void FreeDeleter::operator()(unsigned char* p) const noexcept
{
    // Fits both ways allocatePixels gets its memory, malloc and aligned_alloc.
    std::free(p);
}

std::optional<Header> readHeader(const unsigned char* data, std::size_t size, std::string* error,
                                 std::string* iccProfile)
{
    // Cleared first, so after a failure or for a picture without a usable profile the caller finds
    // an empty string and not an old value.
    if (iccProfile)
        iccProfile->clear();
    if (!data || size < 4) {
        if (error)
            *error = "no JPEG data";
        return std::nullopt;
    }
    DecodeJob job;
    job.data = data;
    job.size = size;
    job.headerOnly = true;
    job.wantICC = iccProfile != nullptr;
    const bool ok = runDecode(&job);
    if (job.icc) {
        if (ok && iccProfile)
            iccProfile->assign(reinterpret_cast<const char*>(job.icc), job.iccLength);
        std::free(job.icc);
    }
    if (!ok) {
        if (error)
            *error = job.message;
        return std::nullopt;
    }
    return job.header;
}

void scaledSize(int width, int height, int eighths, int& scaledWidth, int& scaledHeight)
{
    eighths = std::clamp(eighths, 1, 8);
    // Rounds up, as libjpeg does, so the result matches the decoder's output size: a width of 1001
    // at one eighth gives (1001 + 7) / 8 = 126. The 64-bit product keeps large sizes from
    // overflowing.
    scaledWidth = int((static_cast<long long>(width) * eighths + 7) / 8);
    scaledHeight = int((static_cast<long long>(height) * eighths + 7) / 8);
}

int scaleInEighthsFor(int width, int height, int minimumLongSide)
{
    // Takes the smallest scale that is large enough. For 6000 by 4000 and a minimum of 1600, the
    // long sides are 750, 1500 and 2250, so the answer is 3. A minimum above the picture's own
    // size gives 8, never an enlargement.
    for (int eighths = 1; eighths < 8; ++eighths) {
        int w = 0, h = 0;
        scaledSize(width, height, eighths, w, h);
        if (std::max(w, h) >= minimumLongSide)
            return eighths;
    }
    return 8;
}

namespace {
// decode's own memory for the rows, taken as large pictures want it, kept with the profile.
class OwnedPixels final : public DecodeTarget {
public:
    DecodedImage image;

    unsigned char* pixelsFor(int width, int height, int channels, std::size_t bytesPerRow, const unsigned char* iccProfile,
                             std::size_t iccLength) override
    {
        // When the allocation fails the null pointer is returned below, and runDecode ends with
        // its out-of-memory message.
        image.pixels.reset(allocatePixels(bytesPerRow * std::size_t(height)));
        image.width = width;
        image.height = height;
        image.channels = channels;
        image.bytesPerRow = bytesPerRow;
        // Copied now because the buffer does not outlive the decode.
        if (iccLength > 0)
            image.iccProfile.assign(reinterpret_cast<const char*>(iccProfile), iccLength);
        return image.pixels.get();
    }
    void rowsDecoded(int) override {}
};
}  // namespace

DecodedImage decode(const unsigned char* data, std::size_t size, const DecodeOptions& options, std::string* error)
{
    OwnedPixels target;
    // After a failure the rows decoded so far go with the target, and the caller gets an empty
    // image.
    if (!decodeInto(data, size, options, target, error))
        return {};
    // The move is spelled out because a member of a local object is not moved on return by itself.
    return std::move(target.image);
}

}  // namespace jpegcodec
