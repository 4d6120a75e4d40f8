/*
 * Copies attributed strings into a QTextDocument and back, with a block for each paragraph and a
 * formatted fragment for each attribute run. On the way in, runs are clipped to the paragraph
 * being written and the paragraph break is dropped in favour of the block boundary. On the way
 * out, a "\n" is put between blocks and alignment is applied once the block's text is in place.
 * Both directions and the single-format methods share the same two converters, so a selection and
 * a whole document are translated alike.
 */
#include "TextDocumentBridge.h"

#include <QTextBlock>
#include <QTextCursor>

#include "text/FontManager.h"
#include "text/Typesetter.h"

namespace text {

namespace {

TextAlignment fromQt(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return TextAlignment::Center;
    if (a & Qt::AlignJustify)
        return TextAlignment::Justified;
    if (a & Qt::AlignRight)
        return TextAlignment::Right;
    // Qt::AlignLeft alone means the leading edge, which is the right side in right-to-left text.
    // Only together with AlignAbsolute is it a physical left, mirroring Typesetter::qtAlignment; a
    // bare AlignLeft falls through to Natural.
    if ((a & Qt::AlignLeft) && (a & Qt::AlignAbsolute))
        return TextAlignment::Left;
    return TextAlignment::Natural;
}

QTextCharFormat charFormat(const Attributes& a)
{
    QTextCharFormat f;
    if (a.font) {
        // An editor shows sizes in points as the user gave them.
        QFont font(a.font->familyName());
        font.setStyleName(a.font->styleName());
        font.setWeight(a.font->face().isBold() ? QFont::Bold : QFont::Normal);
        font.setItalic(a.font->face().isItalic());
        font.setPointSizeF(a.font->pointSize());
        // Copies only the properties set above, so the others still come from the document's
        // default font. A run without a font sets none at all.
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    }
    if (a.foregroundColor) {
        const gfx::Color c = a.foregroundColor->convertedTo(gfx::ColorSpace::sRGB());
        // Four components, red, green, blue and alpha, are read below. A colour that doesn't
        // convert to that many leaves the foreground unset.
        if (!c.isNull() && c.numberOfComponents() >= 4) {
            const auto& k = c.components();
            f.setForeground(QColor::fromRgbF(float(k[0]), float(k[1]), float(k[2]), float(k[3])));
        }
    }
    // Zero kerning sets no property, so it comes back as absent rather than as 0.
    if (a.kern && *a.kern != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(*a.kern);
    }
    // The document side holds only on or off here: any non-zero style goes in as a plain underline
    // and comes back as 1.
    if (a.underlineStyle && *a.underlineStyle != 0)
        f.setFontUnderline(true);
    return f;
}

Attributes attributesOf(const QTextCharFormat& f)
{
    Attributes a;
    // A format that names neither family nor size leaves the font empty, so callers can tell "not
    // specified" from a real choice.
    if (f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontPointSize)) {
        const QFont qfont = f.font();
        if (auto font = FontManager::shared().fontForQFont(qfont))
            a.font = *font;
        else
            a.font = Font::withName(qfont.family(), qfont.pointSizeF());
    }
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = f.foreground().color().toRgb();
        a.foregroundColor = gfx::Color::rgb(c.redF(), c.greenF(), c.blueF(), c.alphaF());
    }
    // Percentage spacing is relative to the glyphs, while a kern is an absolute distance, so only
    // absolute spacing is taken over.
    if (f.hasProperty(QTextFormat::FontLetterSpacing) && f.fontLetterSpacingType() == QFont::AbsoluteSpacing
        && f.fontLetterSpacing() != 0)
        a.kern = float(f.fontLetterSpacing());
    if (f.fontUnderline())
        a.underlineStyle = 1;
    return a;
}

}  // namespace

QTextCharFormat TextDocumentBridge::charFormatForAttributes(const Attributes& attributes)
{
    return charFormat(attributes);
}

Attributes TextDocumentBridge::attributesForCharFormat(const QTextCharFormat& format)
{
    return attributesOf(format);
}

TextAlignment TextDocumentBridge::alignmentForQtAlignment(Qt::Alignment alignment)
{
    return fromQt(alignment);
}

void TextDocumentBridge::setDocumentText(QTextDocument& document, const AttributedString& string)
{
    // A cleared document still holds one empty block. The first paragraph formats that block
    // instead of inserting another, which would leave a blank line on top.
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    int start = 0;
    bool first = true;
    // `first` lets the body run once for an empty string too.
    while (first || start < string.length()) {
        const Range paragraph = string.paragraphRange({start, 0});
        const Attributes head = string.attributesAt(paragraph.location);
        QTextBlockFormat block;
        if (head.paragraphStyle)
            block.setAlignment(Typesetter::qtAlignment(head.paragraphStyle->alignment));
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        // The paragraph's own break is the block boundary.
        int end = paragraph.end();
        const QString& s = string.string();
        // Left in, these characters would make insertText start blocks of its own. For "ab\r\n",
        // `end` moves from 4 to 2. U+2028 is not stripped and stays inside the block as a line
        // separator.
        while (end > paragraph.location && (s.at(end - 1) == QLatin1Char('\n') || s.at(end - 1) == QLatin1Char('\r')
                                            || s.at(end - 1) == QChar(0x2029) || s.at(end - 1) == QChar(0x0085)))
            --end;
        for (const AttributedString::Run& run : string.runs()) {
            // Clips the run to the paragraph's visible text. With text from 3 to 7, a run over 0
            // to 5 gives 3 to 5 and the next one, 5 to 10, gives 5 to 7.
            const int from = std::max(run.range.location, paragraph.location);
            const int to = std::min(run.range.end(), end);
            if (to > from)
                cursor.insertText(s.mid(from, to - from), charFormat(run.attributes));
        }
        first = false;
        // The first test ends the loop should a range fail to move past `start`.
        if (paragraph.end() <= start || paragraph.end() >= string.length())
            break;
        start = paragraph.end();
    }
    // A string ending in a break ends with an empty paragraph.
    if (!string.isEmpty() && string.paragraphRange({string.length() - 1, 1}).end() == string.length()
        && string.string().back() != QChar(0x2028)) {
        const QChar last = string.string().back();
        if (last == QLatin1Char('\n') || last == QLatin1Char('\r') || last == QChar(0x2029) || last == QChar(0x0085))
            cursor.insertBlock();
    }
    cursor.endEditBlock();
}

AttributedString TextDocumentBridge::attributedStringFromDocument(const QTextDocument& document)
{
    AttributedString result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int paragraphStart = result.length();
        if (block != document.begin()) {
            // The break takes the attributes of the text before it.
            const Attributes before = result.attributesAt(result.length() - 1);
            result.append(AttributedString(QStringLiteral("\n"), before));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                result.append(AttributedString(fragment.text(), attributesOf(fragment.charFormat())));
        }
        if (block.blockFormat().hasProperty(QTextFormat::BlockAlignment)) {
            // `paragraphStart` was taken before the break was appended. With "ab" already in the
            // result it is 2, the "\n" sits at 2 and this block's text starts at 3.
            const int at = block == document.begin() ? paragraphStart : paragraphStart + 1;
            // An empty block has no character at `at` to carry the alignment.
            if (at < result.length())
                result.setAlignment(fromQt(block.blockFormat().alignment()), {at, 0});
        }
    }
    return result;
}

}  // namespace text
