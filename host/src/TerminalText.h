#pragma once
// Text from files and catalogs shown on a terminal, one item a line: names may hold anything a file
// name can, so control characters (a newline would start a forged line) and bytes that are not UTF-8
// text are shown as escapes, and a backslash as two, so that every shown name stands for one name only.
#include <QByteArray>
#include <QString>

class TerminalText {
public:
    // "a\nb" → "a\\nb"; tabs, carriage returns and other control characters likewise ("\t", "\r",
    // "\x1B", "\u0085").
    static QString escaped(const QString& text);
    // The same for raw bytes, where every byte that is not part of a valid UTF-8 sequence shows as
    // "\xNN".
    static QString escapedBytes(const QByteArray& bytes);
    static bool isValidUtf8(const QByteArray& bytes);
};
