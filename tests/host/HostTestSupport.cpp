/*
 * Gives the host tests their outside view of the program: it runs `orvelle` in a controlled
 * environment and reads files back by checksum or through exiftool. Both ways of starting the
 * program end in the local `run`, which takes its environment from orvelleEnvironment, so settings
 * and data stay under the test's `home`.
 */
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
    // -j gives JSON, -n plain numbers instead of formatted text, and -G puts the group before each
    // tag.
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G"), path});
    if (!process.waitForFinished(30000))
        return {};
    // exiftool answers an array with one object for each file. Output that is no JSON ends as an
    // empty object.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().first().toObject();
}

QProcessEnvironment orvelleEnvironment(const QString& pluginDir, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Removed rather than left alone, so that a value set in the tester's own shell does not reach
    // the program.
    if (pluginDir.isEmpty())
        environment.remove(QStringLiteral("ORVELLE_PLUGIN_DIR"));
    else
        environment.insert(QStringLiteral("ORVELLE_PLUGIN_DIR"), pluginDir);
    return environment;
}

namespace {
// Answers -1, with `out` and `err` untouched, when the program cannot start or runs longer than a
// minute.
int run(const QString& program, const QStringList& arguments, const QString& pluginDir, const QString& home, QString* out,
        QString* err)
{
    QProcess process;
    process.setProcessEnvironment(orvelleEnvironment(pluginDir, home));
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    *out = QString::fromUtf8(process.readAllStandardOutput());
    *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}
}  // namespace

int runOrvelle(const QStringList& arguments, const QString& pluginDir, const QString& home, QString* out, QString* err)
{
    return run(QStringLiteral(ORVELLE_HOST_EXECUTABLE), arguments, pluginDir, home, out, err);
}

// QProcess takes its arguments as text, so a small shell script rebuilds the raw bytes. The byte
// E9, for example, becomes \351.
int runOrvelleWithBytes(const QList<QByteArray>& arguments, const QString& home, QString* out, QString* err)
{
    // Each argument's bytes as octal escapes of the shell's printf, which writes them as they are.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments) {
        QString escaped;
        for (const char byte : argument)
            escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%1')\"").arg(escaped);
    }
    // The program's path follows the script and so becomes $0; exec replaces the shell with it,
    // and the exit status is the program's own.
    return run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(ORVELLE_HOST_EXECUTABLE)}, {}, home,
               out, err);
}

}  // namespace hosttest
