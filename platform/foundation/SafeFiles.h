#pragma once
// File operations that never overwrite by accident, never follow a symbolic link out of a folder
// and never leave a half-written file behind. Every failure is logged and reported as false or an
// empty path; nothing throws.
#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

namespace foundation {

// Replaces the file at `path` with `data` as one step: the bytes go to a new file in the same folder,
// are flushed to disk, and only then renamed over the destination. On failure the old file (if any)
// is untouched and no temporary file remains. A replaced file keeps its permission bits.
bool writeFileAtomically(const QString& path, const QByteArray& data);

// Creates `path` with `contents`, failing when anything (a file, a folder, a symbolic link) is
// already there. The new file has mode 0666 less the umask.
bool createFileExclusively(const QString& path, const QByteArray& contents = {});

// "photo.jpg" with n = 2 gives "photo (2).jpg"; a name without an extension gets the number at the
// end ("Notes (2)"); n = 0 gives the name unchanged. A leading dot does not start an extension.
QString numberedFileName(const QString& fileName, int n);

// How many names a unique name is looked for among before giving up.
inline constexpr int kMaximumUniqueNameAttempts = 10000;

// Creates a new file in `folder` named `fileName`, or "Name (1).ext", "Name (2).ext" … when taken,
// and answers the path it created (empty on failure). Each candidate is taken with an exclusive
// create, so two processes racing for the same name never get the same file.
QString createUniqueFile(const QString& folder, const QString& fileName, const QByteArray& contents = {});
// Writes `data` as a new file in `folder` named `fileName`, or "Name (1).ext" … when taken, and answers
// the path it wrote (empty on failure). The name appears only once the file is complete and on disk:
// the bytes go to an unnamed (or hidden temporary) file first, which then takes the first free name
// without ever replacing anything, so an interrupted write leaves no empty or partial file under the
// name. Anything already holding a name, a symbolic link included, makes it take the next one.
QString writeFileToUniqueName(const QString& folder, const QString& fileName, const QByteArray& data);
// The same with the names made by `nameFor(fileName, n)` for n = 0, 1, 2 … (each must be a safe name).
using UniqueNamer = std::function<QString(const QString& fileName, int n)>;
QString writeFileToUniqueName(const QString& folder, const QString& fileName, const QByteArray& data, const UniqueNamer& nameFor);
// The same with the file's bytes given as pieces written one after the other (an encoder's own buffers),
// so that they need not be joined in memory first. UniqueFileWriter.h takes them as they are made.
QString writePiecesToUniqueName(const QString& folder, const QString& fileName, std::span<const std::span<const char>> pieces);
// Writes `data` as the new file `fileName` in `folder`, which appears only once complete; false when
// anything, a symbolic link included, already has the name, which is never replaced. Without a log
// line when the name was taken.
bool writeNewFileAtomically(const QString& folder, const QString& fileName, const QByteArray& data);
// Moves the file (or folder) at `path` into `folder` as `fileName`, or "Name (1).ext" … when taken, and
// answers its new path (empty on failure). Nothing is ever replaced: each candidate name is taken by a
// rename that refuses an existing name.
QString moveFileToUniqueName(const QString& path, const QString& folder, const QString& fileName);
// The same for a new, empty folder (mode 0777 less the umask).
QString createUniqueFolder(const QString& folder, const QString& folderName);

// True when `name` can be used as one path component: not empty, not "." or "..", and without a
// path separator or NUL character.
bool isSafeFileName(const QString& name);
// A name given by a user (a photo's, a version's) made one safe component to name a file by: path
// separators ("/", "\\") become "-", control characters go, surrounding blanks and leading dots are
// dropped and the length is bounded (200 bytes, room for " (n)" and an extension); empty when nothing
// usable is left.
QString safeFileNameBase(const QString& name);

// The absolute path of `relativePath` inside `folder`, or an empty string when the relative path
// could leave the folder: absolute paths, "." or ".." components, empty components, NUL characters,
// or a symbolic link already present along the way that points outside. `folder` must exist; the
// answer is built on its canonical path. Missing parts of the relative path are allowed (the
// caller may be about to create them).
QString confinedPath(const QString& folder, const QString& relativePath);

// Copies the file or folder tree at `source` to `destination` without ever following a symbolic link
// and without replacing anything: files that already exist at the destination are kept and skipped,
// existing folders are merged into, and symbolic links and special files in the source are skipped.
// Answers false when the source cannot be read or something that should have been copied was not.
bool copyItemWithoutReplacing(const QString& source, const QString& destination);

}  // namespace foundation
