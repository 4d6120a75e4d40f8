/*
 * Turns a progress state into one line of text and writes it only when that text differs from the
 * last one written. The stream is asked once, at construction, whether it is a terminal, which
 * decides between redrawing in place and writing a new line. Finishing forgets the last text, so
 * the next update is written again.
 */
#include "TerminalProgressBar.h"

#include <unistd.h>

TerminalProgressBar::TerminalProgressBar(std::FILE* stream)
    : m_stream(stream)
    , m_interactive(isatty(fileno(stream)) != 0)
{
}

QString TerminalProgressBar::text(unsigned long long current, unsigned long long total, const QString& message,
                                  bool indeterminate)
{
    constexpr int kWidth = 20;
    QString bar;
    if (indeterminate || total == 0) {
        bar = QStringLiteral("[%1]").arg(QString(kWidth, u'~'));
    } else {
        // Capped at the total and rounded down: 3 of 10 fills 3 * 20 / 10 = 6 cells.
        const int filled = int(std::min(current, total) * kWidth / total);
        bar = QStringLiteral("[%1%2] %3/%4").arg(QString(filled, u'#'), QString(kWidth - filled, u'.')).arg(current).arg(total);
    }
    return message.isEmpty() ? bar : bar + QStringLiteral("  ") + message;
}

void TerminalProgressBar::update(unsigned long long current, unsigned long long total, const QString& message,
                                 bool indeterminate)
{
    const QString line = text(current, total, message, indeterminate);
    if (line == m_last)
        return;
    m_last = line;
    // The padding covers what a longer earlier text left on the line.
    if (m_interactive)
        std::fprintf(m_stream, "\r%-100s", qPrintable(line));
    else
        std::fprintf(m_stream, "%s\n", qPrintable(line));
    std::fflush(m_stream);
}

void TerminalProgressBar::finish()
{
    if (m_interactive && !m_last.isEmpty())
        std::fprintf(m_stream, "\n");
    m_last.clear();
}
