#pragma once
// Collects the lines written through foundation::logMessage while it lives, so a test can check
// that a failure was reported (and that nothing reached standard error).
#include <QMutex>
#include <QStringList>

#include "foundation/Log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture()
    {
        clear();
        foundation::setLogSink(&collect);
    }
    ~LogCapture() { foundation::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList captured() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    static QMutex& mutex()
    {
        static QMutex guard;
        return guard;
    }
    static void collect(const QString& line)
    {
        QMutexLocker lock(&mutex());
        lines() << line;
    }
};

}  // namespace testsupport
