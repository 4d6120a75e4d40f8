#pragma once
// A range of UTF-16 code units in a string: a location and a length.
#include <limits>

namespace text {

struct Range {
    // The location of "no range at all" (nothing selected, nothing found).
    static constexpr int NotFound = std::numeric_limits<int>::max();

    int location = 0;
    int length = 0;

    constexpr Range() = default;
    constexpr Range(int location_, int length_) : location(location_), length(length_) {}
    constexpr int end() const { return location + length; }
    constexpr bool isNotFound() const { return location == NotFound; }
    constexpr bool contains(int index) const { return index >= location && index < end(); }
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

}  // namespace text
