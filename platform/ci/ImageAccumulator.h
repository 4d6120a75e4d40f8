#pragma once
// A pixel buffer of 16-bit premultiplied RGBA over a fixed extent, on which images are built up
// step by step (the paint masks lay each stroke over what is there). Setting an image renders it
// into the buffer; the image handed out is a snapshot that later changes do not touch.
#include "Image.h"

#include <QImage>

#include <memory>

namespace ci {

class ImageAccumulator {
public:
    // None for an empty, unbounded or impossibly large extent. The extent is made whole-pixel.
    static std::unique_ptr<ImageAccumulator> make(const foundation::Rect& extent);

    foundation::Rect extent() const { return m_extent; }
    // The current contents, covering the extent.
    Image image() const;
    // Replaces the contents with the image's pixels over the extent (transparent where it has none).
    void setImage(const Image& image);
    // Replaces only the pixels inside `dirtyRect`.
    void setImage(const Image& image, const foundation::Rect& dirtyRect);
    // Makes every pixel transparent.
    void clear();

private:
    ImageAccumulator(const foundation::Rect& extent, QImage buffer);
    foundation::Rect m_extent;
    QImage m_buffer;
};

}  // namespace ci
