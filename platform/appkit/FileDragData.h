#pragma once
// Files on the pasteboard and in drags: a list of files travels as a URI list ("text/uri-list",
// which the platform's file-names type becomes); promised files (a picture rendered for the drag)
// are written into a fresh folder inside the private temporary folder before the drag starts, so
// the drag carries real files. Widget-free.
#include <QMimeData>
#include <QStringList>

#include <functional>
#include <memory>

namespace appkit {

class FileDragData {
public:
    // A URI list of the files (absolute paths).
    static std::unique_ptr<QMimeData> mimeDataForFiles(const QStringList& paths);
    // The local files a drop or paste carries, in order; remote and malformed addresses are left out.
    static QStringList filesFromMimeData(const QMimeData* data);
    static bool hasFiles(const QMimeData* data) { return !filesFromMimeData(data).isEmpty(); }

    // Makes a new folder in the private temporary folder and has `render` write the promised files
    // into it; answers their URI list, or null (logged) when there is no private folder or `render`
    // wrote nothing. `render` answers the names of the files it wrote.
    static std::unique_ptr<QMimeData> mimeDataForPromisedFiles(const std::function<QStringList(const QString& folder)>& render);
};

}  // namespace appkit
