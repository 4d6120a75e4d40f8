#pragma once
// An 8-bit single-channel pixel buffer (height, width, row bytes, data) for the box convolution,
// stored in a grey QImage so that it turns into an image and back without copying.
#include "gfx/Image.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace ci {

class PlanarBuffer {
public:
    PlanarBuffer() = default;
    // A new buffer of that size (contents undefined); null when it cannot be allocated.
    PlanarBuffer(int width, int height);
    // The image's grey pixels: an 8-bit grey image is shared as it is (its memory is copied only if
    // the buffer is then written to while the image is still in use); other images are converted.
    static PlanarBuffer fromImage(const gfx::Image& image);

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    size_t rowBytes() const { return size_t(m_image.bytesPerLine()); }
    const uint8_t* data() const { return m_image.constBits(); }
    uint8_t* mutableData() { return m_image.bits(); }

    // An image on the buffer's own memory, without a copy, in device grey.
    gfx::Image toImage() const;

private:
    explicit PlanarBuffer(QImage image) : m_image(std::move(image)) {}
    QImage m_image;
};

}  // namespace ci
