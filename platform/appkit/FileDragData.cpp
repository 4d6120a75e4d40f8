/*
 * Turns lists of files into drag data and back, with the URL list of a QMimeData as the meeting
 * point. Promised files take a longer way: the caller's function writes them into a new folder,
 * the names it answers are checked against that folder, and those that pass go through
 * mimeDataForFiles like ordinary files. Nothing is remembered between calls, but the folder of a
 * successful drag stays on disk.
 */
#include "appkit/FileDragData.h"

#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/SafeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace appkit {

std::unique_ptr<QMimeData> FileDragData::mimeDataForFiles(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    data->setUrls(urls);
    return data;
}

QStringList FileDragData::filesFromMimeData(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

std::unique_ptr<QMimeData> FileDragData::mimeDataForPromisedFiles(const std::function<QStringList(const QString& folder)>& render)
{
    const QString privateFolder = foundation::privateTemporaryFolder();
    if (privateFolder.isEmpty() || !render)
        return nullptr;
    // A folder of its own per drag, so the promised names never meet an earlier drag's files.
    QTemporaryDir folder(QDir(privateFolder).filePath(QStringLiteral("Drag-XXXXXX")));
    if (!folder.isValid()) {
        foundation::logMessage("Cannot make a folder for the dragged files in %@", {privateFolder});
        return nullptr;
    }
    // The mime data holds only URLs, so the files must outlast this function; with automatic
    // removal on, returning would delete them before the drop.
    folder.setAutoRemove(false);
    QStringList written;
    for (const QString& name : render(folder.path())) {
        // Only plain names inside the folder count.
        const QString path = foundation::confinedPath(folder.path(), name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            written << path;
    }
    if (written.isEmpty()) {
        // Automatic removal is off by now, so the unused folder has to be deleted by hand.
        QDir(folder.path()).removeRecursively();
        foundation::logMessage("Nothing was written for the drag into %@", {folder.path()});
        return nullptr;
    }
    return mimeDataForFiles(written);
}

}  // namespace appkit
