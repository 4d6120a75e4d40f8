/*
 * Walks the system's and the user's colour profile folders and passes each file that parses as a
 * profile to a callback, which can stop the walk. The list form is the same walk with a callback
 * that collects and never stops it.
 */
#include "InstalledProfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace color {

QStringList InstalledProfiles::searchFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return {QStringLiteral("/usr/share/color/icc"), QStringLiteral("/usr/local/share/color/icc"),
            dataHome + QStringLiteral("/icc"), QDir::homePath() + QStringLiteral("/.color/icc")};
}

void InstalledProfiles::iterate(const std::function<bool(const ProfileInfo&)>& visit, const QStringList& folders)
{
    QStringList seenFolders;
    for (const QString& folder : folders) {
        // Empty for a folder that does not exist, and equal for two spellings or links that lead
        // to one folder, so such a folder is walked once.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seenFolders.contains(canonical))
            continue;
        seenFolders.append(canonical);
        QStringList paths;
        QDirIterator it(folder, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        // The iterator promises no order, so the paths are sorted before a file is opened.
        paths.sort();
        for (const QString& path : paths) {
            const ProfileInfo info = ProfileInfo::fromFile(path);
            // A false answer ends the whole walk, later folders included.
            if (info.isValid() && !visit(info))
                return;
        }
    }
}

QList<ProfileInfo> InstalledProfiles::list(const QStringList& folders)
{
    QList<ProfileInfo> result;
    iterate([&result](const ProfileInfo& info) {
        result.append(info);
        return true;
    }, folders);
    return result;
}

}  // namespace color
