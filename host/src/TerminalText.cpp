/*
 * Rewrites text so that control characters are shown on a terminal instead of taking effect. Raw
 * bytes are split into stretches of valid UTF-8, which go through the same escaping as decoded
 * text, and single bytes outside them, which become hex escapes. Validation and byte escaping
 * share one sequence check, so they agree on what counts as text.
 */
#include "TerminalText.h"

namespace {
// The length of the valid UTF-8 sequence at `i` (0 when the byte there starts none).
int sequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes.at(k)) : 0u; };
    const uchar lead = at(i);
    // Checks the bound itself, so a sequence cut off by the end of the data counts as invalid.
    const auto continuation = [&](qsizetype k, uchar low = 0x80, uchar high = 0xBF) {
        const uchar b = at(k);
        return k < bytes.size() && b >= low && b <= high;
    };
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms and no surrogates.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        // Nothing lies above U+10FFFF, so F4 90 80 80 gives 0.
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}
// "\x1B", "\u0085".
QString hexEscape(char kind, uint value, int digits)
{
    return QStringLiteral("\\") + QLatin1Char(kind) + QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}
}  // namespace

QString TerminalText::escaped(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': shown += QLatin1String("\\\\"); continue;
        case '\n': shown += QLatin1String("\\n"); continue;
        case '\r': shown += QLatin1String("\\r"); continue;
        case '\t': shown += QLatin1String("\\t"); continue;
        default: break;
        }
        if (c.category() != QChar::Other_Control)
            shown += c;
        else
            shown += c.unicode() < 0x80 ? hexEscape('x', c.unicode(), 2) : hexEscape('u', c.unicode(), 4);
    }
    return shown;
}

QString TerminalText::escapedBytes(const QByteArray& bytes)
{
    QString shown;
    for (qsizetype i = 0; i < bytes.size();) {
        // The bytes 61 FF 62 show as "a", "\xFF" and "b". When the run is empty, stepping over the
        // bad byte is what moves the loop on.
        qsizetype run = i;
        while (run < bytes.size() && sequenceLength(bytes, run) > 0)
            run += sequenceLength(bytes, run);
        shown += escaped(QString::fromUtf8(bytes.mid(i, run - i)));
        if (run < bytes.size()) {
            shown += hexEscape('x', uchar(bytes.at(run)), 2);
            ++run;
        }
        i = run;
    }
    return shown;
}

bool TerminalText::isValidUtf8(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
