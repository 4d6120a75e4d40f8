#pragma once
// The bytes of one encoded image file as pieces in file order: a head made here (a JPEG's headers with
// its metadata segments, or a whole PNG or TIFF file) followed by pieces the JPEG encoder left in its
// own buffers. A file is written from the pieces as they are; the bytes are joined into one buffer only
// for a caller that wants them in memory.
#include "jpeg/EncodedJpeg.h"

#include <QByteArray>
#include <span>
#include <vector>

namespace imageio {

class EncodedImage {
public:
    EncodedImage() = default;
    // A whole file in one buffer.
    explicit EncodedImage(QByteArray bytes);
    // `head`, then the pieces of `jpeg` from `firstPiece` on.
    EncodedImage(QByteArray head, jpegcodec::EncodedJpeg jpeg, std::size_t firstPiece);

    // Valid as long as this object.
    std::vector<std::span<const char>> pieces() const;
    qsizetype size() const;
    QByteArray joined() const;

private:
    QByteArray m_head;
    jpegcodec::EncodedJpeg m_jpeg;
    std::size_t m_firstPiece = 0;
};

}  // namespace imageio
