/*
 * Converts between RTF bytes and attributed strings. Reader scans the bytes once with a stack of
 * group states: braces copy and drop states, control words change the top one through
 * controlWord() and apply(), and characters go to text(), which sends them to the output or to the
 * table being read. Text waits in m_pending, and flush() must turn it into a run before the state
 * it belongs to changes. Writing builds the body first, numbering fonts and colours as they turn
 * up, then puts the tables before it.
 */
#include "RtfCodec.h"

#include <QHash>
#include <cmath>
#include <map>

#include "text/FontManager.h"

namespace text {

namespace {

// Windows code page 1252 in 0x80–0x9F; the rest of the byte range is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes outside 0x80–0x9F keep their number as the code point; those the code page leaves
// unassigned become U+FFFD.
QChar fromCp1252(int byte)
{
    return byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
}

// Where characters go at the moment. Nested groups inherit it, so everything inside a skipped
// group is skipped too.
enum class Destination { Text, FontTable, ColorTable, ExpandedColorTable, Skip };

// The character formatting that \plain resets. Sizes are in half points, so the default of 24
// means 12 points.
struct CharState {
    int font = -1;  // font table number; -1 none
    int halfPoints = 24;
    int color = 0;  // colour table index; 0 is "automatic"
    std::optional<float> kern;
    std::optional<int> underline;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const CharState&, const CharState&) = default;
};

// What a pair of braces scopes: copied at "{" and dropped at "}", so a change inside a group ends
// with it. The font and colour tables are kept in Reader itself and outlive their groups.
struct GroupState {
    CharState chars;
    std::optional<TextAlignment> alignment;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// A stretch [start, end) of the output, its line break included. Alignments are noted here while
// reading and applied once the text is complete.
struct Paragraph {
    int start;
    int end;
    std::optional<TextAlignment> alignment;
};

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    std::optional<AttributedString> run()
    {
        // The required opening brace also guarantees that a group is on the stack before any other
        // character is handled, which state() relies on.
        if (m_data.size() > RtfCodec::maxInputBytes || !m_data.startsWith("{\\rtf1"))
            return std::nullopt;
        bool closed = false;
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            // After the outermost group only white space and NUL bytes may follow; anything else
            // rejects the input.
            if (closed) {
                if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0')
                    return std::nullopt;
                ++m_pos;
                continue;
            }
            if (c == '{') {
                flush();
                if (int(m_stack.size()) >= RtfCodec::maxGroupDepth)
                    return std::nullopt;
                // Copying the parent lets the inner group start with its formatting, destination
                // and fallback count.
                m_stack.push_back(m_stack.empty() ? GroupState{} : m_stack.back());
                ++m_pos;
            } else if (c == '}') {
                flush();
                if (m_stack.empty())
                    return std::nullopt;
                // Must come before the pop, as it looks at the destination of the group that is
                // ending.
                endTableEntryGroup();
                m_stack.pop_back();
                ++m_pos;
                if (m_stack.empty())
                    closed = true;
            } else if (c == '\\') {
                if (!controlWord())
                    return std::nullopt;
            } else if (c == '\r' || c == '\n') {
                ++m_pos;  // line ends in RTF source carry no meaning
            } else {
                text(QChar(uchar(c)));
                ++m_pos;
            }
            // text() returns nothing, so a table that grows too long is reported through this
            // flag.
            if (m_failed)
                return std::nullopt;
        }
        if (!closed)
            return std::nullopt;
        // The last paragraph may have no \par, and its group state is gone by now, so it takes the
        // alignment of the last character stored. After a final \par it is empty and the loop
        // below passes over it.
        m_paragraphs.push_back({m_paragraphStart, m_out.length(), m_lastAlignment});
        for (const Paragraph& p : m_paragraphs) {
            if (p.alignment && p.end > p.start)
                m_out.setAlignment(*p.alignment, {p.start, p.end - p.start});
        }
        return m_out;
    }

private:
    GroupState& state() { return m_stack.back(); }

    void text(QChar c)
    {
        if (m_skipping > 0) {
            --m_skipping;
            return;
        }
        switch (state().destination) {
        case Destination::Text:
            m_pending += c;
            m_lastAlignment = state().alignment;
            break;
        case Destination::FontTable:
            if (c == QLatin1Char(';')) {
                // A name that comes before any \f number has no table slot and is dropped.
                if (m_tableFont >= 0 && int(m_fonts.size()) < RtfCodec::maxTableEntries)
                    m_fonts[m_tableFont] = m_fontName.trimmed();
                else if (int(m_fonts.size()) >= RtfCodec::maxTableEntries)
                    m_failed = true;
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
            break;
        case Destination::ColorTable:
        case Destination::ExpandedColorTable:
            // Only the ";" matters among the characters here; the values themselves arrive as
            // control words.
            if (c == QLatin1Char(';'))
                endColorEntry();
            break;
        case Destination::Skip:
            break;
        }
    }

    void endColorEntry()
    {
        auto& table = state().destination == Destination::ColorTable ? m_colors : m_expandedColors;
        if (int(table.size()) >= RtfCodec::maxTableEntries) {
            m_failed = true;
            return;
        }
        // Stays null when the entry names no usable colour. It is still appended, because \cf
        // refers to entries by position and a gap would shift the later ones.
        gfx::Color color;
        if (state().destination == Destination::ColorTable) {
            // -1 marks a channel that was not given. One given channel is enough for a colour, and
            // the others then count as 0: \red255 alone is pure red.
            if (m_rgb[0] >= 0 || m_rgb[1] >= 0 || m_rgb[2] >= 0)
                color = gfx::Color::rgb(std::max(m_rgb[0], 0) / 255.0, std::max(m_rgb[1], 0) / 255.0,
                                        std::max(m_rgb[2], 0) / 255.0);
        } else if (!m_components.empty()) {
            std::vector<double> c;
            // Components are in units of 1/100000, so 50000 becomes 0.5; out-of-range values are
            // clamped.
            for (int v : m_components)
                c.push_back(std::clamp(v / 100000.0, 0.0, 1.0));
            // Gray entries hold a level and an optional alpha, others three channels and an
            // optional alpha. Fewer than three without a gray mark leave the colour null, and
            // colorAt() then uses the plain table.
            if (m_grayEntry && c.size() <= 2)
                color = gfx::Color::gray(c[0], c.size() > 1 ? c[1] : 1.0).convertedTo(gfx::ColorSpace::sRGB());
            else if (c.size() >= 3)
                color = gfx::Color::rgb(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0);
        }
        table.push_back(color);
        m_rgb[0] = m_rgb[1] = m_rgb[2] = -1;
        m_components.clear();
        m_grayEntry = false;
    }

    // A font table entry written as its own group may end without its ";".
    void endTableEntryGroup()
    {
        // When the ";" was present, text() has already stored and cleared the name, so nothing is
        // left to do.
        if (state().destination == Destination::FontTable && !m_fontName.trimmed().isEmpty()) {
            if (m_tableFont >= 0)
                m_fonts[m_tableFont] = m_fontName.trimmed();
            m_fontName.clear();
        }
    }

    Attributes attributesFor(const CharState& s)
    {
        // A font number missing from the table leaves the font attribute unset.
        Attributes a;
        const auto name = m_fonts.find(s.font);
        if (name != m_fonts.end() && !name->second.isEmpty()) {
            // The key covers all that goes into the font, so each combination is looked up once
            // per document however often the text switches back to it.
            const QString key = QStringLiteral("%1|%2|%3%4").arg(name->second).arg(s.halfPoints).arg(s.bold).arg(s.italic);
            auto cached = m_fontCache.constFind(key);
            if (cached == m_fontCache.constEnd()) {
                Font font = Font::withName(name->second, s.halfPoints / 2.0);
                // Traits the named face already has are kept: "Helvetica-Bold" with \i asks for
                // bold and italic, not for italic alone.
                if (s.bold || s.italic)
                    font = FontManager::shared().convertFontToTraits(font, s.bold || font.face().isBold(),
                                                                     s.italic || font.face().isItalic());
                cached = m_fontCache.insert(key, font);
            }
            a.font = *cached;
        }
        const gfx::Color color = colorAt(s.color);
        if (!color.isNull())
            a.foregroundColor = color;
        a.kern = s.kern;
        a.underlineStyle = s.underline;
        return a;
    }

    gfx::Color colorAt(int index) const
    {
        if (index <= 0)
            return {};
        // The expanded entry is preferred because it has finer steps and alpha; a null one falls
        // through to the plain entry of the same number.
        if (size_t(index) < m_expandedColors.size() && !m_expandedColors[size_t(index)].isNull())
            return m_expandedColors[size_t(index)];
        return size_t(index) < m_colors.size() ? m_colors[size_t(index)] : gfx::Color();
    }

    // Attributes are taken from the current top state, so this must run before that state is
    // changed, pushed over or popped.
    void flush()
    {
        if (m_pending.isEmpty() || m_stack.empty())
            return;
        m_out.append(AttributedString(m_pending, attributesFor(state().chars)));
        m_pending.clear();
    }

    // Reads one control word or symbol at m_pos (which is on the backslash).
    bool controlWord()
    {
        ++m_pos;
        if (m_pos >= m_data.size())
            return false;
        const char c = m_data.at(m_pos);
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            return controlSymbol(c);
        }
        const int start = m_pos;
        while (m_pos < m_data.size() && std::isalpha(uchar(m_data.at(m_pos))))
            ++m_pos;
        if (m_pos - start > 32)
            return false;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        const int digits = m_pos;
        while (m_pos < m_data.size() && std::isdigit(uchar(m_data.at(m_pos)))) {
            param = param * 10 + (m_data.at(m_pos) - '0');
            ++m_pos;
            // Stops at the eleventh digit, so `param` cannot overflow; values of up to ten digits
            // are checked against the range of int below.
            if (m_pos - digits > 10)
                return false;
        }
        hasParam = m_pos > digits;
        if (negative && !hasParam)
            return false;
        if (param > std::numeric_limits<int>::max())
            return false;
        // One space ends the word and belongs to it; a second one is text.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        flush();
        return apply(word, hasParam, int(negative ? -param : param));
    }

    bool controlSymbol(char c)
    {
        switch (c) {
        case '\\': case '{': case '}':
            text(QChar(uchar(c)));
            return true;
        case '\'': {
            // Both hex digits must be present. The decoded byte goes through text(), so it counts
            // as one character when a fallback is being skipped.
            if (m_pos + 2 > m_data.size())
                return false;
            bool ok = false;
            const int byte = m_data.mid(m_pos, 2).toInt(&ok, 16);
            if (!ok)
                return false;
            m_pos += 2;
            text(fromCp1252(byte));
            return true;
        }
        case '*':
            // Only a mark for the next control word; apply() takes it and clears it.
            m_ignorable = true;
            return true;
        case '~': text(QChar(0x00A0)); return true;
        case '_': text(QChar(0x2011)); return true;
        case '-': return true;  // optional hyphen
        case '\n': case '\r': flush(); return apply("par", false, 0);
        default: return true;  // other symbols carry nothing this subset keeps
        }
    }

    bool apply(const QByteArray& w, bool hasParam, int n)
    {
        GroupState& s = state();
        const bool ignorable = std::exchange(m_ignorable, false);
        // A control word inside a fallback counts as one character and has no effect.
        if (m_skipping > 0) {
            --m_skipping;
            return true;
        }
        // Tested ahead of the Skip check, so it rejects the input even inside a skipped group: the
        // raw bytes that follow \bin could hold braces and upset the group count.
        if (w == "bin")
            return false;  // binary data has no place in styled text
        if (s.destination == Destination::Skip)
            return true;
        // Destinations.
        if (w == "fonttbl") { s.destination = Destination::FontTable; return true; }
        // The known tables are matched before the \* mark is considered, so "{\*\expandedcolortbl"
        // is read rather than skipped.
        if (w == "colortbl") { s.destination = Destination::ColorTable; return true; }
        if (w == "expandedcolortbl") { s.destination = Destination::ExpandedColorTable; return true; }
        static const char* const skipped[] = {"info", "stylesheet", "pict", "header", "footer", "headerl",
                                              "headerr", "footerl", "footerr", "footnote", "object", "field",
                                              "listtable", "listoverridetable", "rsidtbl", "generator"};
        for (const char* d : skipped) {
            if (w == d) {
                s.destination = Destination::Skip;
                return true;
            }
        }
        // \* says that a reader which does not know the destination may ignore it, and by this
        // point the word is none of the known ones.
        if (ignorable) {
            s.destination = Destination::Skip;
            return true;
        }
        if (s.destination == Destination::FontTable) {
            if (w == "f" && hasParam)
                m_tableFont = n;
            return true;
        }
        if (s.destination == Destination::ColorTable) {
            const int channel = w == "red" ? 0 : w == "green" ? 1 : w == "blue" ? 2 : -1;
            if (channel >= 0 && hasParam)
                m_rgb[channel] = std::clamp(n, 0, 255);
            return true;
        }
        if (s.destination == Destination::ExpandedColorTable) {
            // At most four components are used; the cap keeps a long entry from growing the list.
            if (w == "c" && hasParam && m_components.size() < 5)
                m_components.push_back(n);
            else if (w == "csgray" || w == "csgenericgray")
                m_grayEntry = true;
            return true;
        }
        CharState& ch = s.chars;
        // The break is flushed first, so that m_out.length() includes it and the paragraph's range
        // covers its own line break.
        if (w == "par" || w == "sect" || w == "page") {
            text(QLatin1Char('\n'));
            flush();
            m_paragraphs.push_back({m_paragraphStart, m_out.length(), s.alignment});
            m_paragraphStart = m_out.length();
        } else if (w == "line") { text(QChar(0x2028));
        } else if (w == "tab") { text(QLatin1Char('\t'));
        } else if (w == "emdash") { text(QChar(0x2014));
        } else if (w == "endash") { text(QChar(0x2013));
        } else if (w == "lquote") { text(QChar(0x2018));
        } else if (w == "rquote") { text(QChar(0x2019));
        } else if (w == "ldblquote") { text(QChar(0x201C));
        } else if (w == "rdblquote") { text(QChar(0x201D));
        } else if (w == "bullet") { text(QChar(0x2022));
        } else if (w == "u" && hasParam) {
            if (n < -32768 || n > 65535)
                return false;
            text(QChar(char16_t(n < 0 ? n + 65536 : n)));
            m_skipping = s.unicodeSkip;
        } else if (w == "uc" && hasParam) {
            if (n < 0 || n > 8)
                return false;
            s.unicodeSkip = n;
        } else if (w == "pard") { s.alignment.reset();
        } else if (w == "ql") { s.alignment = TextAlignment::Left;
        } else if (w == "qr") { s.alignment = TextAlignment::Right;
        } else if (w == "qc") { s.alignment = TextAlignment::Center;
        } else if (w == "qj") { s.alignment = TextAlignment::Justified;
        } else if (w == "qnatural") { s.alignment = TextAlignment::Natural;
        } else if (w == "plain") { ch = CharState{};
        } else if (w == "f" && hasParam) { ch.font = n;
        } else if (w == "fs" && hasParam) {
            // The size is in half points, so the largest accepted is 10000 points.
            if (n <= 0 || n > 20000)
                return false;
            ch.halfPoints = n;
        } else if (w == "cf" && hasParam) { ch.color = n;
        } else if (w == "expndtw" && hasParam) { ch.kern = float(n / 20.0);
        } else if (w == "expnd" && hasParam) { ch.kern = float(n / 4.0);
        } else if (w == "ul") { ch.underline = hasParam && n == 0 ? std::optional<int>() : std::optional<int>(1);
        } else if (w == "ulth") { ch.underline = 2;
        } else if (w == "uldb") { ch.underline = 9;
        } else if (w == "ulnone") { ch.underline.reset();
        } else if (w == "b") { ch.bold = !(hasParam && n == 0);
        } else if (w == "i") { ch.italic = !(hasParam && n == 0);
        }
        return true;
    }

    // Held by reference: the bytes must outlive the Reader.
    const QByteArray& m_data;
    int m_pos = 0;
    std::vector<GroupState> m_stack;
    AttributedString m_out;
    QString m_pending;
    bool m_failed = false;
    bool m_ignorable = false;
    int m_skipping = 0;
    std::map<int, QString> m_fonts;
    int m_tableFont = -1;
    QString m_fontName;
    std::vector<gfx::Color> m_colors;
    std::vector<gfx::Color> m_expandedColors;
    int m_rgb[3] = {-1, -1, -1};
    std::vector<int> m_components;
    bool m_grayEntry = false;
    QHash<QString, Font> m_fontCache;
    std::vector<Paragraph> m_paragraphs;
    int m_paragraphStart = 0;
    // Updated with each character stored as text, since the groups that set the alignment are
    // closed before the last paragraph is recorded.
    std::optional<TextAlignment> m_lastAlignment;
};

void writeEscaped(QByteArray& out, const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == 0x2028) {
            // The line feed ends the control word, and readers ignore it as a source line end, so
            // it adds no character.
            out += "\\line\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            out += "\\u" + QByteArray::number(c > 32767 ? int(c) - 65536 : int(c)) + '?';
        }
    }
}

const char* alignmentWord(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left: return "\\ql";
    case TextAlignment::Right: return "\\qr";
    case TextAlignment::Center: return "\\qc";
    case TextAlignment::Justified: return "\\qj";
    case TextAlignment::Natural: break;
    }
    // A reader that does not know \qnatural keeps the left alignment; Reader takes the later word
    // and gets Natural back.
    return "\\ql\\qnatural";
}

}  // namespace

std::optional<AttributedString> RtfCodec::read(const QByteArray& data)
{
    return Reader(data).run();
}

QByteArray RtfCodec::write(const AttributedString& string)
{
    QStringList fonts;
    std::vector<gfx::Color> colors;  // index + 1 is the colour table number
    // Returns the colour's table number, adding it on first use. Colours are compared after
    // conversion to sRGB, so equal ones share an entry, and a colour that converts to null gives
    // 0, the automatic one.
    const auto colorNumber = [&](const gfx::Color& c) {
        const gfx::Color srgb = c.convertedTo(gfx::ColorSpace::sRGB());
        if (srgb.isNull())
            return 0;
        for (size_t i = 0; i < colors.size(); ++i) {
            if (colors[i] == srgb)
                return int(i) + 1;
        }
        colors.push_back(srgb);
        return int(colors.size());
    };
    QByteArray body;
    const QString& s = string.string();
    int paragraphStart = 0;
    // The second condition gives an empty string one pass, so it still yields a paragraph reset in
    // the body.
    while (paragraphStart < s.size() || (paragraphStart == 0 && s.isEmpty())) {
        const Range paragraph = string.paragraphRange({paragraphStart, 0});
        const Attributes first = string.attributesAt(paragraph.location);
        body += "\\pard";
        if (first.paragraphStyle)
            body += alignmentWord(first.paragraphStyle->alignment);
        body += '\n';
        for (const AttributedString::Run& run : string.runs()) {
            const int start = std::max(run.range.location, paragraph.location);
            const int end = std::min(run.range.end(), paragraph.end());
            if (end <= start)
                continue;
            const Attributes& a = run.attributes;
            // Each run starts from the defaults, so only the attributes it has need writing and
            // none carry over from the run before.
            body += "\\plain";
            if (a.font) {
                // The name asked for is preferred to that of the face found, so a font that was
                // substituted here keeps its original name in the output.
                const QString name = a.font->requestedName().isEmpty() ? a.font->postScriptName() : a.font->requestedName();
                int number = int(fonts.indexOf(name));
                if (number < 0) {
                    number = int(fonts.size());
                    fonts << name;
                }
                body += "\\f" + QByteArray::number(number) + "\\fs"
                    + QByteArray::number(qRound(a.font->pointSize() * 2));
            }
            if (a.foregroundColor)
                body += "\\cf" + QByteArray::number(colorNumber(*a.foregroundColor));
            // \expndtw comes second because it is finer and the later word wins in Reader: a kern
            // of 1.3 is written as 5 quarters and 26 twentieths and reads back as 1.3.
            if (a.kern)
                body += "\\expnd" + QByteArray::number(qRound(*a.kern * 4)) + "\\expndtw"
                    + QByteArray::number(qRound(*a.kern * 20));
            if (a.underlineStyle && *a.underlineStyle != 0)
                body += *a.underlineStyle == 2 ? "\\ulth" : *a.underlineStyle == 9 ? "\\uldb" : "\\ul";
            body += ' ';
            QString piece = s.mid(start, end - start);
            // The paragraph's own break is written as \par; other breaks keep their code.
            const bool endsParagraph = end == paragraph.end() && end > paragraph.location
                && piece.endsWith(QLatin1Char('\n')) && !piece.endsWith(QLatin1String("\r\n"));
            if (endsParagraph)
                piece.chop(1);
            writeEscaped(body, piece);
            if (endsParagraph)
                body += "\\par\n";
        }
        // Ends the loop when the paragraph does not move forward, as with an empty string.
        if (paragraph.end() <= paragraphStart)
            break;
        paragraphStart = paragraph.end();
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        out += "\\f" + QByteArray::number(i) + "\\fnil ";
        writeEscaped(out, fonts[i]);
        out += ';';
    }
    // The ";" straight after the table's name is entry 0, the automatic colour, so the collected
    // colours start at 1 as colorNumber() counts them. The expanded table opens the same way to
    // keep both in step.
    out += "}\n{\\colortbl;";
    QByteArray expanded = "{\\*\\expandedcolortbl;";
    for (const gfx::Color& c : colors) {
        const auto& k = c.components();
        out += "\\red" + QByteArray::number(qRound(k[0] * 255)) + "\\green" + QByteArray::number(qRound(k[1] * 255))
            + "\\blue" + QByteArray::number(qRound(k[2] * 255)) + ';';
        expanded += "\\cssrgb";
        // Written in units of 1/100000, finer than the 255 steps of the plain table.
        for (size_t i = 0; i < 3; ++i)
            expanded += "\\c" + QByteArray::number(qRound(k[i] * 100000));
        // Alpha has no place in the plain table, so only the expanded one carries it; a missing
        // fourth component reads as opaque.
        if (c.alpha() < 1)
            expanded += "\\c" + QByteArray::number(qRound(c.alpha() * 100000));
        expanded += ';';
    }
    out += "}\n" + expanded + "}\n" + body + "}";
    return out;
}

}  // namespace text
