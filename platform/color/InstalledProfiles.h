#pragma once
// The ICC profiles installed on the machine, found in the usual profile folders.
#include "ProfileInfo.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace color {

class InstalledProfiles {
public:
    // /usr/share/color/icc, /usr/local/share/color/icc, $XDG_DATA_HOME/icc (~/.local/share/icc when unset)
    // and ~/.color/icc, in that order.
    static QStringList searchFolders();

    // Calls `visit` for every readable profile under the folders (recursively, paths sorted within a
    // folder, symbolic links to folders not followed) until it answers false. Files that are not
    // profiles are passed over silently.
    static void iterate(const std::function<bool(const ProfileInfo&)>& visit,
                        const QStringList& folders = searchFolders());

    static QList<ProfileInfo> list(const QStringList& folders = searchFolders());
};

}  // namespace color
