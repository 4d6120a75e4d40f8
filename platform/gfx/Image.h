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
    // `writer`, when given, is what is still writing the rows into `image`'s memory: the image keeps it,
    // and lets its pixels go only once it has ended.
    Image(QImage image, ColorSpace space, std::shared_ptr<const foundation::RowProgress> progress,
          std::shared_ptr<const void> writer = nullptr);

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // 8 or 16 (0 for a null image).
    int bitsPerComponent() const;
    bool hasAlpha() const { return m_image.hasAlphaChannel(); }
    bool isGray() const;
    const ColorSpace& colorSpace() const { return m_space; }
    const QImage& qimage() const
    {
        if (m_progress)
            m_progress->waitUntilFinished();
        if (m_source)
            m_source->waitUntilFinished();
        return m_image;
    }
    // The pixels without waiting, and how far they are written (null: complete from the start). Rows
    // may be read only once the progress says they are final.
    const QImage& rowsInProgress() const { return m_image; }
    const foundation::RowProgress* progress() const { return m_progress.get(); }
    const std::shared_ptr<const foundation::RowProgress>& sharedProgress() const { return m_progress; }
    // The producer stopped before the last row (waits until it has stopped): the pixels are not whole.
    // A picture drawn from a source still arriving is damaged too when that source turns out damaged
    // (withDamageFrom).
    bool isDamaged() const
    {
        for (const auto* progress : {m_progress.get(), m_source.get()}) {
            if (!progress)
                continue;
            progress->waitUntilFinished();
            if (progress->damaged())
                return true;
        }
        return false;
    }
    // This picture, counted damaged also when `source` is: for a picture drawn while the rows of
    // `source` were still arriving, which is then not to be used whole before `source` is done either.
    // `source` without rows in progress changes nothing.
    Image withDamageFrom(const Image& source) const;

    // The QImage format used for RGB or grey pixels at a depth.
    static QImage::Format formatFor(bool gray, int bitsPerComponent);

private:
    QImage m_image;
    ColorSpace m_space;
    // Declared after the pixels, so that it goes (waiting for the writer to end) before they do.
    std::shared_ptr<const void> m_writer;
    std::shared_ptr<const foundation::RowProgress> m_progress;
    std::shared_ptr<const foundation::RowProgress> m_source;  // withDamageFrom's source, when arriving
};

}  // namespace gfx
