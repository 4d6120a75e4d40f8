#pragma once
// The small value types of the drawing context, numbered as the platform numbers them (blend
// modes are stored by number in layer dictionaries).

namespace gfx {

enum class BlendMode : int {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusDarker,
    PlusLighter,
};
inline constexpr int kBlendModeCount = 28;

enum class LineCap : int { Butt = 0, Round, Square };
enum class LineJoin : int { Miter = 0, Round, Bevel };
enum class InterpolationQuality : int { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };
enum class PathDrawingMode : int { Fill = 0, EOFill, Stroke, FillStroke, EOFillStroke };
// How text is drawn: the first four paint (or not), the clipping variants also add the glyph
// outlines to the clip when the text has been drawn.
enum class TextDrawingMode : int { Fill = 0, Stroke, FillStroke, Invisible, FillClip, StrokeClip, FillStrokeClip, Clip };

// Gradient drawing options (bits).
enum GradientDrawingOptions : unsigned {
    DrawsBeforeStartLocation = 1u << 0,
    DrawsAfterEndLocation = 1u << 1,
};

}  // namespace gfx
