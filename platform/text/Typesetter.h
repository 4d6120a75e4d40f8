#pragma once
// Turns attributed text into Qt text layouts: one QTextLayout per paragraph, with a character
// format per attribute run. Lines and frames share the result.
//
// Kerning attributes become absolute letter spacing (added after every character, in user units,
// whatever the font size). Ligatures: Qt 6.4 has no per-font switch for OpenType features. It
// drops optional ligatures by itself whenever letter spacing is non-zero, so a run with ligatures
// off (0) and no kerning gets the smallest spacing Qt represents, 1/64 unit per character, to
// reach that path: such a line is that much wider than without the switch (0.16 units over ten
// characters). Required ligatures of complex scripts stay, and "all ligatures" (2) draws as the
// standard set, since discretionary ligatures cannot be switched on either.
#include <QTextLayout>
#include <memory>

#include "text/AttributedString.h"

namespace text {

class Typesetter {
public:
    struct Paragraph {
        QTextLayout layout;
        AttributedString text;    // the paragraph's characters (without its hard break)
        int offset = 0;           // index of its first character in the source string
        int separatorLength = 0;  // length of the hard break that ends it (0 at the end)
    };

    // The letter spacing that switches ligatures off without visible spacing.
    static constexpr double kLigatureOffSpacing = 1.0 / 64;

    // Qt's alignment flags for a paragraph alignment.
    static Qt::Alignment qtAlignment(TextAlignment alignment);

    // The font drawing uses where a run has none: Helvetica at 12 points (or its nearest face).
    static Font defaultFont();

    // The paragraph of `string` starting at `start`; prepared for line breaking with its
    // alignment (QTextLayout::beginLayout is left to the caller).
    static std::shared_ptr<Paragraph> paragraphAt(const AttributedString& string, int start);
    // The whole string as one paragraph that will not wrap: hard breaks take no room.
    static std::shared_ptr<Paragraph> singleLine(const AttributedString& string);

private:
    static std::shared_ptr<Paragraph> prepare(const AttributedString& text, int offset, int separatorLength,
                                              bool wrap);
};

}  // namespace text
