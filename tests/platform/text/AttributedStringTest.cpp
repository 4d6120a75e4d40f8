/*
 * Edits short strings with attributes and compares the resulting runs, the attributes at single
 * indexes and the paragraph ranges with worked-out values. Ranges are written as location and
 * length, not as start and end. The helpers red and sans set one attribute each, so a merge can be
 * told from a replacement, and runRanges reduces the runs to their ranges. Steps within a test
 * often build on the string the step before left, so their order matters.
 */
#include "text/AttributedString.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

Attributes red()
{
    Attributes a;
    a.foregroundColor = gfx::Color::rgb(1, 0, 0);
    return a;
}

Attributes sans(double size)
{
    Attributes a;
    a.font = Font::withName(QStringLiteral("DejaVuSans"), size);
    return a;
}

std::vector<Range> runRanges(const AttributedString& s)
{
    std::vector<Range> ranges;
    for (const auto& run : s.runs())
        ranges.push_back(run.range);
    return ranges;
}

}  // namespace

TEST(AttributedString, RunsAreLongestEqualRanges)
{
    AttributedString s(QStringLiteral("Hello world"), sans(12));
    EXPECT_TRUE(s.isSimple());
    // Location 2 and length 3 cover indexes 2 to 4, which splits the 11 characters into runs of 2,
    // 3 and 6.
    s.addAttributes(red(), {2, 3});
    EXPECT_FALSE(s.isSimple());
    EXPECT_EQ(runRanges(s), (std::vector<Range>{{0, 2}, {2, 3}, {5, 6}}));
    Range effective;
    const Attributes mid = s.attributesAt(3, &effective);
    EXPECT_EQ(effective, Range(2, 3));
    EXPECT_EQ(mid.foregroundColor, gfx::Color::rgb(1, 0, 0));
    EXPECT_EQ(mid.font, sans(12).font);  // add merges, keeping the font

    // Colouring the rest the same joins the runs again.
    s.addAttributes(red(), {0, 2});
    s.addAttributes(red(), {5, 6});
    EXPECT_EQ(runRanges(s), (std::vector<Range>{{0, 11}}));
    // set replaces, remove drops only the named attributes.
    s.setAttributes(sans(20), {6, 5});
    // Before this call indexes 0 to 5 are red in 12 points and 6 to 10 have the 20 point font
    // without a colour. Dropping the font from the first three leaves three different sets: colour
    // alone, colour with font, font alone.
    s.removeAttributes(FontAttribute, {0, 3});
    EXPECT_EQ(runRanges(s), (std::vector<Range>{{0, 3}, {3, 3}, {6, 5}}));
    EXPECT_FALSE(s.fontAt(0).has_value());
    EXPECT_EQ(s.foregroundColorAt(0), gfx::Color::rgb(1, 0, 0));
    EXPECT_FALSE(s.foregroundColorAt(7).has_value());
    EXPECT_EQ(s.fontAt(7)->pointSize(), 20);
    // Removing what no run has changes nothing.
    AttributedString copy = s;
    // The attribute names combine as bit flags, so one call can drop several.
    copy.removeAttributes(ShadowAttribute | LinkAttribute);
    EXPECT_EQ(copy, s);
    // Ranges past the end are clamped; a not-found range changes nothing.
    copy.addAttributes(red(), {9, 100});
    EXPECT_EQ(copy.foregroundColorAt(10), gfx::Color::rgb(1, 0, 0));
    AttributedString same = s;
    same.addAttributes(red(), {Range::NotFound, 3});
    EXPECT_EQ(same, s);
}

TEST(AttributedString, EmptyStringHasNothing)
{
    // Attributes passed with an empty string have no character to sit on, so the colour cannot be
    // read back.
    const AttributedString empty(QString(), red());
    EXPECT_TRUE(empty.isSimple());
    EXPECT_TRUE(empty.runs().empty());
    EXPECT_EQ(empty.numberOfHardLinebreaks(), 0);
    EXPECT_FALSE(empty.fontAt(0).has_value());
    EXPECT_FALSE(empty.foregroundColorAt(0).has_value());
    // Starts at a wrong value so that the comparison below proves the range is written even when
    // there is no text.
    Range r{5, 5};
    EXPECT_TRUE(empty.attributesAt(0, &r).isEmpty());
    EXPECT_EQ(r, Range(0, 0));
}

TEST(AttributedString, HardLineBreakCounts)
{
    struct Case {
        const char16_t* text;
        int lines;
    };
    const Case cases[] = {
        {u"", 0}, {u"a", 1}, {u"a\n", 1}, {u"a\nb", 2}, {u"\n", 1}, {u"a\n\n", 2},
        {u"a\r\nb", 2}, {u"a\rb\u2029c", 3}, {u"a\u2028b", 2}, {u"one\ntwo\nthree", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributedString(QString::fromUtf16(c.text)).numberOfHardLinebreaks(), c.lines)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(AttributedString, EditsKeepAttributesWhereTheyBelong)
{
    AttributedString s(QStringLiteral("abcdef"), sans(12));
    s.addAttributes(red(), {3, 3});
    AttributedString inserted = s;
    // Length 0 makes this an insertion. The first run grows from 3 to 5 characters and the red one
    // moves from 3 to 5.
    inserted.replaceCharacters({3, 0}, QStringLiteral("XY"));  // takes the attributes before it
    EXPECT_EQ(inserted.string(), QStringLiteral("abcXYdef"));
    EXPECT_EQ(runRanges(inserted), (std::vector<Range>{{0, 5}, {5, 3}}));
    AttributedString replaced = s;
    // The replaced pair straddles the run boundary: c has the font alone, d is red as well.
    // Following c gives five uncoloured characters and leaves "ef" red.
    replaced.replaceCharacters({2, 2}, QStringLiteral("ZZZ"));  // takes the first replaced one's
    EXPECT_EQ(replaced.string(), QStringLiteral("abZZZef"));
    EXPECT_EQ(runRanges(replaced), (std::vector<Range>{{0, 5}, {5, 2}}));
    AttributedString front = s;
    // No character precedes index 0, so the font expected here is that of the text that follows.
    front.replaceCharacters({0, 0}, QStringLiteral(">"));
    EXPECT_EQ(front.fontAt(0), sans(12).font);

    // Runs of a substring count from its own start, so the boundary at 3 in s appears at 1.
    const AttributedString sub = s.attributedSubstring({2, 3});
    EXPECT_EQ(sub.string(), QStringLiteral("cde"));
    EXPECT_EQ(runRanges(sub), (std::vector<Range>{{0, 1}, {1, 2}}));
    AttributedString joined = sub;
    // Index 2 of the substring is the red e, so the appended character has equal attributes and
    // extends the last run from 2 to 3.
    joined.append(AttributedString(QStringLiteral("!"), sub.attributesAt(2)));
    EXPECT_EQ(runRanges(joined), (std::vector<Range>{{0, 1}, {1, 3}}));
}

TEST(AttributedString, AlignmentCoversTheParagraphsARangeTouches)
{
    AttributedString s(QStringLiteral("one\ntwo\r\nthree\nfour"), sans(12));
    // The paragraphs with their breaks cover indexes 0 to 3, 4 to 8, 9 to 14 and 15 to 18. An
    // empty range still selects the paragraph it lies in.
    EXPECT_EQ(s.paragraphRange({5, 0}), Range(4, 5));
    EXPECT_EQ(s.paragraphRange({5, 6}), Range(4, 11));
    EXPECT_EQ(s.paragraphRange({0, 4}), Range(0, 4));  // ends on its break: that paragraph only
    EXPECT_EQ(s.paragraphRange({16, 2}), Range(15, 4));
    // Indexes 6 to 9 reach the first letter of "three", so both middle paragraphs are aligned in
    // full, indexes 4 to 14.
    s.setAlignment(TextAlignment::Center, {6, 4});
    for (int i = 0; i < s.length(); ++i) {
        const auto style = s.attributesAt(i).paragraphStyle;
        const bool inside = i >= 4 && i < 15;
        EXPECT_EQ(style.has_value(), inside) << i;
        if (inside) {
            EXPECT_EQ(style->alignment, TextAlignment::Center) << i;
        }
    }
    // Other attributes of the paragraph stay.
    EXPECT_EQ(s.fontAt(6), sans(12).font);
}
