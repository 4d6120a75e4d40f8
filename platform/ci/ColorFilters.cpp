/*
 * Builds colour filters as small functions on one premultiplied float RGBA pixel, handed to
 * PointMapNode through pointFilter. Filters that leave alpha alone go through onStraightColor,
 * which divides alpha out, runs the formula and multiplies it back in. The colour matrix, the mask
 * and the cube also write alpha, so they handle premultiplication themselves. Parameters are
 * narrowed to float and captured by value, so no callback refers to the caller's arguments.
 */
#include "ColorFilters.h"

#include "PointMapNode.h"
#include "SrgbTransfer.h"

#include <algorithm>
#include <cmath>

namespace ci {

namespace {

// A per-pixel filter over the input's own extent; transparent pixels stay transparent. Filters
// applied one after another run in one pass over the first one's input.
template <typename Map>
Image pointFilter(const Image& input, Map map)
{
    // Pixels are four interleaved floats, hence the stride of 4. The map is captured by value and
    // stays valid if the callback outlives this call.
    return PointMapNode::apply(input, [map](float* px, int count) {
        for (int i = 0; i < count; ++i, px += 4)
            map(px);
    });
}

// Runs `f` on the un-premultiplied colour and premultiplies the result again.
template <typename F>
void onStraightColor(float* px, F f)
{
    // Dividing by alpha recovers the straight colour: 0.25 at alpha 0.5 is 0.5. At zero alpha
    // there is no colour to recover, so the channels are cleared rather than divided by zero.
    const float a = px[3];
    if (a <= 0.0f) {
        px[0] = px[1] = px[2] = 0.0f;
        return;
    }
    float c[3] = {px[0] / a, px[1] / a, px[2] / a};
    f(c);
    px[0] = c[0] * a;
    px[1] = c[1] * a;
    px[2] = c[2] * a;
}

// The weights sum to 1, so a grey pixel's luminance is its own value.
float luminance(const float* c)
{
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

}  // namespace

float ColorFilters::srgbToLinear(float v)
{
    // The curve is applied to the magnitude and the sign put back, because pow of a negative base
    // with a fractional exponent is NaN. Out-of-range values therefore survive: -0.5 becomes about
    // -0.214.
    const float m = std::fabs(v);
    const float l = m <= 0.04045f ? m / 12.92f : std::pow((m + 0.055f) / 1.055f, 2.4f);
    return std::copysign(l, v);
}

float ColorFilters::linearToSrgb(float v)
{
    const float m = std::fabs(v);
    const float s = m <= 0.0031308f ? m * 12.92f : 1.055f * std::pow(m, 1.0f / 2.4f) - 0.055f;
    return std::copysign(s, v);
}

Image ColorFilters::colorControls(const Image& input, double saturation, double brightness, double contrast)
{
    const float sat = float(saturation), bright = float(brightness), con = float(contrast);
    return pointFilter(input, [sat, bright, con](float* px) {
        onStraightColor(px, [&](float* c) {
            // The order matters, since contrast also scales the brightness offset. With grey 0.5,
            // channel 0.7, saturation 2, brightness 0.1 and contrast 0.5, the channel goes to 0.9,
            // then 1.0, then 0.75. Only negative results are clamped; values above 1 pass on.
            const float grey = luminance(c);
            for (int i = 0; i < 3; ++i) {
                float v = grey + (c[i] - grey) * sat + bright;
                v = (v - 0.5f) * con + 0.5f;
                c[i] = std::max(0.0f, v);
            }
        });
    });
}

Image ColorFilters::vibrance(const Image& input, double amount)
{
    const float k = float(amount);
    return pointFilter(input, [k](float* px) {
        onStraightColor(px, [&](float* c) {
            const float average = (c[0] + c[1] + c[2]) / 3.0f;
            const float top = std::max({c[0], c[1], c[2]});
            // For (0.6, 0.5, 0.4) and amount 0.5 the average is 0.5 and the shift is 0.1 × -1.5 =
            // -0.15, giving (0.6, 0.485, 0.37). The largest channel has no distance to move, and
            // greys stay put because their shift is zero.
            const float shift = (top - average) * (-k * 3.0f);
            for (int i = 0; i < 3; ++i)
                c[i] = std::max(0.0f, c[i] + (top - c[i]) * shift);
        });
    });
}

Image ColorFilters::exposure(const Image& input, double ev)
{
    // A gain of 1 would change nothing, so the input is returned without adding a node. An ev of 1
    // doubles the light and -1 halves it.
    if (ev == 0)
        return input;
    const float gain = float(std::exp2(ev));
    return pointFilter(input, [gain](float* px) {
        onStraightColor(px, [&](float* c) {
            for (int i = 0; i < 3; ++i)
                c[i] = SrgbTransfer::toSrgb(SrgbTransfer::toLinear(c[i]) * gain);
        });
    });
}

Image ColorFilters::invert(const Image& input)
{
    // Inverting light differs from inverting encoded values: an encoded 0.5 is about 0.214 in
    // linear light, whose complement 0.786 encodes to about 0.90.
    return pointFilter(input, [](float* px) {
        onStraightColor(px, [](float* c) {
            for (int i = 0; i < 3; ++i)
                c[i] = SrgbTransfer::toSrgb(1.0f - SrgbTransfer::toLinear(c[i]));
        });
    });
}

Image ColorFilters::colorMatrix(const Image& input, const Vector& r, const Vector& g, const Vector& b, const Vector& a,
                                const Vector& bias)
{
    // Four rows of five: the factors for r, g, b and a, then the bias. The green row starts at
    // index 5 and its bias sits at index 9.
    std::array<float, 20> m{};
    const Vector rows[4] = {r, g, b, a};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            m[size_t(row * 5 + column)] = float(rows[row].valueAtIndex(column));
        m[size_t(row * 5 + 4)] = float(bias.valueAtIndex(row));
    }
    return pointFilter(input, [m](float* px) {
        const float alpha = px[3];
        // A transparent pixel enters as black with zero alpha instead of being skipped, because a
        // positive alpha bias can make it visible.
        float in[4] = {0, 0, 0, alpha};
        if (alpha > 0)
            for (int i = 0; i < 3; ++i)
                in[i] = SrgbTransfer::toLinear(px[i] / alpha);
        float out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = m[size_t(row * 5)] * in[0] + m[size_t(row * 5 + 1)] * in[1] + m[size_t(row * 5 + 2)] * in[2] +
                       m[size_t(row * 5 + 3)] * in[3] + m[size_t(row * 5 + 4)];
        // Colour is premultiplied with the new alpha, not the incoming one. Alpha is clamped to
        // 0..1 while the colour keeps its range.
        const float outAlpha = std::clamp(out[3], 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i)
            px[i] = SrgbTransfer::toSrgb(out[i]) * outAlpha;
        px[3] = outAlpha;
    });
}

Image ColorFilters::monochrome(const Image& input, const Color& color, double intensity)
{
    const float tint[3] = {float(color.red()), float(color.green()), float(color.blue())};
    const float k = float(intensity);
    return pointFilter(input, [tint, k](float* px) {
        onStraightColor(px, [&](float* c) {
            // Intensity 0 keeps the colour and 1 replaces it with grey times tint.
            const float grey = luminance(c);
            for (int i = 0; i < 3; ++i)
                c[i] = c[i] + (grey * tint[i] - c[i]) * k;
        });
    });
}

Image ColorFilters::maskToAlpha(const Image& input)
{
    return pointFilter(input, [](float* px) {
        // Luminance is taken from the premultiplied colour, so coverage counts too: white at alpha
        // 0.5 gives 0.5. Four equal components are premultiplied white.
        const float alpha = std::clamp(luminance(px), 0.0f, 1.0f);
        px[0] = px[1] = px[2] = px[3] = alpha;
    });
}

Image ColorFilters::colorCube(const Image& input, int dimension, const QByteArray& cubeData)
{
    // The exact size check keeps the lookups below inside the data; dimension 2 needs 2 × 2 × 2 ×
    // 4 floats, or 128 bytes. Interpolation needs at least two cells per axis.
    if (input.isNull() || dimension < 2 || dimension > 128 ||
        cubeData.size() != qsizetype(dimension) * dimension * dimension * 4 * qsizetype(sizeof(float)))
        return {};
    const QByteArray data = cubeData;  // shared, not copied
    const int n = dimension;
    return pointFilter(input, [data, n](float* px) {
        const auto* cube = reinterpret_cast<const float*>(data.constData());
        const float alpha = px[3];
        if (alpha <= 0) {
            px[0] = px[1] = px[2] = px[3] = 0;
            return;
        }
        float pos[3];
        int lo[3];
        float f[3];
        for (int i = 0; i < 3; ++i) {
            pos[i] = std::clamp(px[i] / alpha, 0.0f, 1.0f) * float(n - 1);
            // The lower cell stops at n - 2 so that its upper neighbour exists. With n = 4, an
            // input of 1.0 gives position 3, cell 2 and fraction 1, which puts the full weight on
            // cell 3.
            lo[i] = std::min(int(pos[i]), n - 2);
            f[i] = pos[i] - float(lo[i]);
        }
        float out[4] = {0, 0, 0, 0};
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the corner number picks the lower or upper cell on one axis: corner 5 is
            // upper red, lower green, upper blue. The eight weights sum to 1.
            const int dr = corner & 1, dg = (corner >> 1) & 1, db = (corner >> 2) & 1;
            const float w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
            if (w == 0)
                continue;
            const float* cell = cube + (size_t((lo[2] + db) * n + (lo[1] + dg)) * size_t(n) + size_t(lo[0] + dr)) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] += w * cell[c];
        }
        // Cube entries are already premultiplied by their own alpha, so scaling all four by the
        // pixel's alpha completes the result.
        for (int c = 0; c < 4; ++c)
            px[c] = out[c] * alpha;
    });
}

QByteArray ColorFilters::identityCube(int dimension)
{
    // The loops write every float, so the storage needs no clearing. Dimension 3 yields steps 0,
    // 0.5 and 1; the divisor requires a dimension of at least 2.
    QByteArray data(qsizetype(dimension) * dimension * dimension * 4 * qsizetype(sizeof(float)), Qt::Uninitialized);
    auto* cube = reinterpret_cast<float*>(data.data());
    for (int b = 0; b < dimension; ++b)
        for (int g = 0; g < dimension; ++g)
            for (int r = 0; r < dimension; ++r) {
                *cube++ = float(r) / float(dimension - 1);
                *cube++ = float(g) / float(dimension - 1);
                *cube++ = float(b) / float(dimension - 1);
                *cube++ = 1.0f;
            }
    return data;
}

}  // namespace ci
