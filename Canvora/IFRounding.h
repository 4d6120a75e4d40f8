#pragma once
// The rounding the model setters apply on entry: the value times the steps per unit, taken in
// single precision, brought to the nearest whole number (halves away from zero) and divided
// again. So 0.285 becomes 0.29 in hundredths: the double product lies just below 28.5, its
// single-precision value is exactly 28.5.
#include <cmath>

namespace ifrounding {

inline double roundedTo(double value, double stepsPerUnit)
{
    if (!std::isfinite(value))
        return 0;
    return double(std::round(float(value * stepsPerUnit))) / stepsPerUnit;
}

inline double roundedToHundredths(double value) { return roundedTo(value, 100); }

}  // namespace ifrounding
