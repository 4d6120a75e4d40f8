#include "HostTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "TestSupport.h"

namespace hosttest {

QString fixture(const QString& name)
{
    return testsupport::fixturePath(name);
}

QByteArray checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QJsonObject exiftool(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G"), path});
    if (!process.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().first().toObject();
}

int runOrvelle(const QStringList& arguments, const QString& pluginDir, const QString& home, QString* out, QString* err)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (pluginDir.isEmpty())
        environment.remove(QStringLiteral("ORVELLE_PLUGIN_DIR"));
    else
        environment.insert(QStringLiteral("ORVELLE_PLUGIN_DIR"), pluginDir);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    *out = QString::fromUtf8(process.readAllStandardOutput());
    *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

}  // namespace hosttest
