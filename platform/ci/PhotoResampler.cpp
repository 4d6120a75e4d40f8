#include "PhotoResampler.h"

#include "ColorMatching.h"
#include "Context.h"
#include "VipsSupport.h"
#include "foundation/Log.h"
#include "gfx/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ci {

namespace {

// Fixed point: resampling weights carry 14 fraction bits; resampled values are levels × 64.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kValueBits = 6;
constexpr double kValueOne = 1 << kValueBits;

double lanczos3(double x)
{
    if (x == 0)
        return 1;
    if (x <= -3 || x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// The taps of one axis: for every output position, `taps` input positions (edges repeated) and
// their weights, which sum to kWeightOne. `taps` is even (a zero weight pads an odd kernel) so the
// vector code takes them in pairs.
struct Axis {
    int length = 0;
    int taps = 0;
    std::vector<int> index;
    std::vector<int16_t> weight;
};

Axis makeAxis(int inLength, double scale)
{
    // As the general resampler: the output centred on the input, the kernel stretched by the
    // reduction and placed to 1/64 of a pixel, the window centred on the nearest input pixel.
    const double shrink = 1.0 / scale;
    Axis axis;
    axis.length = PhotoResampler::reducedLength(inLength, scale);
    const double extra = axis.length * shrink - inLength;
    const int points = 2 * int(std::rint(3 * shrink)) + 1;
    const int half = points / 2;
    axis.taps = points + 1;
    axis.index.resize(size_t(axis.length) * size_t(axis.taps));
    axis.weight.resize(axis.index.size());
    std::vector<double> w(static_cast<size_t>(points));
    for (int x = 0; x < axis.length; ++x) {
        const double X = (x + 0.5) * shrink - 0.5 - extra / 2;
        const double whole = std::floor(X);
        const int steps = (int((X - whole) * 128) + 1) >> 1;  // of 1/64, rounded
        const double placed = whole + steps / 64.0;
        const int centre = int(std::floor(X + 0.5));
        double sum = 0;
        for (int i = 0; i < points; ++i) {
            w[size_t(i)] = lanczos3((centre - half + i - placed) / shrink);
            sum += w[size_t(i)];
        }
        int* index = axis.index.data() + size_t(x) * size_t(axis.taps);
        int16_t* weight = axis.weight.data() + size_t(x) * size_t(axis.taps);
        int total = 0, largest = 0;
        for (int i = 0; i < points; ++i) {
            index[i] = std::clamp(centre - half + i, 0, inLength - 1);
            weight[i] = int16_t(std::lround(w[size_t(i)] / sum * kWeightOne));
            total += weight[i];
            if (std::abs(weight[i]) > std::abs(weight[largest]))
                largest = i;
        }
        weight[largest] = int16_t(weight[largest] + kWeightOne - total);
        index[points] = index[points - 1];
        weight[points] = 0;
    }
    return axis;
}

// The blur of the unsharp mask: the general renderer's integer Gaussian mask (weights and their
// sum), zero ends dropped. Empty when there is none to be had.
struct Mask {
    std::vector<int> weight;
    int sum = 0;
    int reach() const { return int(weight.size() / 2); }
};

Mask gaussianMask(double sigma)
{
    Mask mask;
    if (!VipsSupport::initialise())
        return mask;
    try {
        const vips::VImage m = vips::VImage::gaussmat(
            sigma, 0.01, vips::VImage::option()->set("separable", true)->set("precision", VIPS_PRECISION_INTEGER));
        for (int i = 0; i < m.width(); ++i)
            mask.weight.push_back(int(std::lround(m.getpoint(i, 0)[0])));
        mask.sum = int(std::lround(m.get_double("scale")));
    } catch (const vips::VError& e) {
        foundation::logMessage("PhotoResampler: no blur mask: %@", {QString::fromUtf8(e.what())});
        return {};
    }
    while (mask.weight.size() > 2 && mask.weight.front() == 0 && mask.weight.back() == 0) {
        mask.weight.erase(mask.weight.begin());
        mask.weight.pop_back();
    }
    if (mask.sum <= 0 || mask.weight.size() % 2 == 0)
        return {};
    return mask;
}

// One row across: 8-bit RGBA in, levels × 64 out, with the weights of `axis`.
void resampleRow(const uchar* in, int16_t* out, const Axis& axis)
{
    for (int x = 0; x < axis.length; ++x) {
        const int* index = axis.index.data() + size_t(x) * size_t(axis.taps);
        const int16_t* weight = axis.weight.data() + size_t(x) * size_t(axis.taps);
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i sum = _mm_setzero_si128();
        for (int t = 0; t < axis.taps; t += 2) {
            int a, b;
            std::memcpy(&a, in + 4 * index[t], 4);
            std::memcpy(&b, in + 4 * index[t + 1], 4);
            const __m128i pair = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), zero);
            const __m128i weights = _mm_set1_epi32(int(uint16_t(weight[t])) | (int(weight[t + 1]) << 16));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(pair, weights));
        }
        sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kWeightBits - kValueBits - 1))),
                             kWeightBits - kValueBits);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packs_epi32(sum, sum));
#else
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int t = 0; t < axis.taps; ++t)
                sum += weight[t] * in[4 * index[t] + c];
            out[4 * x + c] = int16_t((sum + (1 << (kWeightBits - kValueBits - 1))) >> (kWeightBits - kValueBits));
        }
#endif
    }
}

// One row down: a weighted sum of `count` rows of levels × 64 (count even), rounded back.
void resampleColumn(const int16_t* const* rows, const int16_t* weight, int count, int16_t* out, int values)
{
    int v = 0;
#if defined(__SSE2__)
    const __m128i round = _mm_set1_epi32(1 << (kWeightBits - 1));
    for (; v + 8 <= values; v += 8) {
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        for (int t = 0; t < count; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + v));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + v));
            const __m128i weights = _mm_set1_epi32(int(uint16_t(weight[t])) | (int(weight[t + 1]) << 16));
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights));
        }
        low = _mm_srai_epi32(_mm_add_epi32(low, round), kWeightBits);
        high = _mm_srai_epi32(_mm_add_epi32(high, round), kWeightBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + v), _mm_packs_epi32(low, high));
    }
#endif
    for (; v < values; ++v) {
        int sum = 0;
        for (int t = 0; t < count; ++t)
            sum += weight[t] * rows[t][v];
        out[v] = int16_t(std::clamp((sum + (1 << (kWeightBits - 1))) >> kWeightBits, -32768, 32767));
    }
}

// A byte from levels (clipped, halves rounded up as the general renderer's conversion does).
inline uchar toByte(float levels)
{
    const float v = std::floor(levels + 0.5f);
    return uchar(std::clamp(v, 0.0f, 255.0f));
}

struct Job {
    const QImage* photo;
    Axis across, down;
    Mask mask;
    double intensity = 0;
    PixelRect region;
    int top = 0;   // working y of the reduced photo's top edge
    int left = 0;  // working x of its left edge
    uchar* out;  // the result's pixels, rows `stride` bytes apart
    size_t stride = 0;
};

// Output rows [j0, j1) of the region.
void renderRows(const Job& job, int j0, int j1)
{
    const int ww = job.across.length, hh = job.down.length;
    const int m = job.mask.reach();
    const int values = ww * 4;
    const int kStart = job.top - job.region.maxY();  // reduced row (from the top) of region row 0
    auto clampRow = [&](int k) { return std::clamp(k, 0, hh - 1); };
    const int kMin = clampRow(kStart + j0 - m), kMax = clampRow(kStart + j1 - 1 + m);
    int sMin = job.photo->height(), sMax = -1;
    for (int k = kMin; k <= kMax; ++k) {
        const int* index = job.down.index.data() + size_t(k) * size_t(job.down.taps);
        sMin = std::min(sMin, *std::min_element(index, index + job.down.taps));
        sMax = std::max(sMax, *std::max_element(index, index + job.down.taps));
    }

    // Across, for every input row the band needs.
    std::vector<int16_t> across(size_t(sMax - sMin + 1) * size_t(values));
    for (int s = sMin; s <= sMax; ++s)
        resampleRow(job.photo->constScanLine(s), across.data() + size_t(s - sMin) * size_t(values), job.across);
    // Down, for every reduced row.
    std::vector<int16_t> reduced(size_t(kMax - kMin + 1) * size_t(values));
    std::vector<const int16_t*> rows(size_t(job.down.taps));
    for (int k = kMin; k <= kMax; ++k) {
        const int* index = job.down.index.data() + size_t(k) * size_t(job.down.taps);
        for (int t = 0; t < job.down.taps; ++t)
            rows[size_t(t)] = across.data() + size_t(index[t] - sMin) * size_t(values);
        resampleColumn(rows.data(), job.down.weight.data() + size_t(k) * size_t(job.down.taps), job.down.taps,
                       reduced.data() + size_t(k - kMin) * size_t(values), values);
    }
    auto reducedRow = [&](int k) { return reduced.data() + size_t(clampRow(k) - kMin) * size_t(values); };

    // Output columns: the reduced column of each, kept within the blur's reach of the edges
    // (further out every tap reads the edge column anyway).
    const int width = job.region.width;
    std::vector<int> column(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        column[size_t(i)] = std::clamp(job.region.x + i - job.left, -m, ww - 1 + m);

    const float keep = float(1 + job.intensity);
    const float take = float(job.intensity / (double(job.mask.sum) * job.mask.sum));
    const float toLevels = float(1 / kValueOne);
    const int pad = 2 * m;
    std::vector<float> blurred(size_t(ww + 2 * pad) * 4);
    for (int j = j0; j < j1; ++j) {
        uchar* out = job.out + size_t(j) * job.stride;
        const int k = std::clamp(kStart + j, -m, hh - 1 + m);
        const int16_t* centre = reducedRow(k);
        if (m == 0) {
            for (int i = 0; i < width; ++i) {
                const int16_t* r = centre + 4 * std::clamp(column[size_t(i)], 0, ww - 1);
                for (int c = 0; c < 4; ++c)
                    out[4 * i + c] = toByte(r[c] * toLevels);
            }
            continue;
        }
        // The column blur of this row, edges repeated `pad` pixels outwards.
        float* middle = blurred.data() + 4 * pad;
        int v = 0;
#if defined(__SSE2__)
        for (; v + 8 <= values; v += 8) {
            __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
            for (int a = -m; a <= m; ++a) {
                const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reducedRow(k + a) + v));
                const __m128i g = _mm_set1_epi32(job.mask.weight[size_t(a + m)]);
                // Sign-extend the eight values and multiply: the weights are small.
                const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(r, r), 16);
                const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(r, r), 16);
                low = _mm_add_epi32(low, _mm_madd_epi16(lo, g));
                high = _mm_add_epi32(high, _mm_madd_epi16(hi, g));
            }
            _mm_storeu_ps(middle + v, _mm_cvtepi32_ps(low));
            _mm_storeu_ps(middle + v + 4, _mm_cvtepi32_ps(high));
        }
#endif
        for (; v < values; ++v) {
            int sum = 0;
            for (int a = -m; a <= m; ++a)
                sum += job.mask.weight[size_t(a + m)] * reducedRow(k + a)[v];
            middle[v] = float(sum);
        }
        for (int p = 1; p <= pad; ++p)
            for (int c = 0; c < 4; ++c) {
                middle[-4 * p + c] = middle[c];
                middle[values - 4 + 4 * p + c] = middle[values - 4 + c];
            }
        const int16_t* row = reducedRow(k);
        for (int i = 0; i < width; ++i) {
            const int u = column[size_t(i)];
            const int16_t* r = row + 4 * std::clamp(u, 0, ww - 1);
            const float* b = middle + 4 * (u - m);
#if defined(__SSE2__)
            __m128 blur = _mm_setzero_ps();
            for (int t = 0; t <= 2 * m; ++t)
                blur = _mm_add_ps(blur, _mm_mul_ps(_mm_set1_ps(float(job.mask.weight[size_t(t)])), _mm_loadu_ps(b + 4 * t)));
            __m128i r16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r));
            const __m128 value = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(r16, r16), 16));
            __m128 result = _mm_sub_ps(_mm_mul_ps(value, _mm_set1_ps(keep)), _mm_mul_ps(blur, _mm_set1_ps(take)));
            result = _mm_add_ps(_mm_mul_ps(result, _mm_set1_ps(toLevels)), _mm_set1_ps(0.5f));
            result = _mm_min_ps(_mm_max_ps(result, _mm_setzero_ps()), _mm_set1_ps(255.0f));
            const __m128i whole = _mm_cvttps_epi32(result);  // floor: not negative here
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
            const int packed = _mm_cvtsi128_si32(bytes);
            std::memcpy(out + 4 * i, &packed, 4);
#else
            for (int c = 0; c < 4; ++c) {
                float blur = 0;
                for (int t = 0; t <= 2 * m; ++t)
                    blur += float(job.mask.weight[size_t(t)]) * b[4 * t + c];
                out[4 * i + c] = toByte((r[c] * keep - blur * take) * toLevels);
            }
#endif
        }
    }
}

}  // namespace

bool PhotoResampler::coversScale(double scale)
{
    return scale > 0.5 && scale < 1;
}

int PhotoResampler::reducedLength(int length, double scale)
{
    return int(length / (1.0 / scale) + 0.5);
}

QImage PhotoResampler::render(const QImage& photo, const Settings& settings, const PixelRect& region)
{
    if (photo.isNull() || photo.format() != QImage::Format_RGBA8888_Premultiplied || !coversScale(settings.scale)
        || region.isEmpty())
        return {};
    Job job;
    job.photo = &photo;
    job.across = makeAxis(photo.width(), settings.scale);
    job.down = makeAxis(photo.height(), settings.scale);
    if (job.across.length < 1 || job.down.length < 1)
        return {};
    if (settings.unsharpRadius > 0 && settings.unsharpIntensity != 0) {
        job.mask = gaussianMask(settings.unsharpRadius);
        if (job.mask.weight.empty())
            return {};
        job.intensity = settings.unsharpIntensity;
    }
    job.region = region;
    // Placed as the general resampler places a photo whose extent starts at the origin.
    job.left = 0;
    job.top = int(std::lround(photo.height() * settings.scale));
    QImage out(region.width, region.height, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return {};
    job.out = out.bits();  // detached once, before the threads write rows
    job.stride = size_t(out.bytesPerLine());
    gfx::ParallelRows::run(region.height, [&job](int begin, int end) { renderRows(job, begin, end); }, 32);
    return out;
}

gfx::Image PhotoResampler::render(const gfx::Image& photo, const Settings& settings, const foundation::Rect& from,
                                  const Context& context, const gfx::ColorSpace& space)
{
    // Bitmaps are tagged as the general renderer tags them; any colour matching on the way is left
    // to it.
    const gfx::ColorSpace working = context.workingColorSpace();
    const gfx::ColorSpace target = space.isNull() ? context.outputColorSpace() : space;
    const gfx::ColorSpace tagged = target.model() == gfx::ColorSpace::Model::RGB ? target : working;
    if (photo.isNull() || ColorMatching::needsConversion(photo.colorSpace(), working)
        || ColorMatching::needsConversion(working, tagged) || target.model() != gfx::ColorSpace::Model::RGB)
        return {};
    const QImage pixels = render(photo.qimage(), settings, VipsSupport::enclosingPixels(from));
    return pixels.isNull() ? gfx::Image() : gfx::Image(pixels, tagged);
}

}  // namespace ci
