#include "foundation/UniqueFileWriter.h"

#include "foundation/Log.h"
#include "foundation/SafeFileSteps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace foundation {

using namespace safefiles;

UniqueFileWriter::UniqueFileWriter(QString folder, QString fileName, UniqueNamer nameFor, int attempts)
    : m_folder(std::move(folder)), m_fileName(std::move(fileName)), m_nameFor(std::move(nameFor)), m_attempts(attempts)
{
}

UniqueFileWriter::~UniqueFileWriter()
{
    discard();
}

bool UniqueFileWriter::open()
{
    if (!isSafeFileName(m_fileName)) {
        logMessage("Refused file name %@", {m_fileName});
        return false;
    }
    // An unnamed file in the folder leaves nothing behind whatever stops the process; a hidden
    // temporary file serves where the file system has no unnamed files.
    m_fd = ::open(nativePath(m_folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_fd = createHiddenTemporary(m_folder, m_fileName, m_temporary);
    if (m_fd < 0) {
        logMessage("Could not write %@ in %@: %@", {m_fileName, m_folder, errorText(errno)});
        m_temporary.clear();
        return false;
    }
    return true;
}

void UniqueFileWriter::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(nativePath(m_temporary).constData());
    m_temporary.clear();
}

bool UniqueFileWriter::append(std::span<const std::span<const char>> pieces)
{
    if (m_failed || m_finished)
        return false;
    if (m_fd < 0 && !open()) {
        m_failed = true;
        return false;
    }
    if (!writeAllPieces(m_fd, pieces)) {
        logMessage("Could not write %@ in %@: %@", {m_fileName, m_folder, errorText(errno)});
        m_failed = true;
        discard();
        return false;
    }
    for (const std::span<const char>& piece : pieces)
        m_written += off_t(piece.size());
    // What is written starts on its way to the disk now, without waiting for it, so that the commit's
    // flush is left with the last pieces only. A few hundred kilobytes at a time: one request per small
    // piece would cost more than it saves. (Only a hint: the commit's fsync is what makes it durable.)
    constexpr off_t kWriteBackStep = 256 * 1024;
    if (m_written - m_writingBack >= kWriteBackStep) {
        ::sync_file_range(m_fd, m_writingBack, m_written - m_writingBack, SYNC_FILE_RANGE_WRITE);
        m_writingBack = m_written;
    }
    return true;
}

QString UniqueFileWriter::commit()
{
    if (m_finished) {
        logMessage("File %@ in %@ was already completed", {m_fileName, m_folder});
        return {};
    }
    m_finished = true;
    if (m_failed || (m_fd < 0 && !open()))
        return {};
    // Nothing may have the name before every byte is on the disk.
    if (::fsync(m_fd) != 0) {
        logMessage("Could not write %@ in %@: %@", {m_fileName, m_folder, errorText(errno)});
        discard();
        return {};
    }
    const QByteArray procPath = QByteArray("/proc/self/fd/") + QByteArray::number(m_fd);
    const QString written = takeUniqueName(m_folder, m_fileName, [&](const QString& path) {
        if (m_temporary.isEmpty())
            return ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, nativePath(path).constData(), AT_SYMLINK_FOLLOW) == 0;
        return renameWithoutReplacing(m_temporary, path);
    }, m_nameFor, m_attempts);
    if (written.isEmpty()) {
        discard();
        return {};
    }
    m_temporary.clear();  // it has the name now
    closeChecked(m_fd);
    m_fd = -1;
    syncFolderOf(written);
    return written;
}

}  // namespace foundation
