/*
 * Fills the power tables with points evenly spaced inside each octave, so that a float's exponent
 * and top mantissa bits index them directly.
 */
#include "SrgbTransfer.h"

namespace ci {

SrgbTransfer::PowerTable::PowerTable(double power, int minExponent, int maxExponent, int stepBits)
    : m_minExponent(minExponent),
      m_maxExponent(maxExponent),
      m_stepBits(stepBits),
      m_fractionUnit(float(std::ldexp(1.0, stepBits - 23)))
{
    const int steps = 1 << stepBits;
    // One extra point, since lookup also reads index + 1: decoding has 8 × 1024 + 1 = 8193 values.
    const size_t count = size_t(maxExponent - minExponent) * size_t(steps) + 1;
    m_values.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // For decoding, i = 1536 gives octave -3 and mantissa 1.5, so x = 0.1875.
        const int octave = minExponent + int(i >> stepBits);
        const double mantissa = 1.0 + double(i & size_t(steps - 1)) / steps;
        m_values[i] = float(std::pow(std::ldexp(mantissa, octave), power));
    }
}

// Made when the library loads, so the per-pixel calls pay no first-use check.
const SrgbTransfer::PowerTable SrgbTransfer::s_decode(2.4, -4, 4, 10);
// Starts at 2^-9, about 0.00195, below the 0.0031308 where toSrgb leaves its linear part.
const SrgbTransfer::PowerTable SrgbTransfer::s_encode(1.0 / 2.4, -9, 4, 9);

}  // namespace ci
