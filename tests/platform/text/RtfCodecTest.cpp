/*
 * Writes attributed strings as RTF and reads them back, then feeds the reader RTF in other styles,
 * malformed input and randomly damaged documents. The reader returns an optional, and an empty one
 * means that the input was refused as a whole. Round trips compare text, run boundaries and
 * attributes, so a writer that splits or merges runs fails even when the text is right. The
 * codec's limits on nesting, size and table entries are tested just beyond the limit, and nesting
 * also exactly at it.
 */
#include "text/RtfCodec.h"

#include <gtest/gtest.h>

using namespace text;

namespace {

Attributes style(const char* font, double size, gfx::Color color, std::optional<float> kern = {})
{
    Attributes a;
    a.font = Font::withName(QString::fromLatin1(font), size);
    a.foregroundColor = color;
    a.kern = kern;
    return a;
}

}  // namespace

TEST(RtfCodec, RoundTripsStyledParagraphs)
{
    // Braces and the backslash are RTF syntax and have to be escaped to survive as text.
    AttributedString s(QStringLiteral("Caption {x} \\ one"), style("DejaVuSans-Bold", 24, gfx::Color::rgb(1, 0, 0)));
    // Characters beyond ASCII, among them an emoji that takes two UTF-16 units, a half-point size
    // and a half-transparent colour.
    s.append(AttributedString(QStringLiteral("\nSecond – “ü” 🙂\tend"),
                              style("DejaVuSerif", 12.5, gfx::Color::rgb(0.2, 0.4, 0.6, 0.5), 2.5f)));
    // A font that is not expected to be installed: the requested name has to survive even though
    // another face stands in for it.
    s.append(AttributedString(QStringLiteral("\n\nThird"), style("NoSuchFont-Italic", 9, gfx::Color::rgb(0, 0, 0))));
    s.setAlignment(TextAlignment::Center, {0, 1});
    // The first paragraph with its break covers 0 to 17, so position 20 falls in the second one.
    s.setAlignment(TextAlignment::Justified, {20, 1});
    s.setAlignment(TextAlignment::Natural, {s.length() - 1, 1});
    Attributes underlined;
    underlined.underlineStyle = 1;
    // Underlining characters 2 to 4 cuts the first run in three, so run boundaries inside a word
    // are covered as well.
    s.addAttributes(underlined, {2, 3});

    const QByteArray rtf = RtfCodec::write(s);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    for (char c : rtf)
        ASSERT_TRUE(uchar(c) < 0x80) << "RTF is written in 7-bit ASCII";
    const auto back = RtfCodec::read(rtf);
    ASSERT_TRUE(back.has_value()) << rtf.toStdString();
    EXPECT_EQ(back->string(), s.string());
    // Equal counts are needed before the loop indexes both lists in step.
    ASSERT_EQ(back->runs().size(), s.runs().size()) << rtf.toStdString();
    for (size_t i = 0; i < s.runs().size(); ++i) {
        const auto& want = s.runs()[i];
        const auto& got = back->runs()[i];
        EXPECT_EQ(got.range, want.range) << i;
        ASSERT_TRUE(got.attributes.font.has_value()) << i;
        // The requested name and the resolved face are compared separately, since they differ for
        // the font that is not found.
        EXPECT_EQ(got.attributes.font->requestedName(), want.attributes.font->requestedName()) << i;
        EXPECT_EQ(got.attributes.font->postScriptName(), want.attributes.font->postScriptName()) << i;
        EXPECT_DOUBLE_EQ(got.attributes.font->pointSize(), want.attributes.font->pointSize()) << i;
        ASSERT_TRUE(got.attributes.foregroundColor.has_value()) << i;
        const auto& gc = got.attributes.foregroundColor->components();
        const auto& wc = want.attributes.foregroundColor->components();
        ASSERT_EQ(gc.size(), wc.size());
        // The tolerance is far below 1/255, so a component stored in 8 bits passes only if it is a
        // multiple of that step, as 0.2 = 51/255 is.
        for (size_t k = 0; k < gc.size(); ++k)
            EXPECT_NEAR(gc[k], wc[k], 1e-5) << i << "/" << k;
        EXPECT_EQ(got.attributes.kern, want.attributes.kern) << i;
        EXPECT_EQ(got.attributes.underlineStyle, want.attributes.underlineStyle) << i;
        EXPECT_EQ(got.attributes.paragraphStyle, want.attributes.paragraphStyle) << i;
    }
    // Plain text and the empty string survive too.
    for (const QString& plain : {QString(), QStringLiteral("plain"), QStringLiteral("a\nb\n")}) {
        const auto p = RtfCodec::read(RtfCodec::write(AttributedString(plain)));
        ASSERT_TRUE(p.has_value());
        // Compares the attributed strings and not just their characters.
        EXPECT_EQ(*p, AttributedString(plain));
    }
}

TEST(RtfCodec, ReadsOtherWritersCommonForms)
{
    // Mixes font table entries with and without braces of their own, an empty first colour,
    // destinations to be skipped, and text given as hex bytes, Unicode numbers and symbols. Raw
    // newlines in the source are not text; breaks come from the par and line words.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2580\n"
        "{\\fonttbl\\f0\\fswiss\\fcharset0 DejaVuSans;{\\f1\\froman DejaVuSerif;}}\n"
        "{\\colortbl;\\red255\\green255\\blue255;\\red0\\green128\\blue0;}\n"
        "{\\*\\generator Some Writer;}{\\info{\\title x}}\n"
        "\\pard\\qr\\f0\\fs36 \\cf2 Gr\\'fcn \\b bold\\b0  \\u8364\\'80 x\\~y\\line z\\par\n"
        "{\\*\\unknowndestination {nested} skipped}\\pard\\f1\\i it\\uc0\\u233 \\ulnone}";
    const auto s = RtfCodec::read(rtf);
    ASSERT_TRUE(s.has_value());
    // The hex byte after the euro sign's Unicode number is its fallback and must be dropped, or
    // the sign would appear twice. After uc0 no fallback follows, so nothing is skipped behind the
    // é. One space after a control word belongs to that word, which is why two follow b0.
    EXPECT_EQ(s->string(), QStringLiteral("Grün bold € x\u00a0y\u2028z\nit\u00e9"));
    // Colour 2 is the green one, because the empty entry before the first semicolon counts as
    // colour 0.
    EXPECT_EQ(s->foregroundColorAt(0), gfx::Color::rgb(0, 128 / 255.0, 0));
    EXPECT_EQ(s->fontAt(0)->postScriptName(), QStringLiteral("DejaVuSans"));
    // RTF gives sizes in half points: 36 / 2 = 18.
    EXPECT_DOUBLE_EQ(s->fontAt(0)->pointSize(), 18);
    // "Grün " takes positions 0 to 4, so 6 is the "o" of the bold word.
    EXPECT_EQ(s->fontAt(6)->postScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(s->attributesAt(0).paragraphStyle->alignment, TextAlignment::Right);
    const int it = int(s->string().indexOf(QStringLiteral("it")));
    EXPECT_EQ(s->fontAt(it)->postScriptName(), QStringLiteral("DejaVuSerif-Italic"));
    // The second pard resets the paragraph and names no alignment, so right alignment must not
    // carry over.
    EXPECT_FALSE(s->attributesAt(it).paragraphStyle.has_value());
}

TEST(RtfCodec, RefusesMalformedOrOversizedInput)
{
    // The outer group adds to the inner ones, so the nesting goes well past the limit, with all
    // braces balanced. Depth is then the only reason to refuse it.
    QByteArray deep = "{\\rtf1 ";
    for (int i = 0; i < RtfCodec::maxGroupDepth + 1; ++i)
        deep += '{';
    deep += 'x';
    for (int i = 0; i < RtfCodec::maxGroupDepth + 1; ++i)
        deep += '}';
    deep += '}';
    QByteArray huge = "{\\rtf1 ";
    // The letters alone use up the whole allowance, and the header and closing brace push the
    // input over it.
    huge += QByteArray(RtfCodec::maxInputBytes, 'a');
    huge += '}';
    QByteArray manyFonts = "{\\rtf1{\\fonttbl";
    // Counting from 0 up to and including the limit gives one entry too many.
    for (int i = 0; i <= RtfCodec::maxTableEntries; ++i)
        manyFonts += "\\f" + QByteArray::number(i) + " F;";
    manyFonts += "}x}";
    // Among the cases are a missing or wrong header, unbalanced groups, text after the end,
    // escapes cut short, bad hex digits, numbers out of range, a 36-letter control word and a
    // minus sign without digits.
    const QByteArray bad[] = {
        "",
        "plain text",
        "{\\rtf2 x}",
        "{\\rtf1 unclosed",
        "{\\rtf1 x}}",
        "{\\rtf1 x} trailing",
        "{\\rtf1 x\\",
        "{\\rtf1 \\'zz}",
        "{\\rtf1 \\'4",
        "{\\rtf1 \\fs99999999999 x}",
        "{\\rtf1 \\fs0 x}",
        "{\\rtf1 \\u70000 x}",
        "{\\rtf1 \\bin4 abcd}",
        "{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghij x}",
        "{\\rtf1 \\f- x}",
        deep,
        huge,
        manyFonts,
    };
    for (const QByteArray& b : bad)
        EXPECT_FALSE(RtfCodec::read(b).has_value()) << b.left(60).toStdString();
    // At the limit itself the reader still accepts.
    QByteArray nested = "{\\rtf1 ";
    // One group less than the limit, because the outer group makes up the difference.
    for (int i = 0; i < RtfCodec::maxGroupDepth - 1; ++i)
        nested += '{';
    nested += 'x';
    for (int i = 0; i < RtfCodec::maxGroupDepth - 1; ++i)
        nested += '}';
    // A newline after the closing brace is accepted, unlike the trailing text refused above.
    nested += "}\n";
    const auto ok = RtfCodec::read(nested);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->string(), QStringLiteral("x"));
}

TEST(RtfCodec, DamagedDocumentsAreReadOrRefusedNeverTrusted)
{
    AttributedString s(QStringLiteral("Copyright © 2009\nAll rights reserved"), style("DejaVuSans", 14, gfx::Color::rgb(0.5, 0.5, 0.5), 1.0f));
    s.setAlignment(TextAlignment::Right, {0, 1});
    const QByteArray valid = RtfCodec::write(s);
    const char alphabet[] = "{}\\;'*u-0123456789abcdefpqr \n";
    quint32 seed = 12345;
    // A linear congruential generator that wraps at 32 bits. The low 8 bits are dropped because
    // they repeat after short periods and would make the small remainders taken below too regular.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;  // a fixed sequence: the same cases on every run
        return seed >> 8;
    };
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        // Starts from the intact document in each round, so damage does not pile up beyond the 1
        // to 4 edits made here.
        QByteArray damaged = valid;
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const int at = int(next() % quint32(damaged.size()));
            switch (next() % 3) {
            // The subtraction keeps the string's terminating zero out of the choice.
            case 0: damaged[at] = alphabet[next() % (sizeof(alphabet) - 1)]; break;
            // Removes 1 to 8 bytes; QByteArray stops at the end if fewer remain.
            case 1: damaged.remove(at, 1 + int(next() % 8)); break;
            // Copies 1 to 16 bytes from one place to another, which can duplicate braces or
            // control words.
            default: damaged.insert(at, damaged.mid(int(next() % quint32(damaged.size())), 1 + int(next() % 16))); break;
            }
            // The next edit takes a remainder by the size, so the array must not become empty.
            if (damaged.isEmpty())
                damaged = "{";
        }
        const auto result = RtfCodec::read(damaged);
        if (result) {
            ++accepted;
            // No character may cost less than one byte of input, so the text cannot grow longer
            // than the document.
            EXPECT_LE(result->length(), damaged.size());
            // Whatever was accepted writes out and reads back to itself.
            const auto again = RtfCodec::read(RtfCodec::write(*result));
            ASSERT_TRUE(again.has_value());
            // Only the text is compared here, not the attributes.
            EXPECT_EQ(again->string(), result->string());
        }
    }
    // Small damage inside the text leaves many documents readable; the rest are refused.
    EXPECT_GT(accepted, 0);
    // Both outcomes have to occur; otherwise the loop would have exercised just one side of the
    // reader.
    EXPECT_LT(accepted, 3000);
}
