#pragma once
// An immutable picture: a QImage (shared storage) and the colour space its values are in.
// Pixel formats: RGB is Format_RGBA8888_Premultiplied or Format_RGBA64_Premultiplied, grey is
// Format_Grayscale8 or Format_Grayscale16. Row 0 of the QImage is the top of the picture.
#include <QImage>
#include <memory>

#include "foundation/RowProgress.h"
#include "gfx/ColorSpace.h"

namespace gfx {

class Image {
public:
    Image() = default;
    // Other QImage formats are converted to the nearest supported one (alpha kept).
    Image(QImage image, ColorSpace space);
    // A picture whose rows a producer is still writing, top to bottom: `image` must already be in a
    // supported format. Its pixels are read through qimage(), which waits until the producer is done,
    // or, by a reader that goes down the rows and waits for each, through rowsInProgress().
    Image(QImage image, ColorSpace space, std::shared_ptr<const foundation::RowProgress> progress);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // 8 or 16 (0 for a null image).
    int bitsPerComponent() const;
    bool hasAlpha() const { return image_.hasAlphaChannel(); }
    bool isGray() const;
    const ColorSpace& colorSpace() const { return space_; }
    const QImage& qimage() const
    {
        if (progress_)
            progress_->waitUntilFinished();
        return image_;
    }
    // The pixels without waiting, and how far they are written (null: complete from the start). Rows
    // may be read only once the progress says they are final.
    const QImage& rowsInProgress() const { return image_; }
    const foundation::RowProgress* progress() const { return progress_.get(); }
    const std::shared_ptr<const foundation::RowProgress>& sharedProgress() const { return progress_; }
    // The producer stopped before the last row (waits until it has stopped): the pixels are not whole.
    bool isDamaged() const
    {
        if (!progress_)
            return false;
        progress_->waitUntilFinished();
        return progress_->damaged();
    }

    // The QImage format used for RGB or grey pixels at a depth.
    static QImage::Format formatFor(bool gray, int bitsPerComponent);

private:
    QImage image_;
    ColorSpace space_;
    std::shared_ptr<const foundation::RowProgress> progress_;
};

}  // namespace gfx
