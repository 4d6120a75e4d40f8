/*
 * Turns a format and a list of variants into one line of text, then gives it to the installed sink
 * or writes it to standard error with a prefix. Formatting touches no shared state and is finished
 * before the mutex is taken. The mutex guards the sink pointer and stays held during the output,
 * so messages from different threads come out one after another.
 */
#include "Log.h"

#include <QDateTime>
#include <QMutex>
#include <cstdio>

namespace foundation {

namespace {
QMutex sinkMutex;
LogSink currentSink = nullptr;

QString describe(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    // A byte array also converts to QString, so without this case its raw contents would land in
    // the log.
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default:
        break;
    }
    // A type with no text form is shown by its type name instead of its value.
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}

// Keeps one message on one line whatever the arguments hold.
QString singleLine(QString text)
{
    // Several of the system's messages end with their own line break; the log adds one itself.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
}  // namespace

QString formatMessage(const char* format, const QVariantList& args)
{
    // A null format counts as an empty one.
    const QString fmt = QString::fromUtf8(format ? format : "");
    QString out;
    out.reserve(fmt.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%') || i + 1 >= fmt.size()) {
            out += c;
            continue;
        }
        if (fmt[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // A conversion: optional width and precision, length modifiers, then one conversion letter.
        qsizetype j = i + 1;
        // -1 means that no precision was written and selects 6 digits later; a point with no
        // digits after it means 0. With 3.14159, "%.2f" gives "3.14" and "%.f" gives "3".
        int precision = -1;
        // The width is skipped and has no effect: "%5d" with 42 gives "42", without padding.
        while (j < fmt.size() && fmt[j].isDigit())
            ++j;
        if (j < fmt.size() && fmt[j] == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < fmt.size() && fmt[j].isDigit())
                precision = precision * 10 + fmt[j++].digitValue();
        }
        while (j < fmt.size() && (fmt[j] == QLatin1Char('l') || fmt[j] == QLatin1Char('h') || fmt[j] == QLatin1Char('q') ||
                                  fmt[j] == QLatin1Char('z')))
            ++j;
        // The text ended inside a placeholder, so the rest is copied as it stands.
        if (j >= fmt.size()) {
            out += fmt.mid(i);
            break;
        }
        const QChar conv = fmt[j];
        const bool known = QStringLiteral("@dDiuUfgesxX").contains(conv);
        // An unknown letter uses up no argument, so the placeholders after it still meet their
        // own.
        if (!known || next >= args.size()) {
            out += fmt.mid(i, j - i + 1);
            i = j;
            continue;
        }
        const QVariant& arg = args[next++];
        switch (conv.toLatin1()) {
        case 'd': case 'D': case 'i': case 'u': case 'U':
            out += QString::number(arg.toLongLong());
            break;
        case 'x':
            out += QString::number(arg.toLongLong(), 16);
            break;
        case 'X':
            out += QString::number(arg.toLongLong(), 16).toUpper();
            break;
        case 'f':
            out += QString::number(arg.toDouble(), 'f', precision < 0 ? 6 : precision);
            break;
        case 'g': case 'e':
            out += QString::number(arg.toDouble(), conv.toLatin1(), precision < 0 ? 6 : precision);
            break;
        // "%@" and "%s" both arrive here.
        default:
            out += describe(arg);
            break;
        }
        i = j;
    }
    // Line breaks are handled after the arguments are filled in, so those inside an argument are
    // caught too.
    return singleLine(out);
}

void logMessage(const char* format, const QVariantList& args)
{
    const QString line = formatMessage(format, args);
    // The sink runs with this mutex held, and the mutex is not recursive: a sink must not call
    // logMessage or setLogSink.
    QMutexLocker lock(&sinkMutex);
    if (currentSink) {
        currentSink(line);
        return;
    }
    const QByteArray bytes = QStringLiteral("Orvelle: %1\n").arg(line).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void setLogSink(LogSink sink)
{
    QMutexLocker lock(&sinkMutex);
    currentSink = sink;
}

}  // namespace foundation
