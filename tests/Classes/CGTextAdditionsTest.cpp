/*
 * Checks functions that inspect attributed strings, rewrite their attributes run by run, and
 * prepare text for drawing at an output resolution. The tests share one string whose runs cover a
 * visible colour, a missing colour, a fully transparent colour and no attributes at all, so the
 * functions must cope with absent values. Rewriting returns a new string, and results are compared
 * with a newly built copy of the original. The resolution test also collects log lines in a list
 * at file level, which it empties before converting and stops filling before it checks anything.
 */
#include "CGTextAdditions.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

using namespace CGTextAdditions;

namespace {

text::Font dejaVu(double size)
{
    return text::Font::withName("DejaVuSans", size);
}

// An empty optional leaves that attribute unset, which is not the same as giving it a default.
text::Attributes styled(std::optional<text::Font> font, std::optional<gfx::Color> color)
{
    text::Attributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    return attributes;
}

// "red" in 12 pt, "none" without a colour in 12 pt, "clear" in fully transparent blue, "bare" with nothing.
text::AttributedString mixedRuns()
{
    // The runs cover indexes 0–2, 3–6, 7–11 and 12–15. The tests below use 0, 4, 8 and 13 to pick
    // one character from each.
    text::AttributedString string("rednoneclearbare");
    string.setAttributes(styled(dejaVu(12), gfx::Color::rgb(1, 0, 0)), {0, 3});
    string.setAttributes(styled(dejaVu(12), std::nullopt), {3, 4});
    string.setAttributes(styled(dejaVu(12), gfx::Color::rgb(0, 0, 1, 0)), {7, 5});
    return string;
}

// The sink function receives nothing but the line, so the list it fills has to be reachable from
// file level.
QStringList logLines;
void captureLog(const QString& line)
{
    logLines << line;
}

void expectColor(const std::optional<gfx::Color>& color, std::vector<double> expected, const char* what)
{
    // A failed ASSERT leaves only this helper and the calling test goes on; it keeps the lines
    // below from reading an empty optional or a component that is not there.
    ASSERT_TRUE(color.has_value()) << what;
    EXPECT_EQ(color->colorSpace(), gfx::ColorSpace::genericRGB()) << what;
    ASSERT_EQ(color->components().size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(color->components()[i], expected[i], 0.01) << what << " component " << i;
}

}  // namespace

TEST(CGTextAdditions, InspectingStrings)
{
    const text::AttributedString empty;
    EXPECT_TRUE(isSimpleAttributedString(empty));
    EXPECT_EQ(numberOfHardLinebreaks(empty), 0);
    // Index 0 is already past the end of an empty string; the answer is an empty optional.
    EXPECT_FALSE(fontAtIndex(empty, 0));
    EXPECT_FALSE(textColorAtIndex(empty, 0));
    EXPECT_TRUE(attributedStringWithCTAttributesWithDPI(empty, 300).isEmpty());

    // The result counts lines, not breaks: a newline at the end adds none, an empty line in the
    // middle counts, and an empty string has 0.
    const std::pair<const char*, int> lines[] = {{"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\nb", 3}};
    for (const auto& [text, count] : lines)
        EXPECT_EQ(numberOfHardLinebreaks(attributedStringWithString(text, {})), count) << text;

    const text::AttributedString whole = attributedStringWithString("abc", styled(dejaVu(20), gfx::Color::gray(0.5)));
    EXPECT_TRUE(isSimpleAttributedString(whole));
    EXPECT_EQ(fontAtIndex(whole, 2)->pointSize(), 20);
    EXPECT_EQ(*textColorAtIndex(whole, 1), gfx::Color::gray(0.5));
    EXPECT_FALSE(isSimpleAttributedString(mixedRuns()));
    EXPECT_FALSE(textColorAtIndex(mixedRuns(), 4));
}

TEST(CGTextAdditions, RewritingEveryRun)
{
    const text::AttributedString original = mixedRuns();

    const text::AttributedString bold = attributedStringWithFontName(original, "DejaVuSans-Bold");
    EXPECT_EQ(fontAtIndex(bold, 0)->postScriptName(), "DejaVuSans-Bold");
    EXPECT_EQ(fontAtIndex(bold, 0)->pointSize(), 12);
    // Index 13 has no font to rename, and none is made up for it. Changing the size below treats
    // that run the same way.
    EXPECT_FALSE(fontAtIndex(bold, 13));
    // A face that does not exist leaves the font as it was.
    EXPECT_EQ(fontAtIndex(attributedStringWithFontName(original, "NoSuchFace-Heavy"), 0), dejaVu(12));

    const text::AttributedString big = attributedStringWithFontSize(original, 30);
    EXPECT_EQ(fontAtIndex(big, 4)->pointSize(), 30);
    EXPECT_FALSE(fontAtIndex(big, 13));

    const gfx::Color green = gfx::Color::rgb(0, 1, 0);
    const text::AttributedString coloured = attributedStringWithForegroundColor(original, green);
    // Unlike the font functions, this one also reaches runs that had no such attribute: the runs
    // at 4 and 13 gain a colour.
    for (int index : {0, 4, 8, 13})
        EXPECT_EQ(textColorAtIndex(coloured, index), green) << index;
    EXPECT_EQ(fontAtIndex(coloured, 0), dejaVu(12));

    const text::AttributedString centred = attributedStringWithParagraphAlignment(original, text::TextAlignment::Center);
    // The style is read without a check, so this relies on every run having been given one, the
    // bare run included.
    for (const auto& run : centred.runs())
        EXPECT_EQ(run.attributes.paragraphStyle->alignment, text::TextAlignment::Center);

    const text::AttributedString spaced = attributedStringWithCharacterSpacing(original, 0.1);
    // Kerning is stored as a float, so the 0.1 passed in has to be compared with 0.1f.
    for (const auto& run : spaced.runs())
        EXPECT_EQ(run.attributes.kern, 0.1f);

    // The receiver is never changed.
    EXPECT_EQ(original, mixedRuns());
}

TEST(CGTextAdditions, RemovingAttributes)
{
    text::AttributedString string = mixedRuns();
    text::Attributes linked;
    linked.link = QStringLiteral("https://example.org");
    linked.backgroundColor = gfx::Color::rgb(1, 1, 0);
    // Seven characters from 0 cover "red" and "none"; the other two runs have neither attribute to
    // remove.
    string.addAttributes(linked, {0, 7});

    // Removing attributes that no run has must give an equal string.
    EXPECT_EQ(attributedStringRemoveAttributes(mixedRuns(), text::ShadowAttribute | text::LinkAttribute), mixedRuns());
    const text::AttributedString plain =
        attributedStringRemoveAttributes(string, text::LinkAttribute | text::BackgroundColorAttribute);
    EXPECT_EQ(plain, mixedRuns());

    // Here the mask names what stays. The shared string holds only fonts and colours, so dropping
    // the link and background gives it back exactly.
    const text::AttributedString kept = attributedStringRemoveAttributesNotInSet(
        string, text::FontAttribute | text::ForegroundColorAttribute | text::ParagraphStyleAttribute | text::KernAttribute);
    EXPECT_EQ(kept, mixedRuns());
    const text::AttributedString fontsOnly = attributedStringRemoveAttributesNotInSet(string, text::FontAttribute);
    // No bit other than the font's may be left; a run without a font passes with no bits at all.
    for (const auto& run : fontsOnly.runs())
        EXPECT_EQ(run.attributes.present() & ~unsigned(text::FontAttribute), 0u);
}

TEST(CGTextAdditions, ConversionForDrawingAtAnOutputResolution)
{
    foundation::setLogSink(captureLog);
    logLines.clear();
    const text::AttributedString original = mixedRuns();
    // Sizes are scaled by the resolution over 72: 12 × 300 / 72 = 50. At 72 the factor is 1 and 12
    // stays 12.
    const text::AttributedString at300 = attributedStringWithCTAttributesWithDPI(original, 300);
    const text::AttributedString at72 = attributedStringWithCTAttributesWithDPI(original, 72);
    foundation::setLogSink(nullptr);

    struct Case {
        int index;
        double size300;
        std::optional<std::vector<double>> drawing;
    };
    const Case cases[] = {
        {0, 50, std::vector<double>{1, 0, 0, 1}},
        {4, 50, std::nullopt},                      // no colour: still scaled, default colour
        {8, 50, std::vector<double>{0, 0, 1, 0}},   // invisible stays invisible
        {13, 0, std::nullopt},                      // no font, no colour
    };
    for (const Case& c : cases) {
        const text::Attributes high = at300.attributesAt(c.index);
        const text::Attributes same = at72.attributesAt(c.index);
        if (c.size300 > 0) {
            EXPECT_DOUBLE_EQ(high.font->pointSize(), c.size300) << c.index;
            EXPECT_DOUBLE_EQ(same.font->pointSize(), 12) << c.index;
        } else {
            EXPECT_FALSE(high.font) << c.index;
        }
        // Scaling switches ligatures off, even in the run without any attributes; at 72 an unset
        // value stays unset.
        EXPECT_EQ(high.ligature, 0) << c.index;
        EXPECT_FALSE(same.ligature) << c.index;
        // The converted colour goes into drawingColor, next to the original, which is kept as it
        // was.
        EXPECT_EQ(high.foregroundColor, original.attributesAt(c.index).foregroundColor) << c.index;
        if (c.drawing) {
            expectColor(high.drawingColor, *c.drawing, "300 dpi");
            expectColor(same.drawingColor, *c.drawing, "72 dpi");
        } else {
            EXPECT_FALSE(high.drawingColor) << c.index;
        }
    }
    // A grey becomes its white three times; kerning is never scaled; a set ligature survives 72 DPI.
    text::Attributes grey = styled(dejaVu(10), gfx::Color::gray(0.25, 0.5));
    grey.kern = 2.5f;
    grey.ligature = 2;
    const text::AttributedString greyText("g", grey);
    expectColor(attributedStringWithCTAttributesWithDPI(greyText, 144).attributesAt(0).drawingColor,
                {0.25, 0.25, 0.25, 0.5}, "grey");
    EXPECT_EQ(attributedStringWithCTAttributesWithDPI(greyText, 144).attributesAt(0).kern, 2.5f);
    EXPECT_EQ(attributedStringWithCTAttributesWithDPI(greyText, 72).attributesAt(0).ligature, 2);

    // One line per colourless run and per invisible run, each time the text is converted.
    ASSERT_EQ(logLines.size(), 6);
    EXPECT_TRUE(logLines[0].contains("fontColor is nil for range: 3 - 7")) << logLines[0].toStdString();
    EXPECT_TRUE(logLines[1].contains("fontColor has alpha set to 0.0, for range: 7 - 12 in rednoneclearbare"))
        << logLines[1].toStdString();
}

TEST(CGTextAdditions, TallestFontLine)
{
    // Text without any font has no height to report.
    EXPECT_EQ(maxFontLineHeight(attributedStringWithString("abc", {})), 0);
    text::AttributedString string = mixedRuns();
    const text::Font big = dejaVu(40);
    // Only indexes 13 to 15 get the big font, so the character at 12 still has none and must not
    // disturb the result. The 40-point line has to win over the 12-point runs before it.
    string.addAttributes(styled(big, std::nullopt), {13, 3});
    EXPECT_DOUBLE_EQ(maxFontLineHeight(string), big.ascent() + big.descent() + big.leading());
}
