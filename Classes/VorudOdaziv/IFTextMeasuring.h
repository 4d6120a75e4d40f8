#pragma once
// Measuring styled text before it is drawn: the size of one line, the size of the block a text
// needs when it wraps, the largest size of a fixed font-size ladder whose text still fits, and the
// number of lines a text makes in a box. Sizes are in output units: the text is converted for
// layout at `dpi`, and the insets (horizontal, vertical) are given in points and scaled by dpi/72.
// Stateless: safe on any thread.
#include <optional>

#include "foundation/Geometry.h"
#include "text/AttributedString.h"

class IFTextMeasuring {
public:
    struct Insets {
        double horizontal = 0;  // points, taken as an absolute value
        double vertical = 0;
    };

    // The ladder of font sizes in points, smallest first.
    static const double fontSizes[14];

    // One line, insets included: width = ⌈width + 2h⌉, height = ⌈|ascent| + |descent| + |leading| + 2v⌉;
    // the zero size when no line can be made.
    static foundation::Size textSizeForAttributedString(const text::AttributedString& string, double dpi, Insets insets);
    // The wrapped block within `constraints` (a side of 0 or less is unbounded, 10000 units), insets
    // included; the zero size for no string or one that lays out no line.
    static foundation::Size suggestedSizeForAttributedString(const std::optional<text::AttributedString>& string,
                                                             const foundation::Size& constraints, double dpi,
                                                             Insets insets);
    // The largest ladder size at which the one-line text fits within `constraints`; 8 when none does.
    static double suggestedFontSizeWithSizeConstraints(const text::AttributedString& string,
                                                       const foundation::Size& constraints, double dpi, Insets insets);
    // Lines the text makes laid out into `rect` (no insets); `overflows`, when given, tells whether
    // text was left out. 0, with `overflows` untouched, when no lines could be made.
    static int lineCountForAttributedString(const text::AttributedString& string, const foundation::Rect& rect,
                                            double dpi, bool* overflows);
    // The inset in output units.
    static double scaledInset(double points, double dpi);
    // The lower edge of a block laid out in a box: from the last line's origin y, its descent and leading.
    static double blockBottom(double lastOriginY, double descent, double leading);
};
