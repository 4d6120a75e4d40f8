/*
 * Finds fixture files, reads a file's metadata through an external program, and redirects user
 * folders through the process environment.
 */
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

QString fixturesDir()
{
    const QByteArray fromEnvironment = qgetenv("ORVELLE_FIXTURES");
    // A variable set to nothing counts as unset; the fallback then depends on the directory the
    // tests run from.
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
    // False both when the program cannot start and after 30 seconds, so either gives an empty
    // object.
    if (!process.waitForFinished(30000))
        return {};
    // The output is an array with one object per file; unparsable output becomes an empty array.
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

void usePrivateUserFolders()
{
    // Static, so the folder outlives this call and repeated calls reuse it.
    static QTemporaryDir folder;  // removed when the program ends
    if (!folder.isValid())
        return;
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
}

}  // namespace testsupport
