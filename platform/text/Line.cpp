/*
 * Measures and draws one line of a paragraph's shared Qt layout. A Line holds the paragraph and a
 * line index, and qline() looks the Qt line up again on each call. Glyph outlines are gathered in
 * layout coordinates (y down) by outlines(), flipped by layoutToLineSpace(), and for drawing also
 * sent through the text matrix and the pen position. Drawing goes run by run so that each run
 * keeps its own colour, stroke and shadow, while the clipping modes collect the glyphs for one
 * clip set at the end.
 */
#include "Line.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <cmath>
#include <unordered_map>

#include "gfx/Context.h"

namespace text {

namespace {

// Very long so that a single line never wraps, yet inside Qt's fixed-point range.
constexpr double kUnboundedWidth = 1e7;

// Glyph outlines are costly to make (FreeType runs the font's instructions for each), and the
// same few glyphs are drawn again and again: keep them, up to a bound. Qt's font engines belong to
// the thread that made them, so each thread keeps its own outlines (and releases them itself).
QPainterPath glyphOutline(const QRawFont& font, quint32 glyph)
{
    struct Key {
        QRawFont font;
        quint32 glyph;
        bool operator==(const Key& o) const { return glyph == o.glyph && font == o.font; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHash(k.font, k.glyph); }
    };
    thread_local std::unordered_map<Key, QPainterPath, KeyHash> cache;
    constexpr size_t kMaxGlyphs = 20000;
    const Key key{font, glyph};
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const QPainterPath path = font.pathForGlyph(glyph);
    // At the bound the whole cache is dropped and fills again with what is still in use. Paths are
    // returned by value, so copies already handed out are not affected.
    if (cache.size() >= kMaxGlyphs)
        cache.clear();
    cache.emplace(key, path);
    return path;
}

// The outlines of the glyphs for characters [from, from + length) of a laid-out line, and their
// underlines when asked, in the layout's coordinates (y down).
QPainterPath outlines(const QTextLine& line, const Typesetter::Paragraph& p, int from, int length, bool underlines)
{
    QPainterPath path;
    // With the winding rule overlapping contours add up; the default odd-even rule would leave
    // holes where they cross.
    path.setFillRule(Qt::WindingFill);
    if (length <= 0)
        return path;
    for (const QGlyphRun& run : line.glyphRuns(from, length)) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            path.addPath(glyphOutline(font, glyphs[i]).translated(positions[i]));
    }
    if (!underlines)
        return path;
    const double baseline = line.y() + line.ascent();
    for (const AttributedString::Run& run : p.text.runs()) {
        // Run ranges and `from` both count from the start of the paragraph's text, so the part of
        // the run to underline is their plain intersection.
        const int start = std::max(run.range.location, from);
        const int end = std::min(run.range.end(), from + length);
        const int style = run.attributes.underlineStyle.value_or(0);
        if (end <= start || style == 0)
            continue;
        const Font font = run.attributes.font.value_or(Typesetter::defaultFont());
        const double x0 = line.cursorToX(start);
        const double x1 = line.cursorToX(end);
        // Style 2 doubles the thickness. Style 9 adds a second bar below the first with a gap of
        // one thickness: at thickness 1 the bars cover y to y + 1 and y + 2 to y + 3.
        const double thickness = font.underlineThickness() * (style == 2 ? 2 : 1);
        const double y = baseline + font.underlinePosition() - thickness / 2;
        // In right-to-left text the start of a run can lie to the right of its end, hence the
        // minimum and the absolute width.
        path.addRect(QRectF(std::min(x0, x1), y, std::fabs(x1 - x0), thickness));
        if (style == 9)
            path.addRect(QRectF(std::min(x0, x1), y + 2 * thickness, std::fabs(x1 - x0), thickness));
    }
    return path;
}

}  // namespace

Line::Line() = default;

Line::Line(std::shared_ptr<const Typesetter::Paragraph> paragraph, int lineIndex, bool lastOfParagraph)
    : m_paragraph(std::move(paragraph)), m_lineIndex(lineIndex), m_lastOfParagraph(lastOfParagraph)
{
}

// Qt wants lines created and sized between beginLayout() and endLayout(). When Qt yields no line
// the result is a null Line, so callers need no separate error check.
Line Line::make(const AttributedString& string)
{
    std::shared_ptr<Typesetter::Paragraph> p = Typesetter::singleLine(string);
    p->layout.beginLayout();
    QTextLine line = p->layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(kUnboundedWidth);
        line.setPosition(QPointF(0, 0));
    }
    p->layout.endLayout();
    if (!line.isValid())
        return Line();
    return Line(std::move(p), 0, true);
}

QTextLine Line::qline() const
{
    return m_paragraph ? m_paragraph->layout.lineAt(m_lineIndex) : QTextLine();
}

// Maps x to x - originX and y to baseline - y: with the baseline at 12, layout y 2 becomes 10
// (above it) and 15 becomes -3. Taking off the natural left edge removes alignment and placement,
// which a frame keeps in its origins instead. Needs a valid line; callers test that first.
QTransform Line::layoutToLineSpace() const
{
    const QTextLine line = qline();
    const double originX = line.naturalTextRect().x();
    const double baseline = line.y() + line.ascent();
    return QTransform(1, 0, 0, -1, -originX, baseline);
}

// The last line of a paragraph also owns the separator after it, so consecutive lines leave no
// gap. With offset 10, text start 5, length 7 and a separator of 1, the range is {15, 8}.
Range Line::stringRange() const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return {};
    return {m_paragraph->offset + line.textStart(),
            line.textLength() + (m_lastOfParagraph ? m_paragraph->separatorLength : 0)};
}

int Line::glyphCount() const
{
    int count = 0;
    for (const QGlyphRun& run : qline().glyphRuns())
        count += int(run.glyphIndexes().size());
    return count;
}

Line::TypographicBounds Line::typographicBounds() const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return {};
    return {line.horizontalAdvance(), line.ascent(), line.descent(), std::max(0.0, double(line.leading()))};
}

double Line::trailingWhitespaceWidth() const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return 0;
    const QString& s = m_paragraph->text.string();
    const int end = line.textStart() + line.textLength();
    // Walks back over white space but never past the line's start: for "ab" and two spaces,
    // `first` goes from 4 to 2. The width is then the distance between two cursor positions, made
    // absolute for right-to-left text.
    int first = end;
    while (first > line.textStart() && s.at(first - 1).isSpace())
        --first;
    if (first == end)
        return 0;
    return std::fabs(line.cursorToX(end) - line.cursorToX(first));
}

QPainterPath Line::glyphOutlines() const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return {};
    return layoutToLineSpace().map(outlines(line, *m_paragraph, line.textStart(), line.textLength(), true));
}

foundation::Rect Line::imageBounds() const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return foundation::Rect::null();
    // Underlines are left out here, so an underlined line of blanks still counts as having no ink.
    const QPainterPath ink = outlines(line, *m_paragraph, line.textStart(), line.textLength(), false);
    if (ink.isEmpty())
        return foundation::Rect::null();
    const QRectF r = layoutToLineSpace().map(ink).boundingRect();
    return {r.x(), r.y(), r.width(), r.height()};
}

foundation::Rect Line::imageBounds(const gfx::Context& context) const
{
    const foundation::Rect bounds = imageBounds();
    if (bounds.isNull())
        return bounds;
    foundation::AffineTransform m = context.textMatrix();
    m.tx = m.ty = 0;
    return m.apply(bounds);
}

double Line::penOffsetForFlush(double flushFactor, double flushWidth) const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return 0;
    const double factor = std::clamp(flushFactor, 0.0, 1.0);
    // With an advance of 130, 10 of it trailing white space, and a flush width of 200, a factor of
    // 0.5 moves the pen by 40.
    const double inked = line.horizontalAdvance() - trailingWhitespaceWidth();
    return std::max(0.0, (flushWidth - inked) * factor);
}

void Line::draw(gfx::Context& context) const
{
    drawAtPoint(context, context.textPosition());
}

void Line::drawAtPoint(gfx::Context& context, foundation::Point pen) const
{
    const QTextLine line = qline();
    if (!line.isValid())
        return;
    using Mode = gfx::TextDrawingMode;
    const Mode mode = context.textDrawingMode();
    const bool clips = mode == Mode::FillClip || mode == Mode::StrokeClip || mode == Mode::FillStrokeClip || mode == Mode::Clip;
    const bool fills = mode == Mode::Fill || mode == Mode::FillStroke || mode == Mode::FillClip || mode == Mode::FillStrokeClip;
    const bool strokes = mode == Mode::Stroke || mode == Mode::FillStroke || mode == Mode::StrokeClip || mode == Mode::FillStrokeClip;
    const foundation::AffineTransform tm = context.textMatrix();
    // Qt applies the left-hand transform first: layout to line space, then the text matrix, with
    // the pen added to its translation so that the matrix does not scale or turn the pen position.
    const QTransform toUser = layoutToLineSpace() * QTransform(tm.a, tm.b, tm.c, tm.d, tm.tx + pen.x, tm.ty + pen.y);

    QPainterPath clipPath;
    clipPath.setFillRule(Qt::WindingFill);
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    for (const AttributedString::Run& run : m_paragraph->text.runs()) {
        const int from = std::max(run.range.location, lineStart);
        const int to = std::min(run.range.end(), lineEnd);
        if (to <= from)
            continue;
        QPainterPath glyphs = toUser.map(outlines(line, *m_paragraph, from, to - from, true));
        glyphs.setFillRule(Qt::WindingFill);
        if (glyphs.isEmpty())
            continue;
        // Collected before the test for fill and stroke below, because Clip mode paints nothing
        // but still needs its glyphs.
        if (clips)
            clipPath.addPath(glyphs);
        const Attributes& a = run.attributes;
        bool fill = fills;
        bool stroke = strokes;
        double lineWidth = context.lineWidth();
        // The fill colour comes from the run or is black; the context's own fill colour is not
        // consulted. The stroke colour does fall back to the context's.
        gfx::Color fillColor = a.drawingColor.value_or(a.foregroundColor.value_or(gfx::Color::rgb(0, 0, 0)));
        gfx::Color strokeColor = a.strokeColor.value_or(context.strokeColor());
        // A width of -3 at 24 points gives filled glyphs with an outline 0.72 wide; +3 gives the
        // outline alone. The test of the mode keeps this attribute from painting in modes that
        // neither fill nor stroke.
        if (a.strokeWidth && *a.strokeWidth != 0 && (fills || strokes)) {
            // The run's own outline: a percentage of its point size, filled too when negative.
            stroke = true;
            fill = *a.strokeWidth < 0;
            lineWidth = std::fabs(*a.strokeWidth) / 100.0 * a.font.value_or(Typesetter::defaultFont()).pointSize();
            strokeColor = a.strokeColor.value_or(fillColor);
        }
        if (!fill && !stroke)
            continue;
        // Saved for each run, so that one run's colours, line width and shadow do not reach the
        // next run or the caller.
        context.saveGState();
        context.setFillColor(fillColor);
        if (!strokeColor.isNull())
            context.setStrokeColor(strokeColor);
        context.setLineWidth(lineWidth);
        if (a.shadow) {
            const gfx::Color shadowColor = a.shadow->color.isNull() ? gfx::Color::rgb(0, 0, 0, 1.0 / 3) : a.shadow->color;
            context.setShadowWithColor(a.shadow->offset, a.shadow->blurRadius, shadowColor);
        }
        if (fill && stroke) {
            // One shadow and one alpha for the outlined glyphs, as for a single drawing operation.
            context.beginTransparencyLayer();
            context.fillQPainterPath(glyphs);
            context.strokeQPainterPath(glyphs);
            context.endTransparencyLayer();
        } else if (fill) {
            context.fillQPainterPath(glyphs);
        } else {
            context.strokeQPainterPath(glyphs);
        }
        context.restoreGState();
    }
    // Set after the loop, outside the saved states: earlier, it would cut off the runs still to be
    // painted, and inside them the restore would undo it.
    if (clips) {
        context.addQPainterPath(clipPath);
        context.clip();
    }
}

// Equality counts: a threshold of 12 switches off at size 12 but not at 13. The setting stays
// changed on return, so a caller that wants it back must restore it.
bool Line::applyAntialiasingThreshold(gfx::Context& context, double fontSize, double threshold)
{
    if (threshold < fontSize)
        return false;
    context.setShouldAntialias(false);
    return true;
}

}  // namespace text
