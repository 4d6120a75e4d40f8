#pragma once
// One line of laid-out text: its metrics and its drawing. Made from a whole attributed string (a
// single line that never wraps, hard breaks included) or by a frame.
//
// Line space: origin at the pen position on the baseline, x to the right, y up.
//
// Lines (and the frames holding them) are cheap to copy but share their layout: use one, and its
// copies, on one thread at a time. Laying out on any thread is fine.
#include <QPainterPath>
#include <memory>

#include "foundation/Geometry.h"
#include "text/Range.h"
#include "text/Typesetter.h"

namespace gfx {
class Context;
}

namespace text {

class Line {
public:
    struct TypographicBounds {
        double width = 0;    // the advance of the whole line, trailing white space included
        double ascent = 0;   // above the baseline, positive
        double descent = 0;  // below the baseline, positive
        double leading = 0;
    };

    // A null line.
    Line();
    // The whole string as one line.
    static Line make(const AttributedString& string);

    bool isNull() const { return !m_paragraph; }
    // The characters of the source string the line shows.
    Range stringRange() const;
    int glyphCount() const;

    TypographicBounds typographicBounds() const;
    double trailingWhitespaceWidth() const;
    // The box of the glyphs' ink in line space; null for a line without ink.
    foundation::Rect imageBounds() const;
    // The same through the context's text matrix (its translation left out): the ink's box
    // relative to the text position.
    foundation::Rect imageBounds(const gfx::Context& context) const;
    // How far to move the pen so that the line sits flush within `flushWidth`: 0 flushes left,
    // 0.5 centres, 1 flushes right. Trailing white space is left out, and a line wider than
    // the width gets no offset.
    double penOffsetForFlush(double flushFactor, double flushWidth) const;
    // The outlines of the glyphs (and underlines) in line space.
    QPainterPath glyphOutlines() const;

    // Draws at the context's text position through its text matrix, with its text drawing mode,
    // line width and stroke colour; run attributes for colour, stroke, underline and shadow come
    // on top. The clipping modes leave the clip narrowed to the glyphs afterwards.
    void draw(gfx::Context& context) const;
    // The same with the pen at a given point in user space (frames place their lines so).
    void drawAtPoint(gfx::Context& context, foundation::Point pen) const;

    // Switches antialiasing off in the context when `threshold` (in user units) is at least the
    // font size: small type stays crisp. Returns whether it switched off.
    static bool applyAntialiasingThreshold(gfx::Context& context, double fontSize, double threshold);

private:
    friend class Framesetter;
    Line(std::shared_ptr<const Typesetter::Paragraph> paragraph, int lineIndex, bool lastOfParagraph);
    QTextLine qline() const;
    // Line space from the layout's coordinates (y down).
    QTransform layoutToLineSpace() const;

    std::shared_ptr<const Typesetter::Paragraph> m_paragraph;
    int m_lineIndex = 0;
    bool m_lastOfParagraph = true;
};

}  // namespace text
