#pragma once
// Starting a drag of files from a widget: a file list, or promised files rendered into the private
// temporary folder first (FileDragData), so the receiver gets real files whatever it is.
#include <QStringList>

#include <functional>

class QWidget;
class QPixmap;

namespace appkit {

class FileDrag {
public:
    // Drags the files (copy); answers whether a drop took them.
    static bool dragFiles(QWidget* source, const QStringList& paths, const QPixmap& picture);
    // Renders the promised files, then drags them; false when nothing could be rendered.
    static bool dragPromisedFiles(QWidget* source, const std::function<QStringList(const QString& folder)>& render,
                                  const QPixmap& picture);
};

}  // namespace appkit
