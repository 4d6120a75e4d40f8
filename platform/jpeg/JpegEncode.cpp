// Encoding in bands: each band of whole MCU rows is compressed on a thread of the process's pool as a
// complete baseline JPEG with the same tables and sampling; the bands' entropy-coded segments then
// follow the first band's headers, with a restart interval of one band and RST markers between them
// (left in the bands' own buffers: see EncodedJpeg). Restart markers reset the DC predictors and
// byte-align the data, which is what every band's own encoder did at its start and end, so the joined
// stream decodes to exactly the pixels a single encoder would have produced. The pieces are put out in
// file order while later bands are still being compressed, so a file can be written as they come.

#include "JpegCodec.h"

#include "JpegErrorHandling.h"
#include "foundation/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <jerror.h>

namespace jpegcodec {

namespace {

using detail::ErrorManager;

constexpr int kMinimumBandRows = 64;
constexpr long kBandsPerThread = 3;
constexpr long kMaximumRestartInterval = 65535;
constexpr int kMaximumDimension = JPEG_MAX_DIMENSION;

// One band's input and its encoded bytes; no member has a destructor.
struct BandJob {
    const unsigned char* pixels = nullptr;
    std::size_t bytesPerRow = 0;
    int width = 0;
    int rows = 0;
    bool gray = false;
    bool subsample = false;
    int quality = 90;
    bool writeHeaders = false;  // JFIF density and the ICC profile, in the first band only
    unsigned char densityUnit = 0;
    unsigned short xDensity = 1;
    unsigned short yDensity = 1;
    const unsigned char* icc = nullptr;
    unsigned int iccLength = 0;

    unsigned char* out = nullptr;  // malloc'd; freed by the owner of the job
    std::size_t outSize = 0;
    std::size_t outCapacity = 0;
    bool ok = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// A destination that grows one malloc'd buffer the job owns, so an aborted encode leaks nothing.
struct GrowingDestination {
    jpeg_destination_mgr pub;
    BandJob* job;
};

void initDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<GrowingDestination*>(cinfo->dest);
    BandJob* job = destination->job;
    destination->pub.next_output_byte = job->out;
    destination->pub.free_in_buffer = job->outCapacity;
}

boolean growDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<GrowingDestination*>(cinfo->dest);
    BandJob* job = destination->job;
    // libjpeg calls this only when the buffer is full (free_in_buffer is then 0).
    const std::size_t used = job->outCapacity;
    const std::size_t capacity = used * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(job->out, capacity));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    job->out = grown;
    job->outCapacity = capacity;
    destination->pub.next_output_byte = grown + used;
    destination->pub.free_in_buffer = capacity - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<GrowingDestination*>(cinfo->dest);
    destination->job->outSize = destination->job->outCapacity - destination->pub.free_in_buffer;
}

void encodeBand(BandJob* job)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorManager errors;
    cinfo.err = detail::installErrorManager(errors);
    if (setjmp(errors.jump)) {
        std::memcpy(job->message, errors.message, sizeof errors.message);
        jpeg_destroy_compress(&cinfo);
        job->ok = false;
        return;
    }
    jpeg_create_compress(&cinfo);

    // Room for a well-compressed band from the start; untouched pages cost nothing.
    job->outCapacity = std::size_t(job->width) * std::size_t(job->rows) * (job->gray ? 1 : 3) / 4 + 16384 + job->iccLength;
    job->out = static_cast<unsigned char*>(std::malloc(job->outCapacity));
    if (!job->out)
        ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 11);
    GrowingDestination destination;
    destination.pub.init_destination = initDestination;
    destination.pub.empty_output_buffer = growDestination;
    destination.pub.term_destination = termDestination;
    destination.job = job;
    cinfo.dest = &destination.pub;

    cinfo.image_width = JDIMENSION(job->width);
    cinfo.image_height = JDIMENSION(job->rows);
    cinfo.input_components = job->gray ? 1 : 4;
    cinfo.in_color_space = job->gray ? JCS_GRAYSCALE : JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    cinfo.optimize_coding = FALSE;
    if (!job->gray) {
        const int luma = job->subsample ? 2 : 1;
        cinfo.comp_info[0].h_samp_factor = luma;
        cinfo.comp_info[0].v_samp_factor = luma;
        for (int c = 1; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = job->writeHeaders ? TRUE : FALSE;
    cinfo.density_unit = job->densityUnit;
    cinfo.X_density = job->xDensity;
    cinfo.Y_density = job->yDensity;

    jpeg_start_compress(&cinfo, TRUE);
    if (job->writeHeaders && job->icc && job->iccLength > 0)
        jpeg_write_icc_profile(&cinfo, job->icc, job->iccLength);
    JSAMPROW rows[16];
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(job->pixels + std::size_t(first + i) * job->bytesPerRow);
        jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    job->ok = true;
}

// Where a band's libjpeg output keeps its frame header and its scan.
struct Layout {
    std::size_t sof = 0;       // the SOF0 marker
    std::size_t sos = 0;       // the SOS marker
    std::size_t scanData = 0;  // the first byte of entropy-coded data
    std::size_t scanEnd = 0;   // the EOI marker that ends it
};

bool findLayout(const unsigned char* data, std::size_t size, Layout& layout)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[size - 2] != 0xFF || data[size - 1] != 0xD9)
        return false;
    bool haveFrame = false;
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        const unsigned char marker = data[pos + 1];
        const std::size_t length = (std::size_t(data[pos + 2]) << 8) | data[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return false;
        if (marker == 0xC0) {
            layout.sof = pos;
            haveFrame = true;
        } else if (marker == 0xDA) {
            layout.sos = pos;
            layout.scanData = pos + 2 + length;
            layout.scanEnd = size - 2;
            return haveFrame && layout.scanData <= layout.scanEnd;
        }
        pos += 2 + length;
    }
    return false;
}

void fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool encode(const unsigned char* pixels, int width, int height, std::size_t bytesPerRow, PixelLayout layout,
            const EncodeOptions& options, EncodedJpeg& out, std::string* error)
{
    out.clear();
    const bool gray = layout == PixelLayout::Gray;
    const std::size_t bytesPerPixel = gray ? 1 : 4;
    if (!pixels || width < 1 || height < 1) {
        fail(error, "no pixels to encode");
        return false;
    }
    if (width > kMaximumDimension || height > kMaximumDimension) {
        fail(error, "the picture is larger than a JPEG can hold");
        return false;
    }
    if (bytesPerRow < std::size_t(width) * bytesPerPixel) {
        fail(error, "rows are shorter than the width");
        return false;
    }
    const int quality = std::clamp(options.quality, 1, 100);
    const bool subsample = !gray && options.subsampleChroma.value_or(quality < 90);

    // Bands are whole MCU rows; the restart interval (a band's MCU count) must fit 16 bits. Several
    // bands a thread keep every thread busy to the end: a thread that starts late (busy with other work
    // of the pool) or a band that compresses slowly leaves a short tail, not a whole band's worth.
    const int mcuWidth = subsample ? 16 : 8;
    const int mcuHeight = subsample ? 16 : 8;
    const long mcusPerRow = (width + mcuWidth - 1) / mcuWidth;
    const long mcuRows = (height + mcuHeight - 1) / mcuHeight;
    const long minimumBandMcuRows = (kMinimumBandRows + mcuHeight - 1) / mcuHeight;
    foundation::ThreadPool& pool = foundation::ThreadPool::shared();
    const int threads = options.threads > 0 ? options.threads : pool.threadCount();
    const long wantedBands = std::clamp(mcuRows / minimumBandMcuRows, 1L, long(threads) * (threads > 1 ? kBandsPerThread : 1));
    long bandMcuRows = (mcuRows + wantedBands - 1) / wantedBands;
    bandMcuRows = std::max(1L, std::min(bandMcuRows, kMaximumRestartInterval / mcusPerRow));
    const int bandRows = int(bandMcuRows * mcuHeight);
    const int bandCount = int((height + bandRows - 1) / bandRows);

    std::vector<BandJob> jobs(static_cast<std::size_t>(bandCount));
    for (int b = 0; b < bandCount; ++b) {
        BandJob& job = jobs[std::size_t(b)];
        const int firstRow = b * bandRows;
        job.pixels = pixels + std::size_t(firstRow) * bytesPerRow;
        job.bytesPerRow = bytesPerRow;
        job.width = width;
        job.rows = std::min(bandRows, height - firstRow);
        job.gray = gray;
        job.subsample = subsample;
        job.quality = quality;
    }
    BandJob& first = jobs.front();
    first.writeHeaders = true;
    if (options.dpiX > 0 && options.dpiY > 0) {
        first.densityUnit = 1;
        first.xDensity = static_cast<unsigned short>(std::clamp(std::lround(options.dpiX), 1L, 65535L));
        first.yDensity = static_cast<unsigned short>(std::clamp(std::lround(options.dpiY), 1L, 65535L));
    }
    first.icc = reinterpret_cast<const unsigned char*>(options.iccProfile.data());
    first.iccLength = static_cast<unsigned int>(options.iccProfile.size());

    // The pieces of the file are put out in file order as the bands are done: the first band's headers,
    // then every band's entropy-coded data where its encoder left it. Whichever thread finishes the band
    // that continues the file puts out every band done from there on; a thread that finishes a band
    // while another is putting out only marks it done, and the other takes it along.
    static constexpr unsigned char kRestartMarkers[] = {0xFF, 0xD0, 0xFF, 0xD1, 0xFF, 0xD2, 0xFF, 0xD3,
                                                        0xFF, 0xD4, 0xFF, 0xD5, 0xFF, 0xD6, 0xFF, 0xD7};
    static constexpr unsigned char kEndOfImage[] = {0xFF, 0xD9};
    std::vector<Layout> layouts(jobs.size());
    std::vector<char> done(jobs.size(), 0);
    std::mutex order;
    std::size_t nextOut = 0;  // the first band not yet put out
    bool puttingOut = false;
    bool stopped = false;     // a band failed: nothing after it is put out
    const auto putOut = [&](std::size_t b) {
        const BandJob& job = jobs[b];
        std::vector<EncodedJpeg::Piece> pieces;
        const auto add = [&](EncodedJpeg::Piece piece) {
            out.append(piece);
            pieces.push_back(piece);
        };
        if (b == 0) {
            const Layout& head = layouts.front();
            std::vector<unsigned char> header(job.out, job.out + head.sos);
            if (bandCount > 1) {
                // SOF0: marker, length, precision, then the height the joined scan covers.
                header[head.sof + 5] = static_cast<unsigned char>((height >> 8) & 0xFF);
                header[head.sof + 6] = static_cast<unsigned char>(height & 0xFF);
                const long interval = mcusPerRow * bandMcuRows;
                const unsigned char restart[] = {0xFF, 0xDD, 0, 4, static_cast<unsigned char>((interval >> 8) & 0xFF),
                                                 static_cast<unsigned char>(interval & 0xFF)};
                header.insert(header.end(), restart, restart + sizeof restart);
            }
            header.insert(header.end(), job.out + head.sos, job.out + head.scanData);
            out.setHeader(std::move(header));
            pieces.push_back(out.pieces().front());
        } else {
            add(EncodedJpeg::Piece(kRestartMarkers + 2 * ((b - 1) & 7), 2));
        }
        add(EncodedJpeg::Piece(job.out + layouts[b].scanData, layouts[b].scanEnd - layouts[b].scanData));
        if (b + 1 == jobs.size())
            add(EncodedJpeg::Piece(kEndOfImage, sizeof kEndOfImage));
        if (options.piecesReady)
            options.piecesReady(pieces);
    };
    const auto bandDone = [&](std::size_t b) {
        std::unique_lock lock(order);
        done[b] = 1;
        if (puttingOut)
            return;
        puttingOut = true;
        while (!stopped && nextOut < jobs.size() && done[nextOut]) {
            const std::size_t next = nextOut++;
            if (!jobs[next].ok) {
                stopped = true;
                break;
            }
            lock.unlock();
            putOut(next);
            lock.lock();
        }
        puttingOut = false;
    };

    // Free threads take the next band until none is left, top down; the calling thread is one of them.
    pool.run(bandCount, [&](int b) {
        BandJob& job = jobs[std::size_t(b)];
        const int rowsNeeded = b * bandRows + job.rows;
        if (options.rowsArriving && options.rowsArriving->waitForRows(rowsNeeded) < rowsNeeded) {
            std::snprintf(job.message, sizeof job.message, "%s", "the picture's rows did not all arrive");
        } else {
            encodeBand(&job);
            if (job.ok && !findLayout(job.out, job.outSize, layouts[std::size_t(b)])) {
                job.ok = false;
                std::snprintf(job.message, sizeof job.message, "%s", "the encoder's output has an unexpected layout");
            }
        }
        bandDone(std::size_t(b));
    }, threads);

    // `out` takes every band's buffer and frees it when it goes, whether or not the encode succeeded:
    // pieces handed on through `piecesReady` may still be being written by the caller's other threads.
    for (BandJob& job : jobs)
        if (job.out)
            out.keep(job.out);
    for (const BandJob& job : jobs) {
        if (!job.ok) {
            out.dropPieces();
            fail(error, job.message[0] ? job.message : "the encoder failed");
            return false;
        }
    }
    return true;
}

bool encode(const unsigned char* pixels, int width, int height, std::size_t bytesPerRow, PixelLayout layout,
            const EncodeOptions& options, std::string& out, std::string* error)
{
    EncodedJpeg encoded;
    const bool ok = encode(pixels, width, height, bytesPerRow, layout, options, encoded, error);
    out = ok ? encoded.joined() : std::string();
    return ok;
}

}  // namespace jpegcodec
