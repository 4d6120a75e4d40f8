#include "FakePlugInEvents.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <cstring>

#include "PluginAPIManager.h"
#include "foundation/MainThread.h"

namespace {
QMutex& mutex()
{
    static QMutex m;
    return m;
}
QStringList& lines()
{
    static QStringList l;
    return l;
}
}  // namespace

void FakePlugInEvents::record(const QString& line)
{
    QMutexLocker lock(&mutex());
    lines().append(line);
    const QString path = qEnvironmentVariable("ORVELLE_FAKE_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

QStringList FakePlugInEvents::all()
{
    QMutexLocker lock(&mutex());
    return lines();
}

void FakePlugInEvents::clear()
{
    QMutexLocker lock(&mutex());
    lines().clear();
}

QString FakePlugInEvents::threadName()
{
    return foundation::isMainThread() ? QStringLiteral("main") : QStringLiteral("worker");
}

// What tests in the same process use: the events joined by newlines (valid until the next call), and
// a way to start afresh.
ORVELLE_PLUGIN_EXPORT const char* OrvelleFakeEvents()
{
    static QByteArray text;
    text = FakePlugInEvents::all().join(u'\n').toUtf8();
    return text.constData();
}

ORVELLE_PLUGIN_EXPORT void OrvelleFakeClearEvents()
{
    FakePlugInEvents::clear();
}
