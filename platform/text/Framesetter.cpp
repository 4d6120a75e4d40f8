/*
 * Flows attributed text down a shape, one paragraph layout at a time. Both createFrame overloads
 * end in the path version, which asks Typesetter for each paragraph, lets Qt break it into lines,
 * moves a line lower until the shape is wide enough there, and stops at the first line that does
 * not fit. Depths run downwards from the top of the bounding box during layout and become y-up
 * origins only when the lines are stored in the Frame. suggestFrameSize runs the same layout in a
 * rectangle and measures the result.
 */
#include "Framesetter.h"

#include <algorithm>
#include <cmath>

namespace text {

namespace {

// Lines must fit within the shape; this much overshoot is rounding, not overflow.
constexpr double kFitTolerance = 1e-3;
// Stands for an unbounded side.
constexpr double kUnbounded = 1e7;

// A closed rectangle has five path elements, so longer paths are ruled out before the costlier
// comparison. Rectangles skip the band sampling, since the full width is open at every depth.
bool isRectangle(const QPainterPath& path)
{
    QPainterPath box;
    box.addRect(path.boundingRect());
    return path.elementCount() <= 5 && path.simplified() == box.simplified();
}

struct Span {
    double left = 0;
    double right = 0;
    double width() const { return right - left; }
};

// Where a band of the shape, `top` below its top edge and `height` high, is inside it all the
// way down (relative to the shape's left edge); sampled along three lines across the band.
Span spanAt(const QPainterPath& path, const QRectF& box, double top, double height)
{
    Span span{-kUnbounded, kUnbounded};
    const double maxY = box.y() + box.height();
    // User space has y up, so depths are subtracted from maxY. For a box from 0 to 100, a band
    // with top 20 and height 10 is sampled at 79.99, 75 and 70.01.
    for (double y : {maxY - top - 0.01, maxY - top - height / 2, maxY - top - height + 0.01}) {
        QPainterPath scan;
        scan.addRect(QRectF(box.x() - 1, y - 0.005, box.width() + 2, 0.01));
        const QRectF hit = path.intersected(scan).boundingRect();
        if (hit.isEmpty() && hit.width() <= 0)
            return {};
        // The tightest edges win: hits of 5 to 90 and 10 to 95 leave 10 to 90.
        span.left = std::max(span.left, hit.left() - box.x());
        span.right = std::min(span.right, hit.right() - box.x());
    }
    return span.width() > 0 ? span : Span{};
}

}  // namespace

Framesetter::Framesetter(const AttributedString& string) : m_string(string) {}

Frame Framesetter::createFrame(Range range, const foundation::Rect& rect) const
{
    const foundation::Rect r = rect.standardized();
    QPainterPath path;
    path.addRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
    return createFrame(range, path);
}

Frame Framesetter::createFrame(Range range, const QPainterPath& path) const
{
    Frame frame;
    frame.m_path = path;
    const QRectF box = path.boundingRect();
    frame.m_box = {box.x(), box.y(), box.width(), box.height()};
    const int start = std::clamp(range.location, 0, m_string.length());
    const int end = range.length <= 0 ? m_string.length() : std::clamp(range.end(), start, m_string.length());
    frame.m_requested = {start, end - start};
    frame.m_visible = {start, 0};
    if (box.width() <= 0 || box.height() <= 0 || start >= end)
        return frame;

    const bool rectangular = isRectangle(path);
    // Only the tail is cut off, so paragraph offsets stay indexes into the whole string.
    const AttributedString text = end < m_string.length() ? m_string.attributedSubstring({0, end}) : m_string;
    double top = 0;
    int pos = start;
    bool full = false;
    while (pos < end && !full) {
        std::shared_ptr<Typesetter::Paragraph> p = Typesetter::paragraphAt(text, pos);
        std::vector<std::pair<int, QPointF>> placed;  // line index, position in the layout
        p->layout.beginLayout();
        for (int index = 0;; ++index) {
            QTextLine line = p->layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(box.width());
            Span span{0, box.width()};
            if (!rectangular) {
                const double height = line.ascent() + line.descent();
                span = spanAt(path, box, top, height);
                // Where the shape is less than one unit wide, go down a unit at a time until there
                // is room or the box ends.
                while (span.width() < 1 && top + height <= box.height()) {
                    top += 1;
                    span = spanAt(path, box, top, height);
                }
                if (span.width() >= 1)
                    line.setLineWidth(span.width());
                // Qt puts at least one character on a line; move down until it really fits.
                const double step = std::max(1.0, height / 4);
                while (line.naturalTextWidth() > span.width() + kFitTolerance && top + height <= box.height()) {
                    top += step;
                    span = spanAt(path, box, top, height);
                    if (span.width() >= 1)
                        line.setLineWidth(span.width());
                }
            }
            if (top + line.ascent() + line.descent() > box.height() + kFitTolerance || span.width() <= 0) {
                full = true;
                break;
            }
            line.setPosition(QPointF(span.left, top));
            // A rejected line stays in the Qt layout, so only the lines listed here go into the
            // frame.
            placed.push_back({index, QPointF(span.left, top)});
            top += line.ascent() + line.descent() + std::max(0.0, double(line.leading()));
        }
        p->layout.endLayout();
        const std::shared_ptr<const Typesetter::Paragraph> shared = p;
        for (const auto& [index, position] : placed) {
            const QTextLine line = p->layout.lineAt(index);
            const bool last = line.textStart() + line.textLength() >= p->text.length();
            frame.m_lines.push_back(Line(shared, index, last));
            // In a box 100 high, a line placed at depth 20 with ascent 12 gets its origin at y 68.
            // The x already includes the span's left edge and the paragraph's alignment.
            frame.m_origins.push_back({line.naturalTextRect().x(), box.height() - (position.y() + line.ascent())});
        }
        if (p->separatorLength == 0)
            break;
        pos = p->offset + p->text.length() + p->separatorLength;
    }
    if (!frame.m_lines.empty())
        frame.m_visible = {start, frame.m_lines.back().stringRange().end() - start};
    return frame;
}

foundation::Size Framesetter::suggestFrameSize(Range range, foundation::Size constraints, Range* fitRange) const
{
    const double width = constraints.width > 0 ? constraints.width : kUnbounded;
    const double height = constraints.height > 0 ? constraints.height : kUnbounded;
    const Frame frame = createFrame(range, foundation::Rect(0, 0, width, height));
    if (fitRange)
        *fitRange = frame.visibleStringRange();
    if (frame.lines().empty())
        return {0, 0};
    double used = 0;
    for (const Line& line : frame.lines())
        used = std::max(used, line.typographicBounds().width - line.trailingWhitespaceWidth());
    const Line::TypographicBounds last = frame.lines().back().typographicBounds();
    // With height 100, a last baseline at y 66 and descent 4, the text needs 38 units; the last
    // line's leading is not counted.
    return {used, height - frame.lineOrigins().back().y + last.descent};
}

}  // namespace text
