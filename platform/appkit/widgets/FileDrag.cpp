/*
 * Starts a copy drag from a widget and reports whether it ended in a copy. Both entry points get
 * their data from FileDragData and pass it to run, which blocks until the drag ends.
 */
#include "appkit/widgets/FileDrag.h"

#include "appkit/FileDragData.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

namespace appkit {

namespace {

bool run(QWidget* source, std::unique_ptr<QMimeData> data, const QPixmap& picture)
{
    if (!source || !data)
        return false;
    auto* drag = new QDrag(source);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    if (!picture.isNull())
        drag->setPixmap(picture);
    return drag->exec(Qt::CopyAction) == Qt::CopyAction;
}

}  // namespace

bool FileDrag::dragFiles(QWidget* source, const QStringList& paths, const QPixmap& picture)
{
    if (paths.isEmpty())
        return false;
    return run(source, FileDragData::mimeDataForFiles(paths), picture);
}

bool FileDrag::dragPromisedFiles(QWidget* source, const std::function<QStringList(const QString& folder)>& render,
                                 const QPixmap& picture)
{
    return run(source, FileDragData::mimeDataForPromisedFiles(render), picture);
}

}  // namespace appkit
