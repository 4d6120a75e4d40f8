/*
 * Measures single lines built from attributed strings: advance width, vertical metrics, ink
 * bounds, glyph count and the offset for flush alignment. References come from Qt's metrics for
 * the same font or from a second line that differs in one attribute, so a difference in width can
 * be put down to that attribute. No drawing takes place here. String ranges count UTF-16 units,
 * while glyph counts may be lower where ligatures form.
 */
#include "text/Line.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace text;

namespace {

// An empty optional leaves the attribute unset. That matters for ligatures, where unset keeps the
// font's default joining and 0 turns it off.
AttributedString styled(const QString& s, const char* font, double size, std::optional<float> kern = {},
                        std::optional<int> ligature = {})
{
    Attributes a;
    a.font = Font::withName(QString::fromLatin1(font), size);
    a.kern = kern;
    a.ligature = ligature;
    return AttributedString(s, a);
}

}  // namespace

TEST(Line, MetricsOfADejaVuLineMatchQtFontMetrics)
{
    const Font font = Font::withName(QStringLiteral("DejaVuSans"), 24);
    // Built from the font's own QFont, so both sides measure the same resolved face.
    const QFontMetricsF metrics(font.qfont());
    for (const QString& s : {QStringLiteral("Hello, Wörld"), QStringLiteral("AV To"), QStringLiteral("x")}) {
        const Line line = Line::make(styled(s, "DejaVuSans", 24));
        ASSERT_FALSE(line.isNull());
        const Line::TypographicBounds b = line.typographicBounds();
        EXPECT_NEAR(b.width, metrics.horizontalAdvance(s), 1e-3) << s.toStdString();
        EXPECT_NEAR(b.ascent, metrics.ascent(), 1e-3);
        EXPECT_NEAR(b.descent, metrics.descent(), 1e-3);
        // Qt can report a negative leading for some fonts; the line is expected to report 0 then.
        EXPECT_NEAR(b.leading, std::max(0.0, metrics.leading()), 1e-3);
        EXPECT_EQ(line.stringRange(), Range(0, int(s.size())));
    }
    // Trailing white space counts in the width and is reported on its own.
    const Line spaced = Line::make(styled(QStringLiteral("ab  "), "DejaVuSans", 24));
    EXPECT_NEAR(spaced.typographicBounds().width, metrics.horizontalAdvance(QStringLiteral("ab  ")), 1e-3);
    // The two spaces are counted here and also in the full width above.
    EXPECT_NEAR(spaced.trailingWhitespaceWidth(), 2 * metrics.horizontalAdvance(QLatin1Char(' ')), 1e-3);
}

TEST(Line, KerningAddsUnscaledUnitsAfterEveryCharacter)
{
    const QString s = QStringLiteral("Kerning");
    for (double size : {12.0, 50.0}) {
        const double plain = Line::make(styled(s, "DejaVuSans", size)).typographicBounds().width;
        const double kerned = Line::make(styled(s, "DejaVuSans", size, 2.0f)).typographicBounds().width;
        // Kerning is in units and does not scale with the font size: "Kerning" has 7 characters,
        // so 2.0 adds 14 at 12 points and at 50. The last character gets its share too.
        EXPECT_NEAR(kerned - plain, 2.0 * s.size(), 1e-3) << size;
        const double tight = Line::make(styled(s, "DejaVuSans", size, -0.5f)).typographicBounds().width;
        EXPECT_NEAR(tight - plain, -0.5 * s.size(), 1e-3) << size;
    }
    // Kerning differs between runs of one line.
    AttributedString mixed = styled(QStringLiteral("abcd"), "DejaVuSans", 20);
    // Only kerning is set, so adding these attributes leaves the font of the string in place.
    Attributes wide;
    wide.kern = 10.0f;
    mixed.addAttributes(wide, {0, 2});
    const double base = Line::make(styled(QStringLiteral("abcd"), "DejaVuSans", 20)).typographicBounds().width;
    // Two of the four characters carry 10 extra units each, hence 20.
    EXPECT_NEAR(Line::make(mixed).typographicBounds().width - base, 20, 1e-3);
}

TEST(Line, LigatureSwitchDropsOptionalLigatures)
{
    // DejaVu Serif joins "ffi" and "fl" by default.
    const QString s = QStringLiteral("office flow");
    const Line standard = Line::make(styled(s, "DejaVuSerif", 24));
    const Line off = Line::make(styled(s, "DejaVuSerif", 24, {}, 0));
    // Fewer glyphs than the 11 characters shows that ligatures really formed; without this the
    // next check would prove little.
    EXPECT_LT(standard.glyphCount(), int(s.size()));
    EXPECT_EQ(off.glyphCount(), int(s.size()));
    // What the switch costs: 1/64 unit per character over the same glyphs set apart.
    Attributes apart;
    apart.font = Font::withName(QStringLiteral("DejaVuSerif"), 24);
    // Non-zero kerning also keeps letters from joining, as the last check of this test shows. This
    // line therefore has the same separate glyphs and the same small spacing, 11/64 of a unit in
    // all.
    apart.kern = float(Typesetter::kLigatureOffSpacing);
    EXPECT_NEAR(off.typographicBounds().width, Line::make(AttributedString(s, apart)).typographicBounds().width, 1e-6);
    // An explicit kerning of 0 behaves like no kerning once ligatures are off: the small spacing
    // still applies.
    const Line kernedOff = Line::make(styled(s, "DejaVuSerif", 24, 0.0f, 0));
    EXPECT_NEAR(kernedOff.typographicBounds().width, off.typographicBounds().width, 1e-6);
    EXPECT_EQ(Line::make(styled(s, "DejaVuSerif", 24, 1.0f)).glyphCount(), int(s.size()));
}

TEST(Line, ImageBoundsFollowTheInkInYUpSpace)
{
    const Font font = Font::withName(QStringLiteral("DejaVuSans"), 100);
    const foundation::Rect x = Line::make(styled(QStringLiteral("x"), "DejaVuSans", 100)).imageBounds();
    EXPECT_NEAR(x.minY(), 0, 0.5);                 // sits on the baseline
    // In font units the x is 1120 high on an em of 2048, so about 54.7 units at size 100.
    EXPECT_NEAR(x.maxY(), 100 * 1120.0 / 2048, 1); // DejaVu Sans x-height
    const foundation::Rect g = Line::make(styled(QStringLiteral("g"), "DejaVuSans", 100)).imageBounds();
    EXPECT_LT(g.minY(), -15);                      // the descender goes below the baseline
    EXPECT_GT(g.minX(), 0);
    // Spaces have an advance but no ink, so the bounds are null rather than a flat rectangle.
    EXPECT_TRUE(Line::make(styled(QStringLiteral("   "), "DejaVuSans", 100)).imageBounds().isNull());
}

TEST(Line, PenOffsetForFlush)
{
    const Line line = Line::make(styled(QStringLiteral("Caption  "), "DejaVuSans", 20));
    // Trailing spaces are left out, so that they do not push the visible text off centre or away
    // from the right edge.
    const double inked = line.typographicBounds().width - line.trailingWhitespaceWidth();
    EXPECT_DOUBLE_EQ(line.penOffsetForFlush(0, 300), 0);
    // The offset is the flush factor times the free space: 0 is left, 0.5 centred, 1 right.
    EXPECT_NEAR(line.penOffsetForFlush(0.5, 300), (300 - inked) / 2, 1e-6);
    EXPECT_NEAR(line.penOffsetForFlush(1, 300), 300 - inked, 1e-6);
    // The free space would be negative here; the offset stops at 0 instead of moving the text left
    // of its start.
    EXPECT_DOUBLE_EQ(line.penOffsetForFlush(1, 10), 0);  // wider than the width
}

TEST(Line, OneLineWhateverTheBreaks)
{
    // Neither the newline nor the line separator splits the line. They keep their places in the
    // range, 6 letters + 2 = 8, but take no width.
    const Line broken = Line::make(styled(QStringLiteral("ab\ncd\u2028ef"), "DejaVuSans", 20));
    const Line joined = Line::make(styled(QStringLiteral("abcdef"), "DejaVuSans", 20));
    EXPECT_EQ(broken.stringRange(), Range(0, 8));
    EXPECT_NEAR(broken.typographicBounds().width, joined.typographicBounds().width, 1e-3);
    // An empty string still gives a usable line, with zero width and no glyphs, so callers can
    // measure it without a special case.
    const Line empty = Line::make(AttributedString());
    ASSERT_FALSE(empty.isNull());
    EXPECT_DOUBLE_EQ(empty.typographicBounds().width, 0);
    EXPECT_EQ(empty.glyphCount(), 0);
    // Without a font the text is set in the default 12-point face.
    const Line unstyled = Line::make(AttributedString(QStringLiteral("abc")));
    EXPECT_NEAR(unstyled.typographicBounds().ascent, Typesetter::defaultFont().ascent(), 1e-3);
}
