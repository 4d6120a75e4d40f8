#pragma once
// One divider line position found by a layout pass: a direction (0: a vertical line at a unit x,
// 1: a horizontal line at a unit y), the unit offset rounded to thousandths, and the line's pixel
// origin on the canvas. Values are the same member of a set when direction and rounded offset
// agree; the origin does not count, so a pass looks a line up by where it lies in unit terms and
// reads the pixel position it was given first.
#include <cstddef>
#include <cstdint>
#include <unordered_set>

class IFLayoutPresetOffset {
public:
    static constexpr std::uint64_t kDirectionX = 0;  // vertical line, cells left and right of it
    static constexpr std::uint64_t kDirectionY = 1;  // horizontal line, cells below and above it

    struct Hash {
        std::size_t operator()(const IFLayoutPresetOffset& value) const { return value.hash(); }
    };
    using Set = std::unordered_set<IFLayoutPresetOffset, Hash>;

    // Offset 0, direction 0, origin 0.
    IFLayoutPresetOffset() = default;
    static IFLayoutPresetOffset layoutPresetOffsetWithXOffset(double x);
    static IFLayoutPresetOffset layoutPresetOffsetWithYOffset(double y);
    static IFLayoutPresetOffset layoutPresetOffsetWithOriginForXOffset(double origin, double x);
    static IFLayoutPresetOffset layoutPresetOffsetWithOriginForYOffset(double origin, double y);

    double offset() const { return m_offset; }
    // Stored rounded to thousandths.
    void setOffset(double offset) { m_offset = roundedToThousandths(offset); }
    std::uint64_t direction() const { return m_direction; }
    void setDirection(std::uint64_t direction) { m_direction = direction; }
    double origin() const { return m_origin; }
    void setOrigin(double origin) { m_origin = origin; }

    // Equal offsets and directions; the origin is left out.
    friend bool operator==(const IFLayoutPresetOffset& a, const IFLayoutPresetOffset& b)
    {
        return a.m_offset == b.m_offset && a.m_direction == b.m_direction;
    }
    // The hash of the text "X0.333" (direction 1) or "Y0.333" (direction 0), so equal values hash
    // alike.
    std::size_t hash() const;

    // value × 1000 in single precision, rounded half away from zero, back to double, ÷ 1000.
    static double roundedToThousandths(double value);

private:
    double m_offset = 0;
    std::uint64_t m_direction = kDirectionX;
    double m_origin = 0;
};
