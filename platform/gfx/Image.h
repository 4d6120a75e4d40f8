#pragma once
// An immutable picture: a QImage (shared storage) and the colour space its values are in.
// Pixel formats: RGB is Format_RGBA8888_Premultiplied or Format_RGBA64_Premultiplied, grey is
// Format_Grayscale8 or Format_Grayscale16. Row 0 of the QImage is the top of the picture.
#include <QImage>

#include "gfx/ColorSpace.h"

namespace gfx {

class Image {
public:
    Image() = default;
    // Other QImage formats are converted to the nearest supported one (alpha kept).
    Image(QImage image, ColorSpace space);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // 8 or 16 (0 for a null image).
    int bitsPerComponent() const;
    bool hasAlpha() const { return image_.hasAlphaChannel(); }
    bool isGray() const;
    const ColorSpace& colorSpace() const { return space_; }
    const QImage& qimage() const { return image_; }

    // The QImage format used for RGB or grey pixels at a depth.
    static QImage::Format formatFor(bool gray, int bitsPerComponent);

private:
    QImage image_;
    ColorSpace space_;
};

}  // namespace gfx
