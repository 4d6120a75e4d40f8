#pragma once
// The sRGB curve for per-pixel filters that decode to linear light and encode again for every
// pixel: the power law is read from tables interpolated linearly between points spaced by a
// fixed fraction of each octave, so the relative error stays below 1e-6 everywhere (far under a
// 16-bit level), at a fraction of the cost of std::pow. Values beyond the tables' octaves (and
// NaN) go to std::pow; negative values are mirrored, as the exact curve does.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ci {

class SrgbTransfer {
public:
    static float toLinear(float v)
    {
        const float m = std::fabs(v);
        float l;
        if (m <= 0.04045f)
            l = m / 12.92f;
        else if (const float x = (m + 0.055f) / 1.055f; !s_decode.lookup(x, l))
            l = std::pow(x, 2.4f);
        return std::copysign(l, v);
    }

    static float toSrgb(float v)
    {
        const float m = std::fabs(v);
        float p;
        if (m <= 0.0031308f)
            return std::copysign(m * 12.92f, v);
        if (!s_encode.lookup(m, p))
            p = std::pow(m, 1.0f / 2.4f);
        return std::copysign(1.055f * p - 0.055f, v);
    }

    // x^power for x in [2^minExponent, 2^maxExponent), 2^stepBits points per octave.
    class PowerTable {
    public:
        PowerTable(double power, int minExponent, int maxExponent, int stepBits);

        // False (and `out` untouched) outside the table's octaves, for negative values and NaN.
        bool lookup(float x, float& out) const
        {
            const uint32_t bits = std::bit_cast<uint32_t>(x);
            const int exponent = int(bits >> 23) - 127;  // a sign bit puts it beyond every table
            if (exponent < m_minExponent || exponent >= m_maxExponent)
                return false;
            const int fractionBits = 23 - m_stepBits;
            const size_t index =
                (size_t(exponent - m_minExponent) << m_stepBits) | ((bits & 0x7fffffu) >> fractionBits);
            const float within = float(bits & ((1u << fractionBits) - 1)) * m_fractionUnit;
            const float low = m_values[index];
            out = low + (m_values[index + 1] - low) * within;
            return true;
        }

    private:
        std::vector<float> m_values;
        int m_minExponent;
        int m_maxExponent;
        int m_stepBits;
        float m_fractionUnit;
    };

private:
    // Decoding raises (v + 0.055) / 1.055 ≥ 0.0767 to 2.4; encoding raises v > 0.0031308 to 1/2.4.
    static const PowerTable s_decode;
    static const PowerTable s_encode;
};

}  // namespace ci
