/*
 * Moves attributed strings into a QTextDocument and back, and checks that text and runs survive.
 * Newlines become block boundaries and alignment goes into the block format, while font, colour,
 * kerning and underline have to come back on the same character ranges. The second test edits the
 * document through a cursor between the two steps, as an editor would, and expects the change to
 * appear as a run of its own.
 */
#include "text/TextDocumentBridge.h"

#include <QTextBlock>
#include <gtest/gtest.h>

using namespace text;

namespace {

Attributes style(const char* font, double size, gfx::Color color)
{
    Attributes a;
    a.font = Font::withName(QString::fromLatin1(font), size);
    a.foregroundColor = color;
    return a;
}

}  // namespace

TEST(TextDocumentBridge, RoundTripsWhatADocumentHolds)
{
    AttributedString s(QStringLiteral("Title line\n"), style("DejaVuSerif-Bold", 30, gfx::Color::rgb(1, 0, 0)));
    // The line separator is a soft break inside the paragraph, so it must not start a new block.
    AttributedString body(QStringLiteral("body with\u2028a soft break"), style("DejaVuSans", 12.5, gfx::Color::rgb(0, 0, 1, 0.5)));
    Attributes kerned;
    kerned.kern = 1.5f;
    kerned.underlineStyle = 1;
    // Covers "with", counted within the body, as the title is not joined on yet. It splits the
    // body into three runs.
    body.addAttributes(kerned, {5, 4});
    s.append(body);
    s.setAlignment(TextAlignment::Center, {0, 1});
    // The last character stands for the whole second paragraph.
    s.setAlignment(TextAlignment::Right, {s.length() - 1, 1});

    QTextDocument document;
    TextDocumentBridge::setDocumentText(document, s);
    // One newline makes two blocks; the soft break adds none.
    EXPECT_EQ(document.blockCount(), 2);
    // The alignment is a set of flags, so the horizontal bit is masked out before comparing.
    EXPECT_EQ(document.firstBlock().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    const AttributedString back = TextDocumentBridge::attributedStringFromDocument(document);
    EXPECT_EQ(back.string(), s.string());
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(back.runs().size(), s.runs().size());
    for (size_t i = 0; i < s.runs().size(); ++i) {
        const auto& want = s.runs()[i];
        const auto& got = back.runs()[i];
        EXPECT_EQ(got.range, want.range) << i;
        EXPECT_EQ(got.attributes.font->postScriptName(), want.attributes.font->postScriptName()) << i;
        EXPECT_DOUBLE_EQ(got.attributes.font->pointSize(), want.attributes.font->pointSize()) << i;
        const auto& gc = got.attributes.foregroundColor->components();
        const auto& wc = want.attributes.foregroundColor->components();
        // The tolerance is looser than for exact values because QColor holds integer channels. It
        // is still tighter than the error of about 0.002 that rounding 0.5 to 8 bits would give.
        for (size_t k = 0; k < wc.size(); ++k)
            EXPECT_NEAR(gc[k], wc[k], 1e-3) << i;
        EXPECT_EQ(got.attributes.kern, want.attributes.kern) << i;
        EXPECT_EQ(got.attributes.underlineStyle, want.attributes.underlineStyle) << i;
        EXPECT_EQ(got.attributes.paragraphStyle, want.attributes.paragraphStyle) << i;
    }
    // Plain, empty and break-ended strings.
    for (const QString& plain : {QString(), QStringLiteral("plain"), QStringLiteral("a\n"), QStringLiteral("a\n\nb")}) {
        // A document has at least one block even when empty, so an empty string must not come back
        // as a newline. "a\n" gives a second, empty block, and its break must be kept.
        QTextDocument d;
        TextDocumentBridge::setDocumentText(d, AttributedString(plain));
        EXPECT_EQ(TextDocumentBridge::attributedStringFromDocument(d).string(), plain) << plain.toStdString();
    }
}

TEST(TextDocumentBridge, EditsInTheDocumentComeBackAsRuns)
{
    QTextDocument document;
    TextDocumentBridge::setDocumentText(document, AttributedString(QStringLiteral("abc"), style("DejaVuSans", 20, gfx::Color::rgb(0, 0, 0))));
    QTextCursor cursor(&document);
    cursor.setPosition(1);
    // Selects position 1 to 2, which is just the "b".
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    // Holds nothing but a colour, and merging changes only the properties that are set, so the
    // font stays.
    QTextCharFormat green;
    green.setForeground(QColor(0, 255, 0));
    cursor.mergeCharFormat(green);
    const AttributedString back = TextDocumentBridge::attributedStringFromDocument(document);
    // The edit splits the one original run into "a", "b" and "c".
    ASSERT_EQ(back.runs().size(), 3u);
    EXPECT_EQ(back.foregroundColorAt(1), gfx::Color::rgb(0, 1, 0));
    EXPECT_EQ(back.fontAt(1)->postScriptName(), QStringLiteral("DejaVuSans"));
}
