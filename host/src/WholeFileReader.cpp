/*
 * Reads a regular file into one buffer, in fixed pieces that the shared pool's threads fetch with
 * positioned reads. The size taken beforehand lays out the buffer; taken again afterwards, it
 * decides whether the pieces stand or a plain sequential read replaces them.
 */
#include "WholeFileReader.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ThreadPool.h"

namespace {

constexpr qsizetype kPiece = qsizetype(256) << 10;

// `length` bytes at `offset`, or false.
bool readFully(int fd, char* into, qsizetype length, off_t offset)
{
    while (length > 0) {
        // pread() leaves the descriptor's position alone, so the threads can share one descriptor.
        // It may return less than asked, hence the loop.
        const ssize_t got = ::pread(fd, into, std::size_t(length), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        length -= got;
        offset += got;
    }
    return true;
}

std::optional<QByteArray> readOrdinarily(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return data;
}

}  // namespace

std::optional<QByteArray> WholeFileReader::read(const QString& path)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the check for a
    // regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat before {};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) ||
        before.st_size > std::numeric_limits<qsizetype>::max() / 2) {
        ::close(fd);
        return std::nullopt;
    }
    const auto size = qsizetype(before.st_size);
    QByteArray data(size, Qt::Uninitialized);
    std::atomic<bool> failed{false};
    // Rounded up: 600 KiB makes three pieces, the last of 88 KiB, and an empty file none.
    const int pieces = int((size + kPiece - 1) / kPiece);
    foundation::ThreadPool::shared().run(pieces, [&](int piece) {
        const qsizetype offset = qsizetype(piece) * kPiece;
        if (!failed.load(std::memory_order_relaxed) &&
            !readFully(fd, data.data() + offset, std::min(kPiece, size - offset), off_t(offset)))
            failed.store(true, std::memory_order_relaxed);
    });
    struct stat after {};
    const bool unchanged = ::fstat(fd, &after) == 0 && after.st_size == before.st_size;
    ::close(fd);
    // Checked before `failed`, since a file that shrank also makes a piece come up short.
    if (!unchanged)
        return readOrdinarily(path);
    if (failed.load())
        return std::nullopt;
    return data;
}
