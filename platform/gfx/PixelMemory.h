#pragma once
// Pixel memory for full-size bitmaps. A fresh picture of tens of megabytes costs thousands of
// page faults while it is first written; large ones come from the process's cache of pixel buffers
// (foundation/PixelBufferCache.h), which hands out a buffer an earlier picture gave back when it can,
// and otherwise memory the kernel may back with huge pages.
#include <QImage>

namespace gfx {

class PixelMemory {
public:
    // A width × height image of `format` whose pixels are all zero bytes (transparent black),
    // rows padded to 4 bytes; null when there is no memory for it.
    static QImage makeZeroedImage(int width, int height, QImage::Format format);
};

}  // namespace gfx
