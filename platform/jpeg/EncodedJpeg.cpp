#include "EncodedJpeg.h"

namespace jpegcodec {

void EncodedJpeg::clear()
{
    m_buffers.clear();
    m_pieces.clear();
    m_header.clear();
}

std::size_t EncodedJpeg::size() const
{
    std::size_t total = 0;
    for (const Piece& piece : m_pieces)
        total += piece.size();
    return total;
}

std::string EncodedJpeg::joined() const
{
    std::string bytes;
    bytes.reserve(size());
    for (const Piece& piece : m_pieces)
        bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return bytes;
}

void EncodedJpeg::setHeader(std::vector<unsigned char> header)
{
    m_header = std::move(header);
    // A moved vector keeps its storage, so the piece stays valid when this object moves.
    m_pieces.insert(m_pieces.begin(), Piece(m_header.data(), m_header.size()));
}

}  // namespace jpegcodec
