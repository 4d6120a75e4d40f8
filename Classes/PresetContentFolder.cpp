/*
 * Places pictures that come with presets into the content folder and reads back those a preset
 * being exported may carry. Writing runs through one chain: name and extension, then the bytes,
 * then the folders, and the first refusal ends it with an empty path. Reading for an export
 * follows links to the real file first, decides by where that file lies, and then puts its bytes
 * through the same picture test as writing. No state is kept between calls, so each call looks at
 * the disk afresh.
 */
#include "PresetContentFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "IFImageObject.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageSource.h"
#include "foundation/BoundedRead.h"

namespace {

// lstat describes a link itself rather than what it points to, so a link to a folder fails here
// where stat would accept it.
bool isRealFolder(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the real path `real` lies inside the content folder's real path.
bool isInContentFolder(const QString& real)
{
    const QString content = QFileInfo(PresetContentFolder::path()).canonicalFilePath();
    // The added slash keeps a sibling such as "Content2/a.png" from matching "Content". The
    // emptiness test matters because a missing content folder has an empty canonical path, and the
    // prefix would then be "/", which every absolute path starts with.
    return !content.isEmpty() && real.startsWith(content + QLatin1Char('/'));
}

// True when the real path `real` is one of the files the user added to the content library.
bool isAddedByUser(const QString& real)
{
    const QStringList added = IFImageObject::userAddedFilenames();
    return std::any_of(added.begin(), added.end(), [&](const QString& path) { return QFileInfo(path).canonicalFilePath() == real; });
}

// Creates the folder when nothing is there; true when a real folder is there afterwards.
bool ensureRealFolder(const QString& path)
{
    // EEXIST may mean a folder, a file or a link, so the check below decides. mkdir makes one
    // level only, so the parent must already be there.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
        return false;
    return isRealFolder(path);
}

}  // namespace

QString PresetContentFolder::path()
{
    return IFImageObject::contentFolder();
}

bool PresetContentFolder::isAcceptableName(const QString& name)
{
    return foundation::isSafeFileName(name) && !name.startsWith(QLatin1Char('.'));
}

bool PresetContentFolder::hasImageExtension(const QString& fileName)
{
    static const QStringList extensions{"jpg", "jpeg", "png", "tif", "tiff", "psd", "gif", "webp", "heic"};
    // Only the part after the last dot counts: "a.png.TIF" gives "tif" and passes, while "picture"
    // gives an empty suffix and fails.
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

bool PresetContentFolder::isAcceptableImageData(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaximumImageBytes)
        return false;
    const auto source = imageio::ImageSource::createWithData(data);
    if (!source)
        return false;
    // A missing property converts to 0 and is refused below. The product is taken in 64 bits,
    // since 70000 x 70000 is 4,900,000,000 and would overflow 32.
    const QVariantMap properties = source->propertiesAtIndex(0);
    const qint64 width = properties.value(QStringLiteral("PixelWidth")).toLongLong();
    const qint64 height = properties.value(QStringLiteral("PixelHeight")).toLongLong();
    if (width <= 0 || height <= 0 || width * height > imageio::ImageSource::maximumPixelCount())
        return false;
    // Readable dimensions don't prove readable pixels, so a small thumbnail must also come out.
    return !source->createThumbnailAtIndex(0, 16, false).isNull();
}

QString PresetContentFolder::subfolder(const QString& folderName)
{
    if (!isAcceptableName(folderName)) {
        foundation::logMessage("Refused content folder name %@", {folderName});
        return {};
    }
    const QString content = path();
    // The product folder may itself be a link (a sandbox container's); the content folder and its
    // subfolders may not.
    if (!foundation::makeFolder(QFileInfo(content).absolutePath()) || !ensureRealFolder(content)) {
        foundation::logMessage("Could not create folder %@", {content});
        return {};
    }
    const QString folder = content + QLatin1Char('/') + folderName;
    if (!ensureRealFolder(folder)) {
        foundation::logMessage("Could not create folder %@", {folder});
        return {};
    }
    return folder;
}

QString PresetContentFolder::targetPath(const QString& folderName, const QString& fileName)
{
    if (!isAcceptableName(folderName) || !isAcceptableName(fileName))
        return {};
    return path() + QLatin1Char('/') + folderName + QLatin1Char('/') + fileName;
}

bool PresetContentFolder::isRegularFile(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString PresetContentFolder::writeImage(const QString& folderName, const QString& fileName, const QByteArray& data)
{
    // The folder is made only after the name and bytes pass, so a refused picture leaves no new
    // empty subfolder behind.
    if (!isAcceptableName(fileName) || !hasImageExtension(fileName)) {
        foundation::logMessage("Refused picture name %@", {fileName});
        return {};
    }
    if (!isAcceptableImageData(data)) {
        foundation::logMessage("Refused picture %@: not a readable image within the size limits", {fileName});
        return {};
    }
    const QString folder = subfolder(folderName);
    if (folder.isEmpty())
        return {};
    if (!foundation::writeNewFileAtomically(folder, fileName, data))
        return {};
    return folder + QLatin1Char('/') + fileName;
}

QByteArray PresetContentFolder::readImageFile(const QString& path)
{
    QFile file(path);
    const QFileInfo info(path);
    // Only regular files: a device or pipe is never read.
    if (!info.isFile() || info.size() > kMaximumImageBytes || !file.open(QIODevice::ReadOnly))
        return {};
    // One byte beyond the limit is requested so that a file that grew after the size check shows
    // up as 67,108,865 bytes and is refused, not cut short.
    const QByteArray data = foundation::readAtMost(file, kMaximumImageBytes + 1);
    return data.size() > kMaximumImageBytes ? QByteArray() : data;
}

PresetContentFolder::ExportablePicture PresetContentFolder::readExportablePicture(const QString& path)
{
    ExportablePicture result;
    const QFileInfo info(path);
    // A link whose target is gone also counts as not existing, so it isn't reported as left out.
    if (!info.exists())
        return result;
    // Links are followed to the file itself, so a link in the content folder to a file elsewhere is a
    // file elsewhere.
    const QString real = info.canonicalFilePath();
    const auto leaveOut = [&](const QString& why) {
        foundation::logMessage("Left out of the preset export: %@ (%@)", {path, why});
        result.leftOut = true;
        return result;
    };
    if (!isInContentFolder(real) && !isAddedByUser(real))
        return leaveOut(QStringLiteral("neither in the content folder nor added to the content library"));
    const QByteArray data = readImageFile(real);
    // An unreadable or oversized file arrives here as empty data, which the picture test refuses,
    // so it too is marked as left out.
    if (!isAcceptableImageData(data))
        return leaveOut(QStringLiteral("not a readable picture within the size limits"));
    result.data = data;
    return result;
}
