/*
 * Measures styled text by laying it out with the same line and frame setting that drawing uses,
 * after converting it for the output resolution. One path sets the text as a single line, the
 * other wraps it in a box and reads the height off the last line. The font-size search repeats the
 * single-line path for one size after another. Nothing is kept between calls.
 */
#include "IFTextMeasuring.h"

#include <cmath>

#include "CGTextAdditions.h"
#include "text/Framesetter.h"
#include "text/Line.h"

// The search for a fitting size stops at the first entry that is too large, so the order must stay
// ascending.
const double IFTextMeasuring::fontSizes[14] = {8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 64, 72, 96, 144};

// An inset of 5 points at 144 dpi gives 10 units; a negative inset counts like a positive one.
double IFTextMeasuring::scaledInset(double points, double dpi)
{
    return std::fabs(points) * dpi / 72.0;
}

// Both parts are rounded downwards so that the edge does not cut into the last line: an origin at
// 9900.4 with descent 3.2 and leading 0.5 gives 9900 - 4 = 9896.
double IFTextMeasuring::blockBottom(double lastOriginY, double descent, double leading)
{
    return std::floor(lastOriginY) - std::ceil(std::fabs(descent) + leading);
}

foundation::Size IFTextMeasuring::textSizeForAttributedString(const text::AttributedString& string, double dpi,
                                                              Insets insets)
{
    const text::Line line = text::Line::make(CGTextAdditions::attributedStringWithCTAttributesWithDPI(string, dpi));
    if (line.isNull())
        return {};
    const text::Line::TypographicBounds bounds = line.typographicBounds();
    const double h = scaledInset(insets.horizontal, dpi), v = scaledInset(insets.vertical, dpi);
    return {std::ceil(bounds.width + 2 * h),
            std::ceil(std::fabs(bounds.ascent) + std::fabs(bounds.descent) + std::fabs(bounds.leading) + 2 * v)};
}

foundation::Size IFTextMeasuring::suggestedSizeForAttributedString(const std::optional<text::AttributedString>& string,
                                                                   const foundation::Size& constraints, double dpi,
                                                                   Insets insets)
{
    if (!string)
        return {};
    constexpr double kUnbounded = 10000;
    // The insets are not taken off the constraints but added to the result, so the returned width
    // can exceed the width that was asked for.
    const foundation::Rect box{0, 0, constraints.width > 0 ? constraints.width : kUnbounded,
                               constraints.height > 0 ? constraints.height : kUnbounded};
    const text::Framesetter framesetter(CGTextAdditions::attributedStringWithCTAttributesWithDPI(*string, dpi));
    const text::Frame frame = framesetter.createFrame(text::Range(0, 0), box);
    if (frame.lines().empty())
        return {};
    // The block is as wide as its widest line, which can be narrower than the box it was wrapped
    // in.
    double width = 0;
    for (const text::Line& line : frame.lines())
        width = std::max(width, line.typographicBounds().width);
    const text::Line::TypographicBounds last = frame.lines().back().typographicBounds();
    // Lines fill the box from its top with y pointing up, so the height is the box height less the
    // lower edge of the last line: in an unbounded box, 10000 - 9896 = 104.
    const double height =
        std::ceil(box.size.height) - std::floor(blockBottom(frame.lineOrigins().back().y, last.descent, last.leading));
    return {width + 2 * scaledInset(insets.horizontal, dpi), height + 2 * scaledInset(insets.vertical, dpi)};
}

double IFTextMeasuring::suggestedFontSizeWithSizeConstraints(const text::AttributedString& string,
                                                             const foundation::Size& constraints, double dpi,
                                                             Insets insets)
{
    double answer = 8;
    for (double size : fontSizes) {
        const foundation::Size measured =
            textSizeForAttributedString(CGTextAdditions::attributedStringWithFontSize(string, size), dpi, insets);
        // A text that exactly meets the constraints still fits. Larger sizes are not tried after
        // the first failure, as a text grows with its font size.
        if (measured.width > constraints.width || measured.height > constraints.height)
            break;
        answer = size;
    }
    return answer;
}

int IFTextMeasuring::lineCountForAttributedString(const text::AttributedString& string, const foundation::Rect& rect,
                                                  double dpi, bool* overflows)
{
    // The overflow flag is not written when the rectangle is empty, so the caller has to
    // initialise it.
    const text::Framesetter framesetter(CGTextAdditions::attributedStringWithCTAttributesWithDPI(string, dpi));
    // An empty box makes no frame at all.
    if (rect.isEmpty())
        return 0;
    const text::Frame frame = framesetter.createFrame(text::Range(0, 0), rect);
    if (overflows)
        *overflows = frame.visibleStringRange().length < string.length();
    return int(frame.lines().size());
}
