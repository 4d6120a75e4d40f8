#include "RepairOrvellePresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "IFUserDefaults.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"

namespace {

// lstat: what is at the path itself, never what a link there leads to.
bool statNoFollow(const QString& path, struct stat& info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isLink(const QString& path)
{
    struct stat info {};
    return statNoFollow(path, info) && S_ISLNK(info.st_mode);
}

bool existsNoFollow(const QString& path)
{
    struct stat info {};
    return statNoFollow(path, info);
}

bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

RepairOrvellePresets::Layout RepairOrvellePresets::Layout::make(const QString& home, const QString& sandboxDataFolder,
                                                                 const QString& realDataFolder)
{
    Layout layout;
    layout.home = QDir::cleanPath(home);
    layout.productFolder = QDir::cleanPath(sandboxDataFolder + QStringLiteral("/Orvelle"));
    layout.outsideFolder = QDir::cleanPath(realDataFolder + QStringLiteral("/Orvelle"));
    return layout;
}

QString RepairOrvellePresets::Layout::linkDestination() const
{
    return QDir(QFileInfo(productFolder).path()).relativeFilePath(outsideFolder);
}

QString RepairOrvellePresets::Layout::backupName() const
{
    return QString::fromLatin1(kBackupFolderName);
}

QString RepairOrvellePresets::Layout::presetsFile() const
{
    return productFolder + QStringLiteral("/BorderPresets.plist");
}

std::optional<RepairOrvellePresets::Layout> RepairOrvellePresets::detectedLayout()
{
    const QString appId = qEnvironmentVariable("FLATPAK_ID");
    if (appId.isEmpty() || !QFileInfo::exists(QStringLiteral("/.flatpak-info")) || !foundation::isSafeFileName(appId))
        return std::nullopt;
    const QString home = QDir::cleanPath(foundation::homeFolder());
    const QString sandboxData = QDir::cleanPath(QFileInfo(foundation::productFolder()).path());
    // The application's own data folder: ~/.var/app/ID/data.
    if (sandboxData != home + QStringLiteral("/.var/app/") + appId + QStringLiteral("/data"))
        return std::nullopt;
    return Layout::make(home, sandboxData, home + QStringLiteral("/.local/share"));
}

bool RepairOrvellePresets::isOwnFolderInsideHome(const QString& path, const QString& home)
{
    struct stat info {};
    if (!statNoFollow(path, info) || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Inside the home folder even with every link on the way resolved.
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    return isInside(QFileInfo(path).canonicalFilePath(), canonicalHome);
}

bool RepairOrvellePresets::isLinkToOutside(const Layout& layout)
{
    if (!isLink(layout.productFolder))
        return false;
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(layout.productFolder).constData(), target, sizeof target);
    return length > 0 && size_t(length) < sizeof target &&
           QFile::decodeName(QByteArray(target, length)) == layout.linkDestination();
}

bool RepairOrvellePresets::isPresetsDirectoryPresent(const Layout& layout)
{
    return existsNoFollow(layout.productFolder);
}

bool RepairOrvellePresets::isPresetsDirectoryRepairable(const std::optional<Layout>& layout)
{
    return layout && isOwnFolderInsideHome(layout->outsideFolder, layout->home);
}

bool RepairOrvellePresets::hasCorrectPresetsDirectory(const Layout& layout)
{
    if (!existsNoFollow(layout.productFolder)) {
        foundation::logMessage("Old Preset Directory: %@\n", {layout.outsideFolder});
        return false;
    }
    if (isLinkToOutside(layout) && QFileInfo::exists(layout.outsideFolder + QStringLiteral("/BorderPresets.plist")))
        return true;
    if (!isOwnFolderInsideHome(layout.outsideFolder, layout.home)) {
        foundation::logMessage("Current Preset Directory: %@\n", {layout.productFolder});
        return true;
    }
    foundation::logMessage("Correct Preset Directory: %@\n", {layout.outsideFolder});
    return false;
}

bool RepairOrvellePresets::repairOrvelleApplicationSupport(const Layout& layout)
{
    auto link = [&] {
        foundation::logMessage("fixApplicationSupport: link: %@\n", {layout.outsideFolder});
        const QByteArray destination = QFile::encodeName(layout.linkDestination());
        if (::symlink(destination.constData(), QFile::encodeName(layout.productFolder).constData()) != 0) {
            foundation::logMessage("fixApplicationSupport: error: %@", {QString::fromLocal8Bit(strerror(errno))});
            return false;
        }
        return true;
    };
    if (!isOwnFolderInsideHome(layout.outsideFolder, layout.home)) {
        foundation::logMessage("fixApplicationSupport: ~/Library/Application Support/Orvelle, doesn't exist: %@\n",
                               {layout.outsideFolder});
        return true;
    }
    if (!existsNoFollow(layout.productFolder)) {
        // Nothing of the user's is moved: the folder above P is made when missing, then the link.
        if (!foundation::makeFolder(QFileInfo(layout.productFolder).path()))
            return false;
        return link();
    }
    struct stat info {};
    if (!statNoFollow(layout.productFolder, info) || !S_ISDIR(info.st_mode))
        return false;  // a link (right or not) or something else: left as it is
    const QString folder = QFileInfo(layout.productFolder).path();
    if (foundation::moveFileToUniqueName(layout.productFolder, folder, layout.backupName()).isEmpty())
        return false;
    return link();
}

void RepairOrvellePresets::recordDone(IFUserDefaults& defaults)
{
    defaults.setBool(true, QLatin1String(IFDefaultsKey::DoneSandBoxFix));
    defaults.synchronize();
}

RepairOrvellePresets::WorkerOutcome RepairOrvellePresets::examineAndRepair(const Layout& layout)
{
    if (hasCorrectPresetsDirectory(layout))
        return WorkerOutcome::Settled;
    if (isPresetsDirectoryPresent(layout))
        return WorkerOutcome::AskUser;
    return repairOrvelleApplicationSupport(layout) ? WorkerOutcome::Repaired : WorkerOutcome::Failed;
}

RepairOrvellePresets::WorkerOutcome RepairOrvellePresets::runWorkerStep(const Layout& layout, IFUserDefaults& defaults)
{
    const WorkerOutcome outcome = examineAndRepair(layout);
    if (outcome == WorkerOutcome::Settled || outcome == WorkerOutcome::Repaired)
        recordDone(defaults);
    return outcome;
}

bool RepairOrvellePresets::answerRepairQuestion(int returnCode, const Layout& layout, IFUserDefaults& defaults)
{
    if (returnCode == 1) {
        foundation::logMessage("Repair the Presets directory...\n");
        if (!repairOrvelleApplicationSupport(layout))
            return false;
        recordDone(defaults);
        return true;
    }
    if (returnCode == -1)
        recordDone(defaults);
    return false;
}
