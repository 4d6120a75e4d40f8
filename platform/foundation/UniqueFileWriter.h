#pragma once
// A new file written a piece at a time that takes a free name only once it is complete and on disk, the
// way writeFileToUniqueName writes one (SafeFiles.h): the pieces go to an unnamed file in the folder (a
// hidden temporary file where the file system has none), which `commit` flushes to disk and then gives
// the first free name of "Name.ext", "Name (1).ext" … without ever replacing anything. A writer that is
// not committed, or whose commit fails, leaves nothing behind.
//
// Pieces can be handed over while the rest of the file is still being made (an encoder's bands as they
// are compressed): each append starts their way to the disk at once, so the commit waits only for what
// was written last. Appends and the commit must not overlap; they may come from different threads.
#include "foundation/SafeFiles.h"

#include <QString>

#include <span>
#include <sys/types.h>

namespace foundation {

class UniqueFileWriter {
public:
    // Nothing is created before the first append (or an empty file's commit). At most `attempts` names
    // are tried; 1 takes the name itself or nothing, without a log line when it is taken.
    UniqueFileWriter(QString folder, QString fileName, UniqueNamer nameFor = numberedFileName,
                     int attempts = kMaximumUniqueNameAttempts);
    ~UniqueFileWriter();
    UniqueFileWriter(const UniqueFileWriter&) = delete;
    UniqueFileWriter& operator=(const UniqueFileWriter&) = delete;

    // Writes the pieces after those before. False (logged once) when the file cannot be created or
    // written; every later append and the commit then fail too, without writing anything.
    bool append(std::span<const std::span<const char>> pieces);

    // Flushes the file to disk, gives it its name and answers the path; empty (logged) on failure, which
    // leaves no file. Once only.
    QString commit();

private:
    bool open();
    void discard();

    QString m_folder;
    QString m_fileName;
    UniqueNamer m_nameFor;
    int m_attempts;
    int m_fd = -1;
    off_t m_written = 0;     // bytes appended
    off_t m_writingBack = 0; // bytes whose writing to disk was started
    QString m_temporary;  // the hidden temporary file's path; empty for an unnamed file
    bool m_failed = false;
    bool m_finished = false;
};

}  // namespace foundation
