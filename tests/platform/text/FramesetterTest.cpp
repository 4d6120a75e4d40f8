/*
 * Lays out short strings in boxes and in a triangle, then checks which characters the lines took,
 * where the baselines fall and what size is suggested. Expected widths are measured with Line on
 * the same font, so the numbers follow the font instead of being fixed. Ranges are a start and a
 * length, and a length of 0 passed to createFrame means up to the end of the string. Line counts
 * are asserted before lines are indexed, since a wrong count would make the later accesses
 * invalid.
 */
#include "text/Framesetter.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

// Without an alignment the paragraph style stays unset, which is different from setting it to a
// default.
Attributes sans(double size, std::optional<TextAlignment> alignment = {})
{
    Attributes a;
    a.font = Font::withName(QStringLiteral("DejaVuSans"), size);
    if (alignment)
        a.paragraphStyle = ParagraphStyle{*alignment};
    return a;
}

// The typographic width counts trailing white space, so "Alpha " measures wider than "Alpha".
double wordWidth(const QString& w, double size)
{
    return Line::make(AttributedString(w, sans(size))).typographicBounds().width;
}

}  // namespace

TEST(Framesetter, TwoLineBoxHoldingThreeLines)
{
    const AttributedString s(QStringLiteral("Alpha Beta Gamma"), sans(20));
    const Font font = *s.fontAt(0);
    const double lineHeight = font.ascent() + font.descent() + font.leading();
    // The wider of the first and last line, with 2 units to spare. The assertion below makes sure
    // that "Alpha Beta" cannot share a line at this width, which the expected ranges depend on.
    const double width = std::max({wordWidth(QStringLiteral("Alpha "), 20), wordWidth(QStringLiteral("Gamma"), 20)}) + 2;
    ASSERT_LT(width, wordWidth(QStringLiteral("Alpha Beta"), 20));
    // Two line heights and one spare unit: the third line would need three line heights and is
    // left out. The offset of 10, 50 must not show up in the line origins.
    const foundation::Rect box(10, 50, width, 2 * lineHeight + 1);

    const Frame frame = Framesetter(s).createFrame({0, 0}, box);
    ASSERT_EQ(frame.lines().size(), 2u);
    // A line keeps the space it broke after: "Alpha " is 0 to 5 and "Beta " is 6 to 10, so the
    // frame shows 11 characters.
    EXPECT_EQ(frame.lines()[0].stringRange(), Range(0, 6));
    EXPECT_EQ(frame.lines()[1].stringRange(), Range(6, 5));
    EXPECT_EQ(frame.visibleStringRange(), Range(0, 11));
    // The range asked for runs to the end of the string, although only 11 of the 16 characters
    // were placed.
    EXPECT_EQ(frame.stringRange(), Range(0, s.length()));
    ASSERT_EQ(frame.lineOrigins().size(), 2u);
    // Origins relative to the lower left of the box; the first baseline one ascent below the top.
    EXPECT_NEAR(frame.lineOrigins()[0].x, 0, 1e-6);
    EXPECT_NEAR(frame.lineOrigins()[0].y, box.height() - font.ascent(), 1e-3);
    EXPECT_NEAR(frame.lineOrigins()[0].y - frame.lineOrigins()[1].y, lineHeight, 1e-3);

    // A taller box holds all three; the rest of the string from where the first frame stopped.
    EXPECT_EQ(Framesetter(s).createFrame({0, 0}, box.insetBy(0, -lineHeight)).visibleStringRange(), Range(0, 16));
    // Starts at the G, since 6 + 5 = 11 characters were used up, and takes the remaining 5.
    const Frame rest = Framesetter(s).createFrame({11, 0}, box);
    ASSERT_EQ(rest.lines().size(), 1u);
    EXPECT_EQ(rest.visibleStringRange(), Range(11, 5));
    // A box shorter than one line holds nothing, an empty box too.
    EXPECT_TRUE(Framesetter(s).createFrame({0, 0}, foundation::Rect(0, 0, 500, lineHeight / 2)).lines().empty());
    // With no line placed, the visible range is empty and stays at the requested start.
    EXPECT_EQ(Framesetter(s).createFrame({0, 0}, foundation::Rect(0, 0, 0, 0)).visibleStringRange(), Range(0, 0));
}

TEST(Framesetter, ParagraphsBreakAndAlignOnTheirOwn)
{
    // Positions: "left" and its break are 0 to 4, "centre" with the two-character break 5 to 12,
    // the lone break 13 and "right" 14 to 18.
    AttributedString s(QStringLiteral("left\ncentre\r\n\nright"), sans(20, TextAlignment::Left));
    s.setAlignment(TextAlignment::Center, {5, 1});
    // One character is enough to pick a paragraph: this sets only the final "t", yet the whole
    // last line is expected at the right.
    s.setAlignment(TextAlignment::Right, {s.length() - 1, 1});
    const double width = 400;
    const Frame frame = Framesetter(s).createFrame({0, 0}, foundation::Rect(0, 0, width, 1000));
    ASSERT_EQ(frame.lines().size(), 4u);
    EXPECT_EQ(frame.lines()[0].stringRange(), Range(0, 5));
    // The carriage return and line feed count as one break, so they end one paragraph and add no
    // empty line: 6 letters + 2 = 8.
    EXPECT_EQ(frame.lines()[1].stringRange(), Range(5, 8));
    EXPECT_EQ(frame.lines()[2].stringRange(), Range(13, 1));  // the empty paragraph
    EXPECT_EQ(frame.lines()[3].stringRange(), Range(14, 5));
    EXPECT_NEAR(frame.lineOrigins()[0].x, 0, 1e-3);
    // The break characters add nothing to the width being centred; only the word is measured.
    EXPECT_NEAR(frame.lineOrigins()[1].x, (width - wordWidth(QStringLiteral("centre"), 20)) / 2, 0.02);
    EXPECT_NEAR(frame.lineOrigins()[3].x, width - wordWidth(QStringLiteral("right"), 20), 0.02);
    // A word longer than the width breaks inside.
    const Frame narrow = Framesetter(AttributedString(QStringLiteral("Supercalifragilistic"), sans(20)))
                             .createFrame({0, 0}, foundation::Rect(0, 0, 60, 1000));
    EXPECT_GT(narrow.lines().size(), 2u);
    for (const Line& line : narrow.lines())
        EXPECT_LE(line.typographicBounds().width, 60.5);
}

TEST(Framesetter, ShapesNarrowTheLines)
{
    const AttributedString s(QStringLiteral("word word word word word word word word word word word word"), sans(14));
    // The path is in y-up coordinates: the base lies on y = 0 and the tip is at y = 300, so upper
    // lines get less room.
    QPainterPath triangle;  // apex at the top
    triangle.moveTo(0, 0);
    triangle.lineTo(300, 0);
    triangle.lineTo(150, 300);
    triangle.closeSubpath();
    const Frame frame = Framesetter(s).createFrame({0, 0}, triangle);
    ASSERT_GE(frame.lines().size(), 2u);
    // The bounding box starts at 0, 0, so line origins can be used below directly as coordinates
    // in the triangle.
    EXPECT_EQ(frame.pathBoundingBox(), foundation::Rect(0, 0, 300, 300));
    for (size_t i = 0; i < frame.lines().size(); ++i) {
        const Line& line = frame.lines()[i];
        const foundation::Point o = frame.lineOrigins()[i];
        // The shape narrows upwards, so the top edge of a line is its tightest place. With the top
        // at 270, for example, 300 * (1 - 0.9) = 30 units remain, from 135 to 165.
        const double top = o.y + line.typographicBounds().ascent;
        // The triangle's width at the line's top edge bounds the inked width.
        const double available = 300.0 * (1 - top / 300.0);
        // Trailing spaces may hang over the edge, so they are taken off before comparing.
        EXPECT_LE(line.typographicBounds().width - line.trailingWhitespaceWidth(), available + 0.5) << i;
        EXPECT_GE(o.x, 150 - available / 2 - 0.5) << i;
    }
    // The same text in the triangle's bounding square needs fewer lines.
    const Frame square = Framesetter(s).createFrame({0, 0}, foundation::Rect(0, 0, 300, 300));
    // The square holds the whole text, so its lower line count cannot come from text being cut
    // off.
    EXPECT_EQ(square.visibleStringRange(), Range(0, s.length()));
    EXPECT_LT(square.lines().size(), frame.lines().size());
}

TEST(Framesetter, SuggestedSizeFitsTheText)
{
    const AttributedString s(QStringLiteral("one two three four"), sans(20));
    const Font font = *s.fontAt(0);
    Range fit;
    // A constraint of 0 leaves that direction unlimited, so the text stays on one line. The range
    // that fits is returned through the last argument.
    const foundation::Size single = Framesetter(s).suggestFrameSize({0, 0}, {0, 0}, &fit);
    EXPECT_NEAR(single.width, wordWidth(s.string(), 20), 1e-3);
    EXPECT_NEAR(single.height, font.ascent() + font.descent(), 1e-3);
    EXPECT_EQ(fit, Range(0, s.length()));
    // Wide enough for "one two " and too narrow for "three four", which forces the three lines
    // "one two ", "three " and "four".
    const double width = std::max(wordWidth(QStringLiteral("one two "), 20), wordWidth(QStringLiteral("three "), 20)) + 1;
    ASSERT_LT(width, wordWidth(QStringLiteral("three four"), 20));
    const foundation::Size wrapped = Framesetter(s).suggestFrameSize({0, 0}, {width, 0});
    EXPECT_LT(wrapped.width, single.width);
    // Leading counts between lines but not after the last one: three ascents and descents, two
    // leadings.
    EXPECT_NEAR(wrapped.height, 3 * (font.ascent() + font.descent() + font.leading()) - font.leading(), 1e-3);
    // What a frame of exactly that size holds is the whole text.
    EXPECT_EQ(Framesetter(s).createFrame({0, 0}, foundation::Rect(0, 0, width, wrapped.height)).visibleStringRange(),
              Range(0, s.length()));
    // Empty text needs no room, whatever the constraint allows.
    EXPECT_EQ(Framesetter(AttributedString()).suggestFrameSize({0, 0}, {100, 100}), foundation::Size(0, 0));
}
