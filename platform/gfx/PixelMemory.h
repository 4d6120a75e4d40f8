#pragma once
// Pixel memory for full-size bitmaps. A fresh picture of tens of megabytes costs thousands of
// page faults while it is first written; large ones get memory the kernel may back with huge
// pages instead, so the first write faults a few dozen times.
#include <QImage>

namespace gfx {

class PixelMemory {
public:
    // A width × height image of `format` whose pixels are all zero bytes (transparent black),
    // rows padded to 4 bytes; null when there is no memory for it.
    static QImage makeZeroedImage(int width, int height, QImage::Format format);
};

}  // namespace gfx
