#include "TestSupport.h"

#include <QDir>

namespace testsupport {

QString fixturesDir()
{
    const QByteArray fromEnvironment = qgetenv("ORVELLE_FIXTURES");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QDir::currentPath() + QStringLiteral("/fixtures");
}

QString fixturePath(const QString& name)
{
    return fixturesDir() + QLatin1Char('/') + name;
}

}  // namespace testsupport
