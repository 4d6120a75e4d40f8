/*
 * Presents an encoded file as a head buffer followed by the encoder's own pieces, copying nothing
 * until a caller asks for the joined bytes. size() and joined() both walk pieces(), so the length
 * and the copy follow the same order and the same skipping as a piecewise write.
 */
#include "EncodedImage.h"

namespace imageio {

EncodedImage::EncodedImage(QByteArray bytes) : m_head(std::move(bytes)) {}

EncodedImage::EncodedImage(QByteArray head, jpegcodec::EncodedJpeg jpeg, std::size_t firstPiece)
    : m_head(std::move(head)), m_jpeg(std::move(jpeg)), m_firstPiece(firstPiece)
{
}

std::vector<std::span<const char>> EncodedImage::pieces() const
{
    std::vector<std::span<const char>> pieces;
    const auto& jpegPieces = m_jpeg.pieces();
    pieces.reserve(1 + jpegPieces.size());
    if (!m_head.isEmpty())
        pieces.emplace_back(m_head.constData(), std::size_t(m_head.size()));
    // Pieces before m_firstPiece are left out; an index at or past the end leaves just the head.
    for (std::size_t i = m_firstPiece; i < jpegPieces.size(); ++i)
        pieces.emplace_back(reinterpret_cast<const char*>(jpegPieces[i].data()), jpegPieces[i].size());
    return pieces;
}

qsizetype EncodedImage::size() const
{
    qsizetype total = 0;
    for (const std::span<const char>& piece : pieces())
        total += qsizetype(piece.size());
    return total;
}

QByteArray EncodedImage::joined() const
{
    if (m_jpeg.pieces().size() <= m_firstPiece)
        return m_head;  // shares the buffer
    QByteArray bytes;
    bytes.reserve(size());
    for (const std::span<const char>& piece : pieces())
        bytes.append(piece.data(), qsizetype(piece.size()));
    return bytes;
}

}  // namespace imageio
