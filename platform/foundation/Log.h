#pragma once
// The system's diagnostics: short English messages, one line each, on standard error.
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace foundation {

// Fills the format's placeholders in order from `args` and writes one line to standard error.
// "%@" takes any value (its text form), "%d"/"%i"/"%ld"/"%lu"/"%u" a whole number, "%f"/"%g" a real,
// "%s" text, "%%" a percent sign. A missing argument leaves the placeholder as written. The format is
// always one of the system's own texts: user text is passed as an argument, never as the format.
void logMessage(const char* format, const QVariantList& args = {});

// The text logMessage writes, without writing it (tests and message boxes use it).
QString formatMessage(const char* format, const QVariantList& args = {});

// Tests can capture the lines instead of letting them reach standard error.
using LogSink = void (*)(const QString& line);
void setLogSink(LogSink sink);

}  // namespace foundation
