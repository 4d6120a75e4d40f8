// The JPEG codec against plain single-threaded libjpeg doing the same work, as the command-line tools do
// it: a 24-megapixel photo decoded at half size (djpeg -scale 1/2) and a 3000 x 2000 picture encoded
// (cjpeg), at the settings the framing command writes (quality 90, full chroma) and at the camera
// settings of the frame benchmark (quality 92, 4:2:0).
#include <benchmark/benchmark.h>

#include "jpeg/JpegCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// Smooth gradients with fine noise: compresses like a photo rather than like a flat test card.
std::vector<unsigned char> photoPixels(int width, int height)
{
    // The size is worked out in std::size_t from the first factor on: 6000 x 4000 x 4 gives
    // 96,000,000 bytes.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The fixed seed and unsigned wraparound give the same noise on each run, so timings
            // and byte counts can be compared between runs.
            seed = seed * 1103515245u + 12345u;
            // The remainder 0 to 16 becomes -8 to 8. At x = 5999 of 6000 the red gradient is 254,
            // and noise of 8 would give 262, which is why the sums are clamped before the
            // narrowing cast.
            const int noise = int((seed >> 16) % 17) - 8;
            unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(y * 255 / height - noise, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp((x + y) * 255 / (width + height) + noise / 2, 0, 255));
            p[3] = 255;
        }
    return pixels;
}

const std::string& photo24()
{
    // Built on the first call and kept, so both decoders read the same bytes. The benchmarks call
    // this before their timed loops, which keeps the slow encode out of the measurement.
    static const std::string jpeg = [] {
        const int width = 6000, height = 4000;
        const std::vector<unsigned char> pixels = photoPixels(width, height);
        jpegcodec::EncodeOptions options;
        options.quality = 92;
        options.subsampleChroma = true;
        std::string out;
        jpegcodec::encode(pixels.data(), width, height, std::size_t(width) * 4, jpegcodec::PixelLayout::RGBX, options, out);
        return out;
    }();
    return jpeg;
}

const std::vector<unsigned char>& pixels3000()
{
    // Shared by both encoders, so their times and "bytes" counters refer to the same picture.
    static const std::vector<unsigned char> pixels = photoPixels(3000, 2000);
    return pixels;
}

void BM_DecodeHalf24MP_Codec(benchmark::State& state)
{
    const std::string& jpeg = photo24();
    jpegcodec::DecodeOptions options;
    // Four eighths is one half: 6000 x 4000 comes out as 3000 x 2000, matching the 1/2 scale given
    // to libjpeg below.
    options.eighths = 4;
    for (auto _ : state) {
        jpegcodec::DecodedImage image =
            jpegcodec::decode(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), options);
        if (!image.ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.pixels.get());
    }
}
// Wall-clock time is compared because work done on other threads would not show in the main
// thread's CPU time.
BENCHMARK(BM_DecodeHalf24MP_Codec)->Unit(benchmark::kMillisecond)->UseRealTime();

// What djpeg -scale 1/2 does: RGB rows, default DCT and upsampling.
void BM_DecodeHalf24MP_PlainLibjpeg(benchmark::State& state)
{
    const std::string& jpeg = photo24();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr errors;
        // The error manager has to be in place before the create call, which may already report
        // through it. The standard one ends the process on a fatal error, so the calls below need
        // no checks of their own.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        // The scale goes between reading the header, which resets it to 1/1, and starting, which
        // computes the output size from it.
        cinfo.scale_num = 1;
        cinfo.scale_denom = 2;
        jpeg_start_decompress(&cinfo);
        // Valid only after the start call: 3000 x 3 = 9000 bytes a row, 18,000,000 for the
        // picture.
        const std::size_t stride = std::size_t(cinfo.output_width) * 3;
        std::vector<unsigned char> out(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            // Reading advances output_scanline, so the row pointer is derived from it afresh on
            // each pass.
            JSAMPROW row = out.data() + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DecodeHalf24MP_PlainLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: quality, subsampled (1) or full chroma (0), threads (0: all).
void BM_Encode3000_Codec(benchmark::State& state)
{
    const std::vector<unsigned char>& pixels = pixels3000();
    jpegcodec::EncodeOptions options;
    options.quality = int(state.range(0));
    options.subsampleChroma = state.range(1) != 0;
    options.threads = int(state.range(2));
    options.dpiX = options.dpiY = 300;
    // Declared outside the loop so that the size of the last result can be reported after it.
    std::string out;
    for (auto _ : state) {
        if (!jpegcodec::encode(pixels.data(), 3000, 2000, 3000 * 4, jpegcodec::PixelLayout::RGBX, options, out))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
// The runs with one thread compare directly with plain libjpeg; those with 0 show what threading
// adds.
BENCHMARK(BM_Encode3000_Codec)
    ->Args({90, 0, 0})
    ->Args({90, 0, 1})
    ->Args({92, 1, 0})
    ->Args({92, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What cjpeg does: one thread, RGB rows, standard tables.
void BM_Encode3000_PlainLibjpeg(benchmark::State& state)
{
    const std::vector<unsigned char>& rgba = pixels3000();
    // Alpha is dropped once, before timing, because libjpeg is given three-component rows here.
    std::vector<unsigned char> rgb(std::size_t(3000) * 2000 * 3);
    for (std::size_t i = 0, n = std::size_t(3000) * 2000; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = rgba[i * 4 + c];
    const int quality = int(state.range(0));
    const bool subsample = state.range(1) != 0;
    unsigned long size = 0;
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        // A null buffer and zero size make jpeg_mem_dest allocate its own memory. Both are reset
        // on each pass, since the previous pass has freed its buffer.
        unsigned char* buffer = nullptr;
        size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = 3000;
        cinfo.image_height = 2000;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // Needs the input colour space set first. It also fills in default quality and sampling,
        // so the two settings below must come after it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        // Only the luma factors change; chroma stays at 1 x 1. Luma at 2 x 2 therefore means
        // 4:2:0, and at 1 x 1 full chroma.
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = subsample ? 2 : 1;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = rgb.data() + std::size_t(cinfo.next_scanline) * 3000 * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        // Finishing flushes the last data and stores the final buffer address and size, so the
        // buffer can only be freed after this.
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_Encode3000_PlainLibjpeg)->Args({90, 0})->Args({92, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
