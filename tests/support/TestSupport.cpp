#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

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

QJsonObject exiftool(const QString& path, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), QStringList{"-j", "-G1", "-a", "-struct"} + arguments + QStringList{path});
    if (!process.waitForFinished(30000))
        return {};
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

}  // namespace testsupport
