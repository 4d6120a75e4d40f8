/*
 * Builds the settings in three stages: a private file is parsed into a table of names and values,
 * non-blank environment values replace entries in that table, and the merged result is checked.
 * Checking happens only after merging, so a bad value in the file does no harm when the
 * environment overrides it. A file that is present but refused ends the load at once, whatever the
 * environment holds.
 */
#include "FlickrSettings.h"

#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FlickrAddressPolicy.h"
#include "foundation/Log.h"

namespace {

constexpr qint64 kMaximumFileSize = 64 * 1024;

// The file name doubles as the table key, so an environment value lands on the entry that the file
// would have filled.
struct Setting {
    const char* fileName;
    const char* environmentName;
};
constexpr Setting kAPIBase{"APIBaseAddress", "ORVELLE_FLICKR_API_BASE"};
constexpr Setting kAuthBase{"AuthBaseAddress", "ORVELLE_FLICKR_AUTH_BASE"};
constexpr Setting kWebBase{"WebBaseAddress", "ORVELLE_FLICKR_WEB_BASE"};
constexpr Setting kApplicationKey{"ApplicationKey", "ORVELLE_FLICKR_API_KEY"};
constexpr Setting kSharedSecret{"SharedSecret", "ORVELLE_FLICKR_SECRET"};
// The environment overlay walks this list; a setting left out of it could come from the file only.
constexpr Setting kAllSettings[] = {kAPIBase, kAuthBase, kWebBase, kApplicationKey, kSharedSecret};

// Reads the file only when it is a regular file of this user that no one else can read or write;
// nothing (and true) when there is no file.
bool readPrivateFile(const QString& path, QHash<QString, QString>& values)
{
    const QByteArray nativePath = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. O_NONBLOCK
    // keeps a FIFO at this path from blocking the open before the type check below can refuse it.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        foundation::logMessage("Cannot open photo-sharing settings %@: %s", {path, QString::fromLocal8Bit(std::strerror(errno))});
        return false;
    }
    struct stat info {};
    // Examines the open descriptor rather than the path, so the file checked is the file read. The
    // mask 077 covers all group and other bits: 0600 leaves 0 and passes, 0640 leaves 040 and is
    // refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0 ||
        info.st_size > kMaximumFileSize) {
        ::close(fd);
        foundation::logMessage("Photo-sharing settings %@ refused: they must be a small file of this user that only this user can read (mode 0600)", {path});
        return false;
    }
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor once opened; after a failed open it
    // must still be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& rawLine : lines) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first equals sign only, so "SharedSecret = a=b" gives the value "a=b". A
        // position of 0 means an empty name and is skipped like a line without a sign. When a name
        // occurs twice, the later line wins.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            foundation::logMessage("Photo-sharing settings %@: a line without a name and value is ignored", {path});
            continue;
        }
        values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return true;
}

bool isPlainToken(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Accepts 0x21 to 0x7e, the printable ASCII characters without the space; letters outside
        // ASCII are refused as well.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

std::optional<QUrl> baseAddress(const QHash<QString, QString>& values, const Setting& setting)
{
    const QUrl address(values.value(QLatin1String(setting.fileName)), QUrl::StrictMode);
    if (!FlickrAddressPolicy::isBaseAddress(address)) {
        foundation::logMessage("Photo-sharing setting %@ must be an HTTPS address with a host and nothing after it (HTTP only for a loopback address)",
                               {QString::fromLatin1(setting.fileName)});
        return std::nullopt;
    }
    QUrl base = address;
    // Leaves no path behind, not even a lone slash, so that callers can append their own.
    base.setPath(QString());
    return base;
}

}  // namespace

QString FlickrSettings::defaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/Orvelle/PhotoSharing.conf");
}

std::optional<FlickrSettings> FlickrSettings::load()
{
    // A variable set to an empty string counts as unset and selects the default path.
    const QString named = qEnvironmentVariable("ORVELLE_FLICKR_SETTINGS");
    return loadFromFile(named.isEmpty() ? defaultSettingsPath() : named);
}

std::optional<FlickrSettings> FlickrSettings::loadFromFile(const QString& path)
{
    QHash<QString, QString> values;
    if (!readPrivateFile(path, values))
        return std::nullopt;
    for (const Setting& setting : kAllSettings) {
        // Trimmed before the test, so a variable holding only blanks does not wipe out the file's
        // value.
        const QString fromEnvironment = qEnvironmentVariable(setting.environmentName).trimmed();
        if (!fromEnvironment.isEmpty())
            values.insert(QLatin1String(setting.fileName), fromEnvironment);
    }

    FlickrSettings settings;
    // All three are evaluated before any is tested, so one run logs every bad address.
    const auto api = baseAddress(values, kAPIBase);
    const auto auth = baseAddress(values, kAuthBase);
    const auto web = baseAddress(values, kWebBase);
    if (!api || !auth || !web)
        return std::nullopt;
    settings.apiBaseAddress = *api;
    settings.authBaseAddress = *auth;
    settings.webBaseAddress = *web;
    settings.applicationKey = values.value(QLatin1String(kApplicationKey.fileName));
    settings.sharedSecret = values.value(QLatin1String(kSharedSecret.fileName));
    // Stops at the first bad value, the key before the secret, and logs the setting's name but not
    // its content.
    for (const Setting* setting : {&kApplicationKey, &kSharedSecret}) {
        if (!isPlainToken(values.value(QLatin1String(setting->fileName)))) {
            foundation::logMessage("Photo-sharing setting %@ is missing or holds spaces or control characters",
                                   {QString::fromLatin1(setting->fileName)});
            return std::nullopt;
        }
    }
    return settings;
}
