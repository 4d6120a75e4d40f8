#include "PhotoResampler.h"

#include "ColorMatching.h"
#include "Context.h"
#include "VipsSupport.h"
#include "gfx/Context.h"
#include "gfx/ParallelRows.h"
#include "gfx/PixelBlit.h"
#include "gfx/PixelMemory.h"
#include "gfx/WrittenRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Twice as wide where the processor has it; the same integer sums and the same float steps, so
// the pixels do not depend on which is taken.
#define ORVELLE_AVX2 1
#define AVX2_FUNCTION __attribute__((target("avx2")))
#endif

namespace ci {

namespace {

// Fixed point: resampling weights carry 14 fraction bits; resampled values are levels × 64.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kValueBits = 6;
constexpr double kValueOne = 1 << kValueBits;
// The longest blur mask taken (a radius of about 10 pixels); wider ones are left to the general renderer.
constexpr int kMaskLength = 63;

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
// their weights, which sum to kWeightOne. `taps` is a multiple of 4 (zero weights pad the kernel)
// so the vector code takes them in pairs and fours. `first` is each window's first input position
// before the edges are repeated, `reach` how far a window may start before the first input
// position or end after the last.
struct Axis {
    int length = 0;
    int taps = 0;
    int reach = 0;
    std::vector<int> first;
    std::vector<int> index;
    std::vector<int16_t> weight;
    // The weights two by two as 32-bit words, as the vector code multiplies them: across, for each
    // four taps, taps 0 and 2 then 1 and 3; down, taps 0 and 1, 2 and 3, and so on.
    std::vector<int32_t> acrossPairs;
    std::vector<int32_t> downPairs;
};

int32_t pairOf(int16_t a, int16_t b)
{
    return int32_t(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16));
}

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
    axis.taps = (points + 3) / 4 * 4;
    axis.reach = axis.taps + 2;
    axis.first.resize(size_t(axis.length));
    axis.index.resize(size_t(axis.length) * size_t(axis.taps));
    axis.weight.resize(axis.index.size());
    axis.acrossPairs.reserve(size_t(axis.length) * size_t(axis.taps) / 2);
    axis.downPairs.reserve(size_t(axis.length) * size_t(axis.taps) / 2);
    // A window's weights depend only on where the kernel is placed within its pixel (in 1/64) and on
    // whether the nearest input pixel is that one or the next: at most 130 kinds, each worked out once
    // instead of at every output position. The arguments are exact, so the weights are the same.
    std::vector<int16_t> kinds(size_t(2 * 65) * size_t(points));
    std::vector<bool> known(size_t(2 * 65), false);
    std::vector<double> w(static_cast<size_t>(points));
    for (int x = 0; x < axis.length; ++x) {
        const double X = (x + 0.5) * shrink - 0.5 - extra / 2;
        const double whole = std::floor(X);
        const int steps = (int((X - whole) * 128) + 1) >> 1;  // of 1/64, rounded
        const int centre = int(std::floor(X + 0.5));
        const int nearer = centre - int(whole);  // 0 or 1
        const size_t kind = size_t(nearer * 65 + steps);
        int16_t* weights = kinds.data() + kind * size_t(points);
        if (!known[kind]) {
            known[kind] = true;
            double sum = 0;
            for (int i = 0; i < points; ++i) {
                w[size_t(i)] = lanczos3((double(nearer - half + i) - steps / 64.0) / shrink);
                sum += w[size_t(i)];
            }
            int total = 0, largest = 0;
            for (int i = 0; i < points; ++i) {
                weights[i] = int16_t(std::lround(w[size_t(i)] / sum * kWeightOne));
                total += weights[i];
                if (std::abs(weights[i]) > std::abs(weights[largest]))
                    largest = i;
            }
            weights[largest] = int16_t(weights[largest] + kWeightOne - total);
        }
        int* index = axis.index.data() + size_t(x) * size_t(axis.taps);
        int16_t* weight = axis.weight.data() + size_t(x) * size_t(axis.taps);
        for (int i = 0; i < points; ++i) {
            index[i] = std::clamp(centre - half + i, 0, inLength - 1);
            weight[i] = weights[i];
        }
        for (int i = points; i < axis.taps; ++i) {
            index[i] = index[points - 1];
            weight[i] = 0;
        }
        axis.first[size_t(x)] = centre - half;
        for (int t = 0; t < axis.taps; t += 4) {
            axis.acrossPairs.push_back(pairOf(weight[t], weight[t + 2]));
            axis.acrossPairs.push_back(pairOf(weight[t + 1], weight[t + 3]));
        }
        for (int t = 0; t < axis.taps; t += 2)
            axis.downPairs.push_back(pairOf(weight[t], weight[t + 1]));
    }
    return axis;
}

// The blur of the unsharp mask: the general renderer's integer Gaussian mask (libvips' gaussmat at
// integer precision, minimum amplitude 0.01: the curve out to where it first drops below that,
// scaled to 20 at its peak and rounded), zero ends dropped. Empty when too wide to be taken.
struct Mask {
    std::vector<int> weight;
    int sum = 0;
    int reach() const { return int(weight.size() / 2); }
};

Mask gaussianMask(double sigma)
{
    constexpr double kMinimumAmplitude = 0.01;
    const double twoSigmaSquared = 2 * sigma * sigma;
    const int limit = int(std::min(8 * sigma, double(kMaskLength)));
    int x = 0;
    while (x < limit && std::exp(-x * x / twoSigmaSquared) >= kMinimumAmplitude)
        ++x;
    const int width = 2 * x - 1;
    Mask mask;
    if (width < 1 || width > kMaskLength)
        return mask;
    for (int i = 0; i < width; ++i) {
        const double offset = i - width / 2;
        const int w = int(std::rint(20 * std::exp(-offset * offset / twoSigmaSquared)));
        mask.weight.push_back(w);
        mask.sum += w;
    }
    while (mask.weight.size() > 2 && mask.weight.front() == 0 && mask.weight.back() == 0) {
        mask.weight.erase(mask.weight.begin());
        mask.weight.pop_back();
    }
    if (mask.sum <= 0)
        return {};
    return mask;
}

#if defined(ORVELLE_AVX2)
bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// One output pixel across from its window of taps (a multiple of 4) of 8-bit RGBA.
inline void resamplePixel(const uchar* window, const Axis& axis, int x, int16_t* out)
{
#if defined(__SSE2__)
    const int32_t* pairs = axis.acrossPairs.data() + size_t(x) * size_t(axis.taps / 2);
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_setzero_si128();
    for (int t = 0; t < axis.taps; t += 4, window += 16, pairs += 2) {
        // Four pixels: pixels 0 and 2, then 1 and 3, paired up channel by channel.
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
        const __m128i low = _mm_unpacklo_epi8(pixels, zero);
        const __m128i high = _mm_unpackhi_epi8(pixels, zero);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(low, high), _mm_set1_epi32(pairs[0])));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpackhi_epi16(low, high), _mm_set1_epi32(pairs[1])));
    }
    sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kWeightBits - kValueBits - 1))), kWeightBits - kValueBits);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(sum, sum));
#else
    const int16_t* weight = axis.weight.data() + size_t(x) * size_t(axis.taps);
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int t = 0; t < axis.taps; ++t)
            sum += weight[t] * window[4 * t + c];
        out[c] = int16_t((sum + (1 << (kWeightBits - kValueBits - 1))) >> (kWeightBits - kValueBits));
    }
#endif
}

#if defined(ORVELLE_AVX2)
// Two outputs at once, one in each half of the wide registers; returns how many were made.
AVX2_FUNCTION int resampleRowWide(const uchar* in, int16_t* out, const Axis& axis)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (kWeightBits - kValueBits - 1));
    const size_t perOutput = size_t(axis.taps / 2);
    int x = 0;
    for (; x + 1 < axis.length; x += 2) {
        const uchar* first = in + 4 * axis.first[size_t(x)];
        const uchar* second = in + 4 * axis.first[size_t(x + 1)];
        const int32_t* pairs = axis.acrossPairs.data() + size_t(x) * perOutput;
        __m256i sum = zero;
        for (int t = 0; t < axis.taps; t += 4, first += 16, second += 16, pairs += 2) {
            // The two outputs' even and odd weight pairs, four copies each in their halves.
            const __m256i both = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs))),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + perOutput)), 1);
            const __m256i pixels = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
            const __m256i low = _mm256_unpacklo_epi8(pixels, zero);
            const __m256i high = _mm256_unpackhi_epi8(pixels, zero);
            const __m256i even = _mm256_shuffle_epi32(both, 0x00);
            const __m256i odd = _mm256_shuffle_epi32(both, 0x55);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpacklo_epi16(low, high), even));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpackhi_epi16(low, high), odd));
        }
        sum = _mm256_srai_epi32(_mm256_add_epi32(sum, round), kWeightBits - kValueBits);
        const __m256i packed = _mm256_packs_epi32(sum, sum);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x + 4), _mm256_extracti128_si256(packed, 1));
    }
    return x;
}
#endif

// One row across: 8-bit RGBA in (a row with its edge pixels repeated `axis.reach` times on either
// side, so every window is whole), levels × 64 out.
void resampleRow(const uchar* padded, int16_t* out, const Axis& axis)
{
    const uchar* in = padded + 4 * axis.reach;
    int x = 0;
#if defined(ORVELLE_AVX2)
    if (hasAvx2())
        x = resampleRowWide(in, out, axis);
#endif
    for (; x < axis.length; ++x)
        resamplePixel(in + 4 * axis.first[size_t(x)], axis, x, out + 4 * x);
}

// One row down: a weighted sum of `count` rows of levels × 64 (count even), rounded back.
#if defined(ORVELLE_AVX2)
// Sixteen values at once; returns how many were made.
AVX2_FUNCTION int resampleColumnWide(const int16_t* const* rows, const int32_t* pairs, int count, int16_t* out, int values)
{
    const __m256i round = _mm256_set1_epi32(1 << (kWeightBits - 1));
    __m256i weights[16];
    for (int t = 0; t < count / 2; ++t)
        weights[t] = _mm256_set1_epi32(pairs[t]);
    int v = 0;
    for (; v + 16 <= values; v += 16) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int t = 0; t < count; t += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + v));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t + 1] + v));
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights[t / 2]));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights[t / 2]));
        }
        low = _mm256_srai_epi32(_mm256_add_epi32(low, round), kWeightBits);
        high = _mm256_srai_epi32(_mm256_add_epi32(high, round), kWeightBits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + v), _mm256_packs_epi32(low, high));
    }
    return v;
}
#endif

void resampleColumn(const int16_t* const* rows, const int16_t* weight, const int32_t* pairs, int count, int16_t* out,
                    int values)
{
    int v = 0;
#if defined(ORVELLE_AVX2)
    if (count / 2 <= 16 && hasAvx2())
        v = resampleColumnWide(rows, pairs, count, out, values);
#endif
#if defined(__SSE2__)
    const __m128i round = _mm_set1_epi32(1 << (kWeightBits - 1));
    __m128i weights[16];
    const int pairCount = std::min(count / 2, 16);
    for (int t = 0; t < pairCount; ++t)
        weights[t] = _mm_set1_epi32(pairs[t]);
    for (; count / 2 <= 16 && v + 8 <= values; v += 8) {
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        for (int t = 0; t < count; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + v));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + v));
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights[t / 2]));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights[t / 2]));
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
    const foundation::RowProgress* progress = nullptr;  // the photo's rows still arriving, when not null
    uchar* out;  // the result's pixels, rows `stride` bytes apart
    size_t stride = 0;
    // Drawing into a bitmap instead: region row j, column i composited over the bitmap pixel
    // (at.x + i, at.y + j) where that lies inside `clip`.
    bool over = false;
    QPoint at;
    QRect clip;
};

// A few rows kept while a band moves down: row `id` lives in slot id mod size, made when asked for
// and not there. Rows are asked for in rising order within a window smaller than the ring.
class RowRing {
public:
    RowRing(int size, size_t rowValues) : m_values(rowValues), m_data(size_t(size) * rowValues), m_tag(size_t(size), -1) {}
    template <typename Make>
    int16_t* row(int id, const Make& make)
    {
        const size_t slot = size_t(id) % m_tag.size();
        int16_t* data = m_data.data() + slot * m_values;
        if (m_tag[slot] != id) {
            make(id, data);
            m_tag[slot] = id;
        }
        return data;
    }

private:
    size_t m_values;
    std::vector<int16_t> m_data;
    std::vector<int> m_tag;
};

#if defined(ORVELLE_AVX2)
// The column blur of sixteen values at once into floats, in order; returns how many were made.
// `weights` holds the mask's weights two by two, the last alone.
AVX2_FUNCTION int blurDownWide(const int16_t* const* near, const int32_t* weights, int taps, float* out, int values)
{
    int v = 0;
    for (; v + 16 <= values; v += 16) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        int t = 0;
        for (; t + 1 < taps; t += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(near[t] + v));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(near[t + 1] + v));
            const __m256i g = _mm256_set1_epi32(weights[t / 2]);
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), g));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), g));
        }
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(near[t] + v));
        const __m256i g = _mm256_set1_epi32(weights[t / 2]);
        low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, _mm256_setzero_si256()), g));
        high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, _mm256_setzero_si256()), g));
        // Each half holds four values of the low and four of the high group: put them in order.
        const __m256 lowF = _mm256_cvtepi32_ps(low), highF = _mm256_cvtepi32_ps(high);
        _mm256_storeu_ps(out + v, _mm256_permute2f128_ps(lowF, highF, 0x20));
        _mm256_storeu_ps(out + v + 8, _mm256_permute2f128_ps(lowF, highF, 0x31));
    }
    return v;
}

// Two sharpened output pixels from reduced column u on: whole levels, not yet clipped to bytes.
// `Reach` is the mask's reach when known when compiling (0: `m`).
template <int Reach>
AVX2_FUNCTION inline __m256i sharpenTwo(const int16_t* centre, const float* middle, int u, int m, const float* blurWeights,
                                        __m256 keep)
{
    const int reach = Reach > 0 ? Reach : m;
    const float* b = middle + 4 * (u - reach);
    __m256 blur = _mm256_mul_ps(_mm256_set1_ps(blurWeights[reach]), _mm256_loadu_ps(b + 4 * reach));
    for (int t = 0; t < reach; ++t)
        blur = _mm256_add_ps(blur, _mm256_mul_ps(_mm256_set1_ps(blurWeights[t]),
                                                 _mm256_add_ps(_mm256_loadu_ps(b + 4 * t), _mm256_loadu_ps(b + 4 * (2 * reach - t)))));
    const __m256 value = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + 4 * u))));
    const __m256 result = _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(value, keep), blur), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(result, _mm256_setzero_ps()), _mm256_set1_ps(255.0f)));
}

// Sharpened output pixels four at a time where their reduced columns are neighbours; returns how
// many were made from the start of the row. `blurWeights` are the mask's weights with the
// sharpening's share and the level scale folded in, `keep` likewise; the mask is symmetric.
template <int Reach>
AVX2_FUNCTION int sharpenAcrossWide(const int16_t* centre, const float* middle, const int* column, int width, int ww, int m,
                                    const float* blurWeights, float keep, uchar* out)
{
    const __m256 keepV = _mm256_set1_ps(keep);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    int i = 0;
    for (; i + 3 < width; i += 4) {
        const int u = column[i];
        if (column[i + 3] != u + 3 || u < 0 || u + 3 > ww - 1)
            break;
        // Pixels 0 and 1, then 2 and 3: packed to bytes lane by lane, then put in order.
        const __m256i words = _mm256_packs_epi32(sharpenTwo<Reach>(centre, middle, u, m, blurWeights, keepV),
                                                 sharpenTwo<Reach>(centre, middle, u + 2, m, blurWeights, keepV));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

// Output rows [j0, j1) of the region: input rows are resampled across, then down, then blurred
// and sharpened, each row once per band and kept only while the band still needs it.
void renderRows(const Job& job, int j0, int j1)
{
    const int ww = job.across.length, hh = job.down.length;
    const int m = job.mask.reach();
    const int values = ww * 4;
    const int kStart = job.top - job.region.maxY();  // reduced row (from the top) of region row 0
    auto clampRow = [&](int k) { return std::clamp(k, 0, hh - 1); };

    const int photoWidth = job.photo->width();
    const int reach = job.across.reach;
    std::vector<uchar> padded(size_t(photoWidth + 2 * reach) * 4);
    RowRing across(job.down.taps + 1, size_t(values));
    auto makeAcross = [&](int s, int16_t* out) {
        // A photo still being decoded: its rows come top to bottom, and a band waits only for those it reads.
        if (job.progress)
            job.progress->waitForRows(s + 1);
        const uchar* row = job.photo->constScanLine(s);
        std::memcpy(padded.data() + 4 * reach, row, size_t(photoWidth) * 4);
        for (int p = 0; p < reach; ++p) {
            std::memcpy(padded.data() + 4 * p, row, 4);
            std::memcpy(padded.data() + 4 * (reach + photoWidth + p), row + 4 * (photoWidth - 1), 4);
        }
        resampleRow(padded.data(), out, job.across);
    };
    RowRing reduced(2 * m + 2, size_t(values));
    std::vector<const int16_t*> rows(size_t(job.down.taps));
    auto makeReduced = [&](int k, int16_t* out) {
        const int* index = job.down.index.data() + size_t(k) * size_t(job.down.taps);
        for (int t = 0; t < job.down.taps; ++t)
            rows[size_t(t)] = across.row(index[t], makeAcross);
        resampleColumn(rows.data(), job.down.weight.data() + size_t(k) * size_t(job.down.taps),
                       job.down.downPairs.data() + size_t(k) * size_t(job.down.taps / 2), job.down.taps, out, values);
    };
    auto reducedRow = [&](int k) { return reduced.row(clampRow(k), makeReduced); };

    // Output columns: the reduced column of each, kept within the blur's reach of the edges
    // (further out every tap reads the edge column anyway).
    const int width = job.region.width;
    std::vector<int> column(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        column[size_t(i)] = std::clamp(job.region.x + i - job.left, -m, ww - 1 + m);

    // Output levels = value × keepLevels − Σ blurWeights × column-blurred values, the sharpening's
    // share and the fixed-point scale folded into the factors.
    const float toLevels = float(1 / kValueOne);
    const float keepLevels = float((1 + job.intensity) / kValueOne);
    std::vector<float> blurWeights;
    for (const int g : job.mask.weight)
        blurWeights.push_back(float(g * job.intensity / (double(job.mask.sum) * job.mask.sum * kValueOne)));
    const int pad = 2 * m;
    std::vector<float> blurred(size_t(ww + 2 * pad) * 4);
    std::vector<const int16_t*> near(size_t(2 * m + 1));
#if defined(__SSE2__)
    __m128i rowWeights[kMaskLength / 2 + 1];  // the blur's weights two by two, the last alone
    const int maskLength = int(job.mask.weight.size());
    for (int t = 0; t < maskLength; t += 2)
        rowWeights[t / 2] = (_mm_set1_epi32(t < 2 * m ? pairOf(int16_t(job.mask.weight[size_t(t)]), int16_t(job.mask.weight[size_t(t + 1)]))
                                                      : job.mask.weight[size_t(t)]));
    const __m128 keepV = _mm_set1_ps(keepLevels);
#endif
#if defined(ORVELLE_AVX2)
    const bool avx2 = hasAvx2();
    std::vector<int32_t> pairedMask;  // the blur's weights two by two, the last alone
    for (size_t t = 0; t < job.mask.weight.size(); t += 2)
        pairedMask.push_back(t + 1 < job.mask.weight.size()
                                 ? pairOf(int16_t(job.mask.weight[t]), int16_t(job.mask.weight[t + 1]))
                                 : job.mask.weight[t]);
#endif
    std::vector<quint32> drawn(job.over ? size_t(width) : 0);
    const int spanBegin = job.over ? std::clamp(job.clip.left() - job.at.x(), 0, width) : 0;
    const int spanEnd = job.over ? std::clamp(job.clip.right() + 1 - job.at.x(), 0, width) : width;
    for (int j = j0; j < j1; ++j) {
        if (job.over && (job.at.y() + j < job.clip.top() || job.at.y() + j > job.clip.bottom() || spanBegin >= spanEnd))
            continue;
        uchar* out = job.over ? reinterpret_cast<uchar*>(drawn.data()) : job.out + size_t(j) * job.stride;
        const auto finish = [&] {
            if (job.over)
                gfx::PixelBlit::sourceOverRow(
                    reinterpret_cast<quint32*>(job.out + size_t(job.at.y() + j) * job.stride) + job.at.x() + spanBegin,
                    drawn.data() + spanBegin, spanEnd - spanBegin);
        };
        const int k = std::clamp(kStart + j, -m, hh - 1 + m);
        if (m == 0) {
            const int16_t* centre = reducedRow(k);
            for (int i = 0; i < width; ++i) {
                const int16_t* r = centre + 4 * std::clamp(column[size_t(i)], 0, ww - 1);
                for (int c = 0; c < 4; ++c)
                    out[4 * i + c] = toByte(r[c] * toLevels);
            }
            finish();
            continue;
        }
        for (int a = -m; a <= m; ++a)
            near[size_t(a + m)] = reducedRow(k + a);
        const int16_t* centre = near[size_t(m)];
        // The column blur of this row, edges repeated `pad` pixels outwards.
        float* middle = blurred.data() + 4 * pad;
        int v = 0;
#if defined(ORVELLE_AVX2)
        if (avx2)
            v = blurDownWide(near.data(), pairedMask.data(), 2 * m + 1, middle, values);
#endif
#if defined(__SSE2__)
        for (; v + 8 <= values; v += 8) {
            __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
            int t = 0;
            for (; t + 1 <= 2 * m; t += 2) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near[size_t(t)] + v));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near[size_t(t + 1)] + v));
                const __m128i g = rowWeights[t / 2];
                low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), g));
                high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), g));
            }
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(near[size_t(t)] + v));
            const __m128i g = rowWeights[t / 2];
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, _mm_setzero_si128()), g));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, _mm_setzero_si128()), g));
            _mm_storeu_ps(middle + v, _mm_cvtepi32_ps(low));
            _mm_storeu_ps(middle + v + 4, _mm_cvtepi32_ps(high));
        }
#endif
        for (; v < values; ++v) {
            int sum = 0;
            for (int t = 0; t <= 2 * m; ++t)
                sum += job.mask.weight[size_t(t)] * near[size_t(t)][v];
            middle[v] = float(sum);
        }
        for (int p = 1; p <= pad; ++p)
            for (int c = 0; c < 4; ++c) {
                middle[-4 * p + c] = middle[c];
                middle[values - 4 + 4 * p + c] = middle[values - 4 + c];
            }
        int i = 0;
#if defined(ORVELLE_AVX2)
        if (avx2)
            i = m == 2 ? sharpenAcrossWide<2>(centre, middle, column.data(), width, ww, m, blurWeights.data(), keepLevels, out)
                       : sharpenAcrossWide<0>(centre, middle, column.data(), width, ww, m, blurWeights.data(), keepLevels, out);
#endif
        for (; i < width; ++i) {
            const int u = column[size_t(i)];
            const int16_t* r = centre + 4 * std::clamp(u, 0, ww - 1);
            const float* b = middle + 4 * (u - m);
#if defined(__SSE2__)
            __m128 blur = _mm_mul_ps(_mm_set1_ps(blurWeights[size_t(m)]), _mm_loadu_ps(b + 4 * m));
            for (int t = 0; t < m; ++t)
                blur = _mm_add_ps(blur, _mm_mul_ps(_mm_set1_ps(blurWeights[size_t(t)]),
                                                   _mm_add_ps(_mm_loadu_ps(b + 4 * t), _mm_loadu_ps(b + 4 * (2 * m - t)))));
            __m128i r16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r));
            const __m128 value = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(r16, r16), 16));
            __m128 result = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(value, keepV), blur), _mm_set1_ps(0.5f));
            result = _mm_min_ps(_mm_max_ps(result, _mm_setzero_ps()), _mm_set1_ps(255.0f));
            const __m128i whole = _mm_cvttps_epi32(result);  // floor: not negative here
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
            const int packed = _mm_cvtsi128_si32(bytes);
            std::memcpy(out + 4 * i, &packed, 4);
#else
            for (int c = 0; c < 4; ++c) {
                float blur = blurWeights[size_t(m)] * b[4 * m + c];
                for (int t = 0; t < m; ++t)
                    blur += blurWeights[size_t(t)] * (b[4 * t + c] + b[4 * (2 * m - t) + c]);
                out[4 * i + c] = uchar(std::clamp(std::floor(r[c] * keepLevels - blur + 0.5f), 0.0f, 255.0f));
            }
#endif
        }
        finish();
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

namespace {

// The job of a render of `region`, without its output; false when the case is not covered.
bool prepare(Job& job, const QImage& photo, const PhotoResampler::Settings& settings, const PixelRect& region)
{
    if (photo.isNull() || photo.format() != QImage::Format_RGBA8888_Premultiplied
        || !PhotoResampler::coversScale(settings.scale) || region.isEmpty())
        return false;
    job.photo = &photo;
    job.across = makeAxis(photo.width(), settings.scale);
    job.down = makeAxis(photo.height(), settings.scale);
    if (job.across.length < 1 || job.down.length < 1)
        return false;
    if (settings.unsharpRadius > 0 && settings.unsharpIntensity != 0) {
        job.mask = gaussianMask(settings.unsharpRadius);
        if (job.mask.weight.empty())
            return false;
        job.intensity = settings.unsharpIntensity;
    }
    job.region = region;
    // Placed as the general resampler places a photo whose extent starts at the origin.
    job.left = 0;
    job.top = int(std::lround(photo.height() * settings.scale));
    return true;
}

// A photo still arriving is cut into smaller bands, so the last rows to come are little work.
constexpr int kMinRowsPerBand = 32;
int bandsPerThread(const Job& job)
{
    return job.progress ? 4 : 1;
}

void run(const Job& job)
{
    gfx::ParallelRows::run(job.region.height, [&job](int begin, int end) { renderRows(job, begin, end); },
                           kMinRowsPerBand, bandsPerThread(job));
}

// Whether pictures in the photo's space come out of `context` in `space` unchanged: the direct
// routes leave any colour matching to the general renderer.
bool sameColours(const gfx::Image& photo, const Context& context, const gfx::ColorSpace& space)
{
    const gfx::ColorSpace working = context.workingColorSpace();
    return space.model() == gfx::ColorSpace::Model::RGB && !ColorMatching::needsConversion(photo.colorSpace(), working)
        && !ColorMatching::needsConversion(working, space);
}

}  // namespace

QImage PhotoResampler::render(const QImage& photo, const Settings& settings, const PixelRect& region)
{
    Job job;
    if (!prepare(job, photo, settings, region))
        return {};
    QImage out = gfx::PixelMemory::makeZeroedImage(region.width, region.height, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return {};
    job.out = out.bits();  // detached once, before the threads write rows
    job.stride = size_t(out.bytesPerLine());
    run(job);
    return out;
}

bool PhotoResampler::draw(const gfx::Image& photo, const Settings& settings, const foundation::Rect& from,
                          const Context& context, gfx::Context& target, const foundation::Rect& into)
{
    const PixelRect region = VipsSupport::enclosingPixels(from);
    Job job;
    QImage& bitmap = target.bitmap();
    if (photo.isNull() || !sameColours(photo, context, target.colorSpace())
        || bitmap.format() != QImage::Format_RGBA8888_Premultiplied
        || !target.pixelTarget(into, QSize(region.width, region.height), &job.at, &job.clip)
        || !prepare(job, photo.rowsInProgress(), settings, region))
        return false;
    job.over = true;
    job.out = bitmap.bits();  // detached once, before the threads write rows
    job.stride = size_t(bitmap.bytesPerLine());
    // The rows are written on the pool's workers while the caller draws on elsewhere (the frame
    // around the photo, its caption); the target waits for them where drawing touches the photo. The
    // work keeps its own reference to the photo, whose rows may still be arriving.
    const QRect area = QRect(job.at, QSize(region.width, region.height)).intersected(job.clip);
    if (area.isEmpty())
        return true;
    struct Work {
        gfx::Image photo;
        Job job;
    };
    auto work = std::make_shared<Work>(Work{photo, std::move(job)});
    work->job.photo = &work->photo.rowsInProgress();
    work->job.progress = work->photo.progress();
    const int rows = work->job.region.height;
    const int bands = bandsPerThread(work->job);
    // Which of the bitmap's rows are final as the bands finish, top down, so that a reader of the
    // bitmap may start on them (gfx::Context::makeArrivingImage).
    auto finished = std::make_shared<gfx::WrittenRows>(bitmap, area, work->job.at.y(), rows, work->photo.sharedProgress());
    target.addPendingWrite(area,
                           gfx::ParallelRows::start(
                               rows,
                               [work, finished](int begin, int end) {
                                   renderRows(work->job, begin, end);
                                   finished->written(begin, end);
                               },
                               kMinRowsPerBand, bands),
                           finished);
    return true;
}

namespace {

struct Plan {
    gfx::Image photo;
    PhotoResampler::Settings settings;
};

// The photo and settings of an image that is the resampler's chain, for rendering `from`.
std::optional<Plan> planFor(const Image& image, const foundation::Rect& from)
{
    const ImageNode* node = image.node().get();
    const Recipe* step = node ? node->recipe() : nullptr;
    const auto next = [&step] {
        const ImageNode* input = step->input.get();
        step = input ? input->recipe() : nullptr;
    };
    Plan plan;
    if (step && step->step == Recipe::Step::Crop) {
        // Inside the crop the pixels are the cropped image's own.
        const foundation::Rect kept = step->rect;
        if (from.minX() < kept.minX() || from.minY() < kept.minY() || from.maxX() > kept.maxX() || from.maxY() > kept.maxY())
            return std::nullopt;
        next();
    }
    if (step && step->step == Recipe::Step::UnsharpMask) {
        plan.settings.unsharpRadius = step->radius;
        plan.settings.unsharpIntensity = step->intensity;
        next();
    }
    if (!step || step->step != Recipe::Step::ClampToExtent)
        return std::nullopt;
    next();
    if (!step || step->step != Recipe::Step::LanczosScale || step->scaleX != step->scaleY
        || !PhotoResampler::coversScale(step->scaleX))
        return std::nullopt;
    plan.settings.scale = step->scaleX;
    next();
    if (!step || step->step != Recipe::Step::Source || step->source.isNull())
        return std::nullopt;
    plan.photo = step->source;
    return plan;
}

}  // namespace

gfx::Image PhotoResampler::render(const Image& image, const foundation::Rect& from, const Context& context,
                                  const gfx::ColorSpace& space)
{
    const std::optional<Plan> plan = planFor(image, from);
    return plan ? render(plan->photo, plan->settings, from, context, space) : gfx::Image();
}

bool PhotoResampler::draw(const Image& image, const foundation::Rect& from, const Context& context, gfx::Context& target,
                          const foundation::Rect& into)
{
    const std::optional<Plan> plan = planFor(image, from);
    return plan && draw(plan->photo, plan->settings, from, context, target, into);
}

gfx::Image PhotoResampler::render(const gfx::Image& photo, const Settings& settings, const foundation::Rect& from,
                                  const Context& context, const gfx::ColorSpace& space)
{
    // Bitmaps are tagged as the general renderer tags them.
    const gfx::ColorSpace target = space.isNull() ? context.outputColorSpace() : space;
    if (photo.isNull() || !sameColours(photo, context, target))
        return {};
    const QImage pixels = render(photo.qimage(), settings, VipsSupport::enclosingPixels(from));
    return pixels.isNull() ? gfx::Image() : gfx::Image(pixels, target);
}

}  // namespace ci
