/*
 * Replaces, creates, moves and copies files and folders, and checks names and paths before they
 * are used. Operations that look for a free name pass a creating step to takeUniqueName, which
 * tries numbered names until one is not taken. Tree copies work on descriptors of open folders:
 * copyEntryAt examines one entry and passes it to copyFileAt or copyFolderAt, and the latter comes
 * back to copyEntryAt for its contents. Failures inside a tree are gathered into one result while
 * the remaining entries are still copied.
 */
#include "foundation/SafeFiles.h"

#include "foundation/Log.h"
#include "foundation/SafeFileSteps.h"
#include "foundation/UniqueFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace foundation {

using namespace safefiles;

namespace {

// Deeper trees than this are not copied; it also stops a tree that contains itself.
constexpr int kMaximumCopyDepth = 256;

// Compares text only, so both paths should be canonical. The added slash keeps "/a/bc" from
// counting as inside "/a/b"; the root has its own case because adding a slash to it would give
// "//".
bool isInside(const QString& path, const QString& base)
{
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

bool copyFileData(int in, int out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(out, buffer, got))
            return false;
    }
}

// Copies one regular file between open folders. An existing destination is kept (true).
bool copyFileAt(int sourceDir, const char* name, int destinationDir, const char* destinationName, mode_t mode)
{
    // The entry may have become a symbolic link since copyEntryAt examined it; O_NOFOLLOW makes
    // the open fail then.
    const int in = ::openat(sourceDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        logMessage("Could not read %@: %@", {QFile::decodeName(name), errorText(errno)});
        return false;
    }
    // O_EXCL makes the check for an existing file and the creation one step. The mask passes on
    // the read, write and execute bits but not set-user-ID, set-group-ID or sticky, and the umask
    // still applies.
    const int out = ::openat(destinationDir, destinationName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (out < 0) {
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(in);
        if (error == EEXIST)
            return true;
        logMessage("Could not create %@: %@", {QFile::decodeName(name), errorText(error)});
        return false;
    }
    const bool copied = copyFileData(in, out);
    const int error = errno;
    ::close(in);
    const bool closed = closeChecked(out);
    if (copied && closed)
        return true;
    ::unlinkat(destinationDir, destinationName, 0);  // our own partial file, never a file that was there before
    logMessage("Could not copy %@: %@", {QFile::decodeName(name), errorText(error)});
    return false;
}

// Declared ahead because copyEntryAt and copyFolderAt call each other.
bool copyFolderAt(int sourceDir, int destinationDir, int depth);

// Opens (creating when missing) the destination folder `name` inside `destinationDir`; a symbolic
// link or a file in its place is refused.
int openOrMakeFolderAt(int destinationDir, const char* name)
{
    // EEXIST does not tell what holds the name. The open below settles it, since it accepts
    // nothing but a real folder.
    if (::mkdirat(destinationDir, name, 0777) != 0 && errno != EEXIST)
        return -1;
    return ::openat(destinationDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool copyEntryAt(int sourceDir, const char* name, int destinationDir, const char* destinationName, int depth)
{
    struct stat info;
    // Describes a symbolic link itself and not its target, so that links reach the skipping branch
    // below.
    if (::fstatat(sourceDir, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        logMessage("Could not read %@: %@", {QFile::decodeName(name), errorText(errno)});
        return false;
    }
    if (S_ISREG(info.st_mode))
        return copyFileAt(sourceDir, name, destinationDir, destinationName, info.st_mode);
    if (!S_ISDIR(info.st_mode)) {
        // Links could point anywhere and special files are not content: neither is copied.
        logMessage("Skipped %@: not a regular file or folder", {QFile::decodeName(name)});
        return true;
    }
    // The item asked for has depth 0 and each folder level adds one. A folder at depth 255 is
    // still copied with its files, while a folder at depth 256 is refused and makes the result
    // false.
    if (depth >= kMaximumCopyDepth) {
        logMessage("Skipped %@: folders nested too deeply", {QFile::decodeName(name)});
        return false;
    }
    const int sub = ::openat(sourceDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
        logMessage("Could not read %@: %@", {QFile::decodeName(name), errorText(errno)});
        return false;
    }
    const int destinationSub = openOrMakeFolderAt(destinationDir, destinationName);
    if (destinationSub < 0) {
        logMessage("Could not create folder %@: %@", {QFile::decodeName(name), errorText(errno)});
        ::close(sub);
        return false;
    }
    const bool ok = copyFolderAt(sub, destinationSub, depth + 1);
    ::close(sub);
    ::close(destinationSub);
    return ok;
}

bool copyFolderAt(int sourceDir, int destinationDir, int depth)
{
    // closedir also closes the descriptor given to fdopendir. The duplicate takes that role, so
    // sourceDir stays open for copying the entries and for the caller to close.
    const int listFd = ::dup(sourceDir);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    // The names are gathered and the listing closed before any entry is copied, so that a deep
    // tree does not hold one more descriptor open for each level.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(listing);
    bool ok = true;
    // The call stands before `&& ok` so that it runs even after an earlier entry has failed.
    for (const QByteArray& name : names)
        ok = copyEntryAt(sourceDir, name.constData(), destinationDir, name.constData(), depth) && ok;
    return ok;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A path ending in a slash, such as "folder/", has no file name.
    if (name.isEmpty()) {
        logMessage("Could not write %@: no file name", {path});
        return false;
    }
    const QString folder = info.absolutePath();
    QString temporary;
    // The temporary file shares the destination's folder because a rename cannot cross file
    // systems.
    const int fd = createHiddenTemporary(folder, name, temporary);
    if (fd < 0) {
        logMessage("Could not write %@: %@", {path, errorText(errno)});
        return false;
    }
    struct stat existing;
    // The permission bits are set before the rename, so the file does not appear under its final
    // name with other bits first. When no regular file is there, the new file keeps the mode it
    // was created with.
    if (::stat(nativePath(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an empty or partial file.
    bool ok = writeAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    int error = errno;
    // The close comes first in the expression so that the descriptor is released even when writing
    // failed.
    ok = closeChecked(fd) && ok;
    // The rename swaps the files in one step: another process opening the path gets the old
    // content or the new, not a mixture.
    if (ok && ::rename(nativePath(temporary).constData(), nativePath(path).constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(nativePath(temporary).constData());
        logMessage("Could not write %@: %@", {path, errorText(error)});
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool createFileExclusively(const QString& path, const QByteArray& contents)
{
    // Writes under the final name from the start, so others can see the file while it is being
    // filled. A failed open is not logged here: errno goes back to the caller, and takeUniqueName
    // needs it to tell a taken name from a real error.
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, contents.constData(), contents.size());
    const int error = errno;
    if (closeChecked(fd) && written)
        return true;
    ::unlink(nativePath(path).constData());
    logMessage("Could not write %@: %@", {path, errorText(error)});
    // Set last, because both the unlink and the logging above may change errno.
    errno = error == EEXIST ? EIO : error;  // callers read EEXIST as "name taken"
    return false;
}

QString numberedFileName(const QString& fileName, int n)
{
    if (n <= 0)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Covers no dot at all (-1) and a leading dot (0): ".profile" with n = 1 gives ".profile (1)".
    if (dot <= 0)
        return QStringLiteral("%1 (%2)").arg(fileName).arg(n);
    // Only the last dot counts, so "a.tar.gz" with n = 2 gives "a.tar (2).gz".
    return QStringLiteral("%1 (%2)%3").arg(fileName.left(dot)).arg(n).arg(fileName.mid(dot));
}

QString createUniqueFile(const QString& folder, const QString& fileName, const QByteArray& contents)
{
    return takeUniqueName(folder, fileName, [&](const QString& path) { return createFileExclusively(path, contents); },
                          numberedFileName, kMaximumUniqueNameAttempts);
}

QString writeFileToUniqueName(const QString& folder, const QString& fileName, const QByteArray& data)
{
    return writeFileToUniqueName(folder, fileName, data, numberedFileName);
}

namespace {

// The bytes go to a file of their own that takes the first free name of `attempts` only once complete.
QString writeCompleteFile(const QString& folder, const QString& fileName, std::span<const std::span<const char>> pieces,
                          const UniqueNamer& nameFor, int attempts)
{
    UniqueFileWriter writer(folder, fileName, nameFor, attempts);
    // An empty file is created by the commit.
    if (!pieces.empty() && !writer.append(pieces))
        return {};
    return writer.commit();
}

}  // namespace

QString writeFileToUniqueName(const QString& folder, const QString& fileName, const QByteArray& data, const UniqueNamer& nameFor)
{
    // A view of the caller's bytes, not a copy; `data` must stay unchanged until the call returns.
    const std::span<const char> whole(data.constData(), std::size_t(data.size()));
    return writeCompleteFile(folder, fileName, {&whole, 1}, nameFor, kMaximumUniqueNameAttempts);
}

QString writePiecesToUniqueName(const QString& folder, const QString& fileName, std::span<const std::span<const char>> pieces)
{
    return writeCompleteFile(folder, fileName, pieces, numberedFileName, kMaximumUniqueNameAttempts);
}

bool writeNewFileAtomically(const QString& folder, const QString& fileName, const QByteArray& data)
{
    const std::span<const char> whole(data.constData(), std::size_t(data.size()));
    // With a single attempt n is only ever 0, for which numberedFileName gives the name unchanged.
    // A taken name therefore yields an empty path and not a numbered file.
    return !writeCompleteFile(folder, fileName, {&whole, 1}, numberedFileName, 1).isEmpty();
}

QString moveFileToUniqueName(const QString& path, const QString& folder, const QString& fileName)
{
    // Renaming moves no content, so a target folder on another file system fails with EXDEV, which
    // ends the search at the first name.
    return takeUniqueName(folder, fileName, [&](const QString& candidate) { return renameWithoutReplacing(path, candidate); },
                          numberedFileName, kMaximumUniqueNameAttempts);
}

QString createUniqueFolder(const QString& folder, const QString& folderName)
{
    // mkdir fails with EEXIST whatever kind of item holds the name, which is what the search needs
    // to go on.
    return takeUniqueName(folder, folderName, [](const QString& path) { return ::mkdir(nativePath(path).constData(), 0777) == 0; },
                          numberedFileName, kMaximumUniqueNameAttempts);
}

bool isSafeFileName(const QString& name)
{
    // A backslash is an ordinary character in a file name here and is accepted; safeFileNameBase
    // is stricter about it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(0));
}

QString safeFileNameBase(const QString& name)
{
    constexpr qsizetype kMaximumBytes = 200;
    QString base;
    base.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            base.append(QLatin1Char('-'));
        else if (c.category() != QChar::Other_Control)
            base.append(c);
    }
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    // Removing dots can bring blanks to the front: ".. photo" becomes " photo" and only then
    // "photo".
    base = base.trimmed();
    // The limit is in UTF-8 bytes, not characters: 150 letters "é" take 300 bytes and are cut to
    // 100. A character stored as a surrogate pair goes as a whole, since half of one is not valid
    // text.
    while (base.toUtf8().size() > kMaximumBytes)
        base.chop(base.back().isLowSurrogate() ? 2 : 1);
    return isSafeFileName(base) ? base : QString();
}

QString confinedPath(const QString& folder, const QString& relativePath)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (base.isEmpty()) {
        logMessage("Refused path %@: folder %@ does not exist", {relativePath, folder});
        return {};
    }
    // Splitting leaves an empty component for a leading, doubled or trailing slash, so "/etc",
    // "a//b" and "a/" are all refused below. An empty relative path is one empty component and is
    // refused too.
    const QStringList components = relativePath.split(QLatin1Char('/'));
    for (const QString& component : components) {
        if (!isSafeFileName(component)) {
            logMessage("Refused path %@ inside %@", {relativePath, folder});
            return {};
        }
    }
    QString current = base;
    for (qsizetype i = 0; i < components.size(); ++i) {
        // The root already ends in a slash, so it is dropped here to avoid "//name".
        const QString candidate = (current == QLatin1String("/") ? QString() : current) + QLatin1Char('/') + components[i];
        struct stat info;
        if (::lstat(nativePath(candidate).constData(), &info) != 0) {
            // Nothing exists from here on, so no link can redirect the rest.
            QStringList rest = components.mid(i);
            // For "a/b/c" where only "a" exists, the candidate ends in "a/b" and the remaining "c"
            // is added unexamined.
            return candidate + (rest.size() > 1 ? QLatin1Char('/') + rest.mid(1).join(QLatin1Char('/')) : QString());
        }
        if (S_ISLNK(info.st_mode)) {
            // The target is resolved through any further links. A link to nothing gives an empty
            // path and is refused, since where it leads cannot be checked.
            const QString target = QFileInfo(candidate).canonicalFilePath();
            if (target.isEmpty() || !isInside(target, base)) {
                logMessage("Refused path %@: it leads out of %@", {relativePath, folder});
                return {};
            }
            // The walk goes on from the target, so the following components are examined where
            // they really are and the answer does not contain the link.
            current = target;
        } else {
            current = candidate;
        }
    }
    return current;
}

bool copyItemWithoutReplacing(const QString& sourcePath, const QString& destinationPath)
{
    // "Folder/" names the folder itself.
    const QString source = QDir::cleanPath(sourcePath);
    const QString destination = QDir::cleanPath(destinationPath);
    struct stat info;
    if (::lstat(nativePath(source).constData(), &info) != 0) {
        logMessage("Could not read %@: %@", {source, errorText(errno)});
        return false;
    }
    // Inside a tree such an item is skipped and counts as success, but here it is the very thing
    // asked for, so the answer is false.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        logMessage("Skipped %@: not a regular file or folder", {source});
        return false;
    }
    const QFileInfo destinationInfo(destination);
    const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
    // The destination may not exist yet, so only its parent can be made canonical; the last name
    // is added to it for the comparison below.
    const QString destinationParent = destinationInfo.absoluteDir().canonicalPath();
    if (destinationParent.isEmpty()) {
        logMessage("Could not copy to %@: its folder does not exist", {destination});
        return false;
    }
    // Copying "/data/a" to "/data/a/b" would make the walk meet its own output. Canonical paths
    // reveal this even when the destination is reached through a link.
    if (S_ISDIR(info.st_mode) && isInside(destinationParent + QLatin1Char('/') + destinationInfo.fileName(), sourceCanonical)) {
        logMessage("Could not copy %@ into itself", {source});
        return false;
    }
    // copyEntryAt takes an open folder and a name, so the parents are opened and not the items.
    // Links in the folders above are followed; the item itself is not.
    const int sourceParentFd = ::open(nativePath(QFileInfo(source).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int destinationParentFd = ::open(nativePath(destinationParent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = false;
    if (sourceParentFd >= 0 && destinationParentFd >= 0)
        ok = copyEntryAt(sourceParentFd, nativePath(QFileInfo(source).fileName()).constData(), destinationParentFd,
                         nativePath(destinationInfo.fileName()).constData(), 0);
    // One parent may have opened while the other failed, so each is closed on its own.
    if (sourceParentFd >= 0)
        ::close(sourceParentFd);
    if (destinationParentFd >= 0)
        ::close(destinationParentFd);
    // The entry that failed may have its own log line already; this one names the whole copy it
    // belonged to.
    if (!ok)
        logMessage("Could not copy %@ to %@", {source, destination});
    return ok;
}

}  // namespace foundation
