#pragma once
// Colours as stored in attribute dictionaries and layer attributes.
//
// Colour dictionary: {"Red", "Green", "Blue", "Alpha"}, each a single-precision real holding the
// colour's components as they are (normally 0 to 1, in whatever colour space the reader supplies).
// Core Image colour string: the four components as decimal numbers separated by blanks, "r g b a".
#include <QString>
#include <QVariantMap>

namespace foundation {

inline constexpr const char* kColorRedKey = "Red";
inline constexpr const char* kColorGreenKey = "Green";
inline constexpr const char* kColorBlueKey = "Blue";
inline constexpr const char* kColorAlphaKey = "Alpha";

// The four components stored as floats.
QVariantMap colorDictionary(double r, double g, double b, double a);

// Reads the four components; a missing key (or a value that is not a number) reads as 0. Answers
// false, with all four 0, when the dictionary holds none of the four keys.
bool colorFromDictionary(const QVariantMap& dictionary, double& r, double& g, double& b, double& a);

// "r g b a" with the shortest decimal form of each component ("1 0 0 1", "0.5 0.25 0 1").
QString ciColorString(double r, double g, double b, double a);

// Parses "r g b a" or "r g b" (alpha 1), optionally inside square brackets, separated by any
// white space. Anything else answers false and leaves the components unchanged.
bool colorFromCIString(const QString& text, double& r, double& g, double& b, double& a);

}  // namespace foundation
