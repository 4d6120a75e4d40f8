#pragma once
// Small helpers of the canvas view tests: pictures written to a temporary folder and pixels of a
// grabbed widget read in y-up view coordinates.
#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>

namespace viewstest {

// A PNG of one colour, written into `dir`; answers its path.
inline QString writePicture(const QTemporaryDir& dir, const QString& name, int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// The grabbed pixel at a y-up point of the widget.
inline QColor pixelAt(const QImage& grabbed, int x, int yUp)
{
    return grabbed.pixelColor(x, grabbed.height() - 1 - yUp);
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace viewstest
