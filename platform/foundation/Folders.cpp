#include "foundation/Folders.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// An XDG base folder from the environment; relative values are ignored, as the XDG rules ask.
QString xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return homeFolder() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

// The rest of `path` after `prefix` when the path is the prefix itself or lies below it
// ("" or "/…"); a null string otherwise.
QString remainderAfter(const QString& path, const QString& prefix)
{
    if (path == prefix)
        return QLatin1String("");
    if (path.startsWith(prefix + QLatin1Char('/')))
        return path.mid(prefix.size());
    return {};
}

}  // namespace

QString homeFolder()
{
    return QDir::cleanPath(QDir::homePath());
}

QString productFolder()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/Orvelle");
}

QString preferencesFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/Orvelle/Preferences");
}

QString picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? homeFolder() + QStringLiteral("/Pictures") : pictures;
}

QString expandTildeInPath(const QString& path)
{
    if (const QString rest = remainderAfter(path, QLatin1String(kStoredProductFolder)); !rest.isNull())
        return productFolder() + rest;
    if (const QString rest = remainderAfter(path, QLatin1String(kStoredPreferencesFolder)); !rest.isNull())
        return preferencesFolder() + rest;
    if (const QString rest = remainderAfter(path, QStringLiteral("~")); !rest.isNull()) {
        const QString home = homeFolder();
        return home == QLatin1String("/") && !rest.isEmpty() ? rest : home + rest;
    }
    return path;
}

QString abbreviateTildeInPath(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return path;
    const QString clean = QDir::cleanPath(path);
    if (const QString rest = remainderAfter(clean, productFolder()); !rest.isNull())
        return QLatin1String(kStoredProductFolder) + rest;
    const QString home = homeFolder();
    if (home != QLatin1String("/"))
        if (const QString rest = remainderAfter(clean, home); !rest.isNull())
            return QStringLiteral("~") + rest;
    return path;
}

bool makeFolder(const QString& path)
{
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    logMessage("Could not create folder %@", {path});
    return false;
}

QString privateTemporaryFolder()
{
    const QString path = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/Orvelle-") + QString::number(::geteuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        logMessage("Could not create temporary folder %@: %@", {path, QString::fromLocal8Bit(std::strerror(errno))});
        return {};
    }
    // Whether made now or found, the folder must be a real folder of ours that nobody else can use:
    // anyone who could write there could swap our temporary files.
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 077) != 0) {
        logMessage("Refused temporary folder %@: not a private folder of this user", {path});
        return {};
    }
    return path;
}

namespace {

QMutex processFolderMutex;
QString processFolder;

}  // namespace

QString processTemporaryFolder()
{
    QMutexLocker lock(&processFolderMutex);
    const QString parent = privateTemporaryFolder();
    if (parent.isEmpty())
        return {};
    // Made again when it was removed, or when the system's temporary folder changed since.
    if (!processFolder.isEmpty() && QFileInfo(processFolder).path() == parent && QFileInfo(processFolder).isDir())
        return processFolder;
    processFolder.clear();
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/session-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        logMessage("Could not create temporary folder in %@: %@", {parent, QString::fromLocal8Bit(std::strerror(errno))});
        return {};
    }
    processFolder = QFile::decodeName(pattern);
    return processFolder;
}

void removeProcessTemporaryFolderIfEmpty()
{
    QMutexLocker lock(&processFolderMutex);
    if (processFolder.isEmpty())
        return;
    // rmdir refuses a folder that still holds a file, which is then left for the next use.
    if (::rmdir(QFile::encodeName(processFolder).constData()) == 0 || errno == ENOENT)
        processFolder.clear();
}

}  // namespace foundation
