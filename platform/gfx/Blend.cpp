/*
 * Composites one image onto another for five blend modes, working on premultiplied four-channel
 * pixels. `composite` clips the target, detaches it and picks the channel type; `compositeRows`
 * then picks the mode once and spreads the rows over threads. Each pixel goes through `blendOne`,
 * which removes the premultiplication for the hue-like modes, mixes the colours and weights the
 * result by both coverages. `blendPixel` does the same arithmetic in doubles for a single pixel.
 */
#include "gfx/Blend.h"

#include "gfx/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gfx {

namespace {

// Non-separable helpers on unpremultiplied colours (the W3C compositing formulas).
inline double lum(const double c[3])
{
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Pulls the channels towards their luminosity until they fit 0…1, which leaves the luminosity
// itself unchanged. With a luminosity inside 0…1, neither divisor is zero when its branch runs.
inline void clipColor(double c[3])
{
    const double l = lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    if (n < 0) {
        for (int i = 0; i < 3; ++i)
            c[i] = l + (c[i] - l) * l / (l - n);
    }
    if (x > 1) {
        for (int i = 0; i < 3; ++i)
            c[i] = l + (c[i] - l) * (1 - l) / (x - l);
    }
}

// The weights in `lum` add up to 1, so adding d to each channel moves the luminosity by exactly d.
// Red (1, 0, 0) set to 0.5 becomes (1.2, 0.2, 0.2), which clipping turns into about (1, 0.286,
// 0.286), still at 0.5.
inline void setLum(double c[3], double l)
{
    const double d = l - lum(c);
    for (int i = 0; i < 3; ++i)
        c[i] += d;
    clipColor(c);
}

inline double sat(const double c[3])
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Stretches the channels so that the smallest is 0 and the largest is s, with the middle one in
// proportion: (0.2, 0.6, 0.4) with s = 0.8 gives (0, 0.8, 0.4).
inline void setSat(double c[3], double s)
{
    int mx = 0, mn = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[mx])
            mx = i;
        if (c[i] < c[mn])
            mn = i;
    }
    // Both indices start at 0 and move only on strict comparisons, so they are equal only when all
    // three channels are; this also keeps `range` from being zero below.
    if (mx == mn) {  // grey: no hue to keep
        c[0] = c[1] = c[2] = 0;
        return;
    }
    // The three indices add up to 3, so the remaining one is found by subtraction.
    const int mid = 3 - mx - mn;
    const double range = c[mx] - c[mn];
    c[mid] = (c[mid] - c[mn]) * s / range;
    c[mx] = s;
    c[mn] = 0;
}

// Here cs is the source colour and cb the backdrop. Luminosity is set last because `setSat` shifts
// it. `out` must not overlap cb, which is read again after `out` is written.
inline void nonSeparable(BlendMode mode, const double cs[3], const double cb[3], double out[3])
{
    switch (mode) {
    case BlendMode::Hue:
        std::copy(cs, cs + 3, out);
        setSat(out, sat(cb));
        setLum(out, lum(cb));
        break;
    case BlendMode::Saturation:
        std::copy(cb, cb + 3, out);
        setSat(out, sat(cs));
        setLum(out, lum(cb));
        break;
    case BlendMode::Color:
        std::copy(cs, cs + 3, out);
        setLum(out, lum(cb));
        break;
    default:  // Luminosity
        std::copy(cb, cb + 3, out);
        setLum(out, lum(cs));
        break;
    }
}

template <BlendMode M>
inline void blendOne(const float s[4], const float d[4], float out[4])
{
    const float sa = s[3], da = d[3];
    if constexpr (M == BlendMode::PlusDarker) {
        // For opaque channels of 0.7 and 0.6 this gives 1 - 0.3 - 0.4 = 0.3.
        const float ra = std::min(1.0f, sa + da);
        for (int i = 0; i < 3; ++i)
            out[i] = std::max(0.0f, ra - (sa - s[i]) - (da - d[i]));
        out[3] = ra;
    } else {
        double cs[3], cb[3], b[3];
        for (int i = 0; i < 3; ++i) {
            // A fully transparent side has no colour to recover, so it counts as black rather than
            // dividing by zero; the cap absorbs channels slightly above their alpha.
            cs[i] = sa > 0 ? std::min(1.0, double(s[i]) / sa) : 0;
            cb[i] = da > 0 ? std::min(1.0, double(d[i]) / da) : 0;
        }
        nonSeparable(M, cs, cb, b);
        for (int i = 0; i < 3; ++i)
            out[i] = float((1 - sa) * d[i] + (1 - da) * s[i] + sa * da * b[i]);
        out[3] = sa + da - sa * da;
    }
}

template <typename T, BlendMode M>
void compositeRows(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect)
{
    constexpr float kMax = float(std::numeric_limits<T>::max());
    constexpr float kInv = 1.0f / kMax;
    ParallelRows::run(srcRect.height(), [&](int begin, int end) {
        float s[4], d[4], o[4];
        for (int y = begin; y < end; ++y) {
            const T* sp = reinterpret_cast<const T*>(src.constScanLine(srcRect.y() + y)) + 4 * srcRect.x();
            T* dp = reinterpret_cast<T*>(dst.scanLine(at.y() + y)) + 4 * at.x();
            for (int x = 0; x < srcRect.width(); ++x, sp += 4, dp += 4) {
                if (sp[3] == 0)
                    continue;  // a transparent source leaves the destination as it is in every custom mode
                for (int i = 0; i < 4; ++i) {
                    s[i] = sp[i] * kInv;
                    d[i] = dp[i] * kInv;
                }
                blendOne<M>(s, d, o);
                // Adding 0.5 before the cast rounds to nearest: 0.5 at 8 bits is 127.5, stored as
                // 128.
                for (int i = 0; i < 4; ++i)
                    dp[i] = T(std::clamp(o[i], 0.0f, 1.0f) * kMax + 0.5f);
            }
        }
    });
}

template <typename T>
void compositeRows(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Hue: compositeRows<T, BlendMode::Hue>(dst, at, src, srcRect); break;
    case BlendMode::Saturation: compositeRows<T, BlendMode::Saturation>(dst, at, src, srcRect); break;
    case BlendMode::Color: compositeRows<T, BlendMode::Color>(dst, at, src, srcRect); break;
    case BlendMode::Luminosity: compositeRows<T, BlendMode::Luminosity>(dst, at, src, srcRect); break;
    case BlendMode::PlusDarker: compositeRows<T, BlendMode::PlusDarker>(dst, at, src, srcRect); break;
    // Other modes leave the destination untouched. A mode added to `isCustom` needs a case here
    // too, and one in `nonSeparable`, whose default is Luminosity.
    default: break;
    }
}

}  // namespace

bool Blend::isCustom(BlendMode mode)
{
    return mode == BlendMode::Hue || mode == BlendMode::Saturation || mode == BlendMode::Color
        || mode == BlendMode::Luminosity || mode == BlendMode::PlusDarker;
}

void Blend::blendPixel(BlendMode mode, const double s[4], const double d[4], double out[4])
{
    const double sa = s[3], da = d[3];
    if (mode == BlendMode::PlusDarker) {
        // Opaque: max(0, 1 - ((1 - D) + (1 - S))); with alpha, each side's "missing light" is
        // measured against its own coverage, and the result's coverage adds up like plus-lighter.
        const double ra = std::min(1.0, sa + da);
        for (int i = 0; i < 3; ++i)
            out[i] = std::max(0.0, ra - (sa - s[i]) - (da - d[i]));
        out[3] = ra;
        return;
    }
    double cs[3], cb[3], b[3];
    for (int i = 0; i < 3; ++i) {
        cs[i] = sa > 0 ? std::min(1.0, s[i] / sa) : 0;
        cb[i] = da > 0 ? std::min(1.0, d[i] / da) : 0;
    }
    // These steps mirror `blendOne`, so a change to either formula belongs in both.
    nonSeparable(mode, cs, cb, b);
    for (int i = 0; i < 3; ++i)
        out[i] = (1 - sa) * d[i] + (1 - da) * s[i] + sa * da * b[i];
    out[3] = sa + da - sa * da;
}

void Blend::composite(QImage& dst, QPoint at, const QImage& src, const QRect& srcRect, BlendMode mode)
{
    // Keep to the part that lands inside dst.
    QRect target = QRect(at, srcRect.size()).intersected(dst.rect());
    if (target.isEmpty())
        return;
    // What is cut from the target's left or top is skipped in the source as well: at (-3, 0), an 8
    // × 8 part starting at (10, 0) becomes 5 × 8 starting at (13, 0). Only dst is clipped against,
    // so `srcRect` must lie within src.
    const QRect from(srcRect.topLeft() + (target.topLeft() - at), target.size());
    dst.bits();  // detach once here, not from the worker threads
    if (dst.format() == QImage::Format_RGBA64_Premultiplied)
        compositeRows<std::uint16_t>(dst, target.topLeft(), src, from, mode);
    else
        compositeRows<std::uint8_t>(dst, target.topLeft(), src, from, mode);
}

}  // namespace gfx
