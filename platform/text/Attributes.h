#pragma once
// The attributes of a run of text: every one optional, absent meaning "the default". These are the
// platform's attributed-text attributes, with their meanings:
//   font            the font (a DPI conversion replaces it by the font at the scaled size)
//   foregroundColor the text colour as the user chose it
//   drawingColor    the colour drawing uses when present (the layout engine's own colour attribute,
//                   set by a conversion for drawing); otherwise foregroundColor, otherwise black
//   paragraphStyle  the paragraph's alignment; read from the first character of each paragraph
//   kern            user-space units added after every character (never scaled with the font)
//   ligature        0 no optional ligatures, 1 standard ligatures (the default), 2 all
//   underlineStyle  0 none, 1 single, 2 thick, 9 double
//   strokeWidth     outline width in percent of the point size: positive strokes only, negative
//                   fills and strokes, 0 fills
//   strokeColor     the outline colour (default: the fill colour)
//   shadow          a shadow under the glyphs of the run
//   backgroundColor, link  carried along so that editors can drop them
#include <QString>
#include <optional>

#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "text/Font.h"

namespace text {

// The platform's paragraph alignment values.
enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct Shadow {
    foundation::Size offset;          // user space, y up
    double blurRadius = 0;
    gfx::Color color;                // null: black at one third opacity
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// Names of attributes, as bits, for removing several at once.
enum Attribute : unsigned {
    FontAttribute = 1u << 0,
    ForegroundColorAttribute = 1u << 1,
    DrawingColorAttribute = 1u << 2,
    ParagraphStyleAttribute = 1u << 3,
    KernAttribute = 1u << 4,
    LigatureAttribute = 1u << 5,
    UnderlineStyleAttribute = 1u << 6,
    StrokeWidthAttribute = 1u << 7,
    StrokeColorAttribute = 1u << 8,
    ShadowAttribute = 1u << 9,
    BackgroundColorAttribute = 1u << 10,
    LinkAttribute = 1u << 11,
    AllAttributes = (1u << 12) - 1,
};
using AttributeSet = unsigned;

struct Attributes {
    std::optional<Font> font;
    std::optional<gfx::Color> foregroundColor;
    std::optional<gfx::Color> drawingColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<float> kern;
    std::optional<int> ligature;
    std::optional<int> underlineStyle;
    std::optional<double> strokeWidth;
    std::optional<gfx::Color> strokeColor;
    std::optional<Shadow> shadow;
    std::optional<gfx::Color> backgroundColor;
    std::optional<QString> link;

    // The set of attributes present.
    AttributeSet present() const;
    bool isEmpty() const { return present() == 0; }
    // These attributes with every attribute present in `other` taking other's value.
    Attributes mergedWith(const Attributes& other) const;
    // These attributes without the named ones.
    Attributes without(AttributeSet names) const;

    friend bool operator==(const Attributes&, const Attributes&) = default;
};

}  // namespace text
