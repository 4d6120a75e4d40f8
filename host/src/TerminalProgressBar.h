#pragma once
// The export's progress on the terminal in batch mode: a bar redrawn in place on a terminal, one line
// per change of message or count when the output is a file or a pipe.
#include <QString>
#include <cstdio>

class TerminalProgressBar {
public:
    explicit TerminalProgressBar(std::FILE* stream = stderr);
    void update(unsigned long long current, unsigned long long total, const QString& message, bool indeterminate);
    // Ends the bar's line.
    void finish();
    // The text of one state: "[#####.....]  3/10  Exporting image 3 of 10..." (the bar only with a total).
    static QString text(unsigned long long current, unsigned long long total, const QString& message, bool indeterminate);

private:
    std::FILE* m_stream;
    bool m_interactive;
    QString m_last;
};
