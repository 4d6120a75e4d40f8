/*
 * Creates, fills, closes and names files through direct system calls, with errno carrying the
 * reason for a failure. A caller can open a hidden temporary file, fill it with one of the two
 * write loops and close it before giving it its final name. The search for a free name leaves the
 * actual creation to a callback and goes by errno alone: EEXIST moves on to the next name, any
 * other error ends the search.
 */
#include "foundation/SafeFileSteps.h"

#include "foundation/Log.h"
#include "foundation/SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace foundation::safefiles {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

int createHiddenTemporary(const QString& folder, const QString& name, QString& path)
{
    int fd = -1;
    // Only a clash with an existing name is worth another random number. Any other error ends the
    // loop at once, with errno still as open left it.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = QStringLiteral("%1/.%2.%3.tmp").arg(folder, name).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

bool writeAll(int fd, const char* data, qsizetype length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

bool writeAllPieces(int fd, std::span<const std::span<const char>> pieces)
{
    // The entries are changed as bytes go out, so they are built here and the caller's pieces stay
    // as they are. Empty pieces are left out.
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const std::span<const char>& piece : pieces)
        if (!piece.empty())
            vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
    std::size_t next = 0;
    while (next < vectors.size()) {
        const int count = int(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        const ssize_t written = ::writev(fd, vectors.data() + next, count);
        if (written < 0 && errno == EINTR)
            continue;
        // Without this a call that wrote nothing would be repeated forever. It sets no errno of
        // its own, so EIO stands in.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        // With pieces of 10 and 20 bytes and 15 written, the first is passed over and the second
        // starts 5 bytes further on with 15 left.
        for (std::size_t left = std::size_t(written); left > 0;) {
            iovec& vector = vectors[next];
            if (left >= vector.iov_len) {
                left -= vector.iov_len;
                ++next;
            } else {
                vector.iov_base = static_cast<char*>(vector.iov_base) + left;
                vector.iov_len -= left;
                left = 0;
            }
        }
    }
    return true;
}

bool closeChecked(int fd)
{
    // On Linux the descriptor is released even when close is interrupted. Closing it again could
    // hit a file another thread has just opened under the same number.
    return ::close(fd) == 0 || errno == EINTR;
}

void syncFolderOf(const QString& path)
{
    // Flushing a file does not flush its entry in the folder, so a new name could be lost in a
    // crash without this.
    const int dirFd = ::open(nativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

QString takeUniqueName(const QString& folder, const QString& fileName, const std::function<bool(const QString& path)>& create,
                       const std::function<QString(const QString& fileName, int n)>& nameFor, int attempts)
{
    if (!isSafeFileName(fileName)) {
        logMessage("Refused file name %@", {fileName});
        return {};
    }
    for (int n = 0; n < attempts; ++n) {
        const QString name = nameFor(fileName, n);
        if (!isSafeFileName(name)) {
            logMessage("Refused file name %@", {name});
            return {};
        }
        const QString path = folder + QLatin1Char('/') + name;
        if (create(path))
            return path;
        // This reads what `create` left in errno, so a callback that cleans up after a failure
        // must set errno last.
        if (errno != EEXIST) {
            logMessage("Could not create %@: %@", {path, errorText(errno)});
            return {};
        }
    }
    if (attempts > 1)
        logMessage("No free name for %@ in %@", {fileName, folder});
    return {};
}

// Gives the file at `source` the name `path` unless something already has it (errno EEXIST then).
// Where the file system cannot rename without replacing, a hard link does the same.
bool renameWithoutReplacing(const QString& source, const QString& path)
{
    const QByteArray from = nativePath(source), to = nativePath(path);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1u /* RENAME_NOREPLACE */) == 0)
        return true;
    // EINVAL and ENOSYS mean that the flag or the call is not supported, so the link is tried.
    // Other errors, EEXIST among them, are the answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

}  // namespace foundation::safefiles
