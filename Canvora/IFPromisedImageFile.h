#pragma once
// The file a rendered picture becomes when it is dragged out of the editor: a JPEG named after the
// photo's version name, written into the folder the drag's files are made in. The version name comes
// from the library and may hold anything, so it is reduced to one plain file name first.
#include "gfx/Image.h"

#include <QString>
#include <QStringList>

class IFPromisedImageFile {
public:
    // One file name with the "jpg" extension: path separators and control characters become "_",
    // surrounding spaces and leading dots go (no hidden files, never "." or ".."), long names are
    // cut; an empty result is "Untitled". A name that already ends in ".jpg" or ".jpeg" keeps it.
    static QString fileNameForVersionName(const QString& versionName);

    // Writes the picture as a JPEG under the version's file name into `folder`, as a new file that
    // appears only once complete; a name already there is never replaced (nothing is written then).
    // Answers the names written: that one name, or none (logged).
    static QStringList writeJPEG(const QString& folder, const QString& versionName, const gfx::Image& image);
};
