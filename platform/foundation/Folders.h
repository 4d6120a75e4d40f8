#pragma once
// The well-known folders, and the stored forms of paths.
//
// The product folder (stored as "~/Library/Application Support/Orvelle") is $XDG_DATA_HOME/Orvelle,
// ~/.local/share/Orvelle when that is unset. Preference domains (stored as "~/Library/Preferences")
// live in $XDG_CONFIG_HOME/Orvelle/Preferences, ~/.config/Orvelle/Preferences when unset. Stored
// paths use "~/" for the home folder, and the stored product-folder prefix for files in the product
// folder, so a stored path means the same file whichever XDG folders a machine uses.
#include <QString>

namespace foundation {

inline constexpr const char* kStoredProductFolder = "~/Library/Application Support/Orvelle";
inline constexpr const char* kStoredPreferencesFolder = "~/Library/Preferences";

QString homeFolder();
QString productFolder();
QString preferencesFolder();
// The XDG pictures folder (~/Pictures when none is configured).
QString picturesFolder();

// "~" and "~/…" become paths in the home folder; the stored product-folder and preferences prefixes
// become the real folders. Other paths (absolute, relative, "~user/…") are answered unchanged.
QString expandTildeInPath(const QString& path);
// The stored form of an absolute path: the product folder's prefix for a path inside it, "~" for a
// path inside the home folder, otherwise the path unchanged.
QString abbreviateTildeInPath(const QString& path);

// Creates the folder and any missing parents; true when it exists as a folder afterwards.
bool makeFolder(const QString& path);

// A folder of this user's own under the system's temporary folder for the plug-ins' temporary files:
// created with mode 0700 when missing; refused (empty answer and a log line) when something is
// there that is not a folder, belongs to another user or can be reached by other users.
QString privateTemporaryFolder();

// A folder of this process's own inside the private temporary folder, made on first use (and again
// when it was removed): two programs writing temporary files of the same name at once each keep the
// name, which the library names the imported picture after. Empty (logged) when it cannot be made.
QString processTemporaryFolder();
// Removes the process's temporary folder when nothing is left in it; the next use makes a new one.
void removeProcessTemporaryFolderIfEmpty();

}  // namespace foundation
