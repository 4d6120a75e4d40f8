/*
 * Prepares QTextLayout objects from attributed text, either for one paragraph that wraps or for a
 * whole string on one line. Both entry points only choose the characters and the wrap mode; the
 * shared preparation step sets text, fonts and options. Creating the lines is left to the caller.
 */
#include "Typesetter.h"

#include <QTextCharFormat>

namespace text {

namespace {

// Includes U+2028, which paragraphAt excludes again because it does not end a paragraph, while a
// single line has to neutralise it too.
bool isHardBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2029) || c == QChar(0x0085)
        || c == QChar(0x2028);
}

}  // namespace

Qt::Alignment Typesetter::qtAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justified: return Qt::AlignJustify;
    case TextAlignment::Natural: break;
    }
    return Qt::AlignLeft;  // the leading edge of the paragraph's direction
}

Font Typesetter::defaultFont()
{
    static const Font font = Font::withName(QStringLiteral("Helvetica"), 12);
    return font;
}

std::shared_ptr<Typesetter::Paragraph> Typesetter::paragraphAt(const AttributedString& string, int start)
{
    const QString& s = string.string();
    int end = start;
    // U+2028 breaks the line but not the paragraph; Qt breaks there by itself.
    while (end < s.size() && !(isHardBreak(s.at(end)) && s.at(end) != QChar(0x2028)))
        ++end;
    int separator = 0;
    // "\r\n" counts as one break of length 2. In "a\r\nb" from 0, `end` is 1 and the separator 2,
    // so the next paragraph starts at 3. Without a break the length stays 0.
    if (end < s.size())
        separator = (s.at(end) == QLatin1Char('\r') && end + 1 < s.size() && s.at(end + 1) == QLatin1Char('\n')) ? 2 : 1;
    return prepare(string.attributedSubstring({start, end - start}), start, separator, true);
}

std::shared_ptr<Typesetter::Paragraph> Typesetter::singleLine(const AttributedString& string)
{
    return prepare(string, 0, 0, false);
}

std::shared_ptr<Typesetter::Paragraph> Typesetter::prepare(const AttributedString& text, int offset,
                                                           int separatorLength, bool wrap)
{
    auto p = std::make_shared<Paragraph>();
    p->text = text;
    p->offset = offset;
    p->separatorLength = separatorLength;
    QString shown = text.string();
    if (!wrap) {
        // A single line keeps every character in place; a hard break in it is drawn as nothing.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Swapping one character for one zero-width space keeps every index valid for the run
            // ranges below. `p->text` still holds the original characters.
            if (isHardBreak(shown.at(i)))
                shown[i] = QChar(0x200B);
        }
    }
    // The first character's attributes decide the base font and, when wrapping, the alignment of
    // the whole paragraph.
    const Attributes first = text.attributesAt(0);
    p->layout.setText(shown);
    p->layout.setFont(first.font.value_or(defaultFont()).qfont());
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::Run& run : text.runs()) {
        const Attributes& a = run.attributes;
        QFont font = a.font.value_or(defaultFont()).qfont();
        const double kern = a.kern.value_or(0.0f);
        // A real kern takes precedence: being non-zero spacing, it already turns optional
        // ligatures off, so the tiny spacing is needed only without one.
        if (kern != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, kern);
        else if (a.ligature && *a.ligature == 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, kLigatureOffSpacing);
        QTextCharFormat format;
        // Copies every font property, so nothing of the layout's base font, such as the first
        // run's weight, shows through in this run.
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        formats.append({run.range.location, run.range.length, format});
    }
    p->layout.setFormats(formats);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (wrap) {
        option.setAlignment(qtAlignment(first.paragraphStyle.value_or(ParagraphStyle{}).alignment));
        // The direction is taken from the text itself, so Natural alignment, a bare AlignLeft,
        // puts right-to-left paragraphs at the right edge.
        option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    } else {
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }
    p->layout.setTextOption(option);
    // Keeps the shaped glyph data after layout ends, so repeated drawing need not compute it
    // again, at the cost of memory.
    p->layout.setCacheEnabled(true);
    return p;
}

}  // namespace text
