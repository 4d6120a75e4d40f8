#pragma once
// The system-level steps the safe file operations are built from (SafeFiles.h, UniqueFileWriter.h):
// each answers false or -1 with errno set, and none logs unless it says so.
#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

namespace foundation::safefiles {

QString errorText(int error);
QByteArray nativePath(const QString& path);

// Creates a new hidden temporary file ".NAME.xxxxxxxx.tmp" in `folder` for writing and answers its
// descriptor (-1 with errno set on failure) and its path.
int createHiddenTemporary(const QString& folder, const QString& name, QString& path);

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, const char* data, qsizetype length);
// Writes every byte of the pieces in order, as many pieces a call as the system takes, retrying short
// writes and interruptions.
bool writeAllPieces(int fd, std::span<const std::span<const char>> pieces);

// Closes and keeps the first error: a failed close can be the first sign of a failed write.
bool closeChecked(int fd);

void syncFolderOf(const QString& path);

// Gives the file at `source` the name `path` unless something already has it (errno EEXIST then).
bool renameWithoutReplacing(const QString& source, const QString& path);

// Takes the first free name of `fileName` in `folder` ("Name", then the names `nameFor` gives for
// n = 1, 2 …, at most `attempts` of them) with `create`, which must fail with errno EEXIST when a name is
// taken, and answers the path taken. Empty (logged) when a name is not safe, `create` fails otherwise,
// or no name was free.
QString takeUniqueName(const QString& folder, const QString& fileName, const std::function<bool(const QString& path)>& create,
                       const std::function<QString(const QString& fileName, int n)>& nameFor, int attempts);

}  // namespace foundation::safefiles
