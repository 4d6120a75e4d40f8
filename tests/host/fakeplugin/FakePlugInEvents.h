#pragma once
// The fake plug-ins' record of what the host did to them, one line per event, kept in memory (read by
// tests in the same process through the module's `OrvelleFakeEvents`) and, when ORVELLE_FAKE_LOG names
// a file, appended to it (read by tests that run `orvelle`).
#include <QString>
#include <QStringList>

class FakePlugInEvents {
public:
    static void record(const QString& line);
    static QStringList all();
    static void clear();
    // "main" on the application's main thread, "worker" elsewhere.
    static QString threadName();
};
