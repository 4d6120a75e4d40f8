#pragma once
// A JPEG file as the banded encoder leaves it: the headers, then each band's entropy-coded data in the
// band's own buffer with the restart markers between them, in file order. Writing the pieces one after
// the other gives the file; nothing is joined into one buffer on the way, so a large picture's bytes are
// never copied (and the memory for a copy never touched) before they reach a file.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace jpegcodec {

class EncodedJpeg {
public:
    using Piece = std::span<const unsigned char>;

    EncodedJpeg() = default;
    EncodedJpeg(EncodedJpeg&&) noexcept = default;
    EncodedJpeg& operator=(EncodedJpeg&&) noexcept = default;
    EncodedJpeg(const EncodedJpeg&) = delete;
    EncodedJpeg& operator=(const EncodedJpeg&) = delete;

    bool empty() const { return m_pieces.empty(); }
    // The pieces in file order. The first is every segment up to and including the start of scan (SOI,
    // JFIF, ICC profile, tables, frame, restart interval, scan header); the rest are scan data, restart
    // markers and the closing EOI. They stay valid as long as this object (also when it is moved).
    const std::vector<Piece>& pieces() const { return m_pieces; }
    std::size_t size() const;
    // The whole file in one string.
    std::string joined() const;

    // Built by the encoder: the header bytes first, then the other pieces in order. Buffers handed over
    // with `keep` (malloc'd) are freed with this object.
    void setHeader(std::vector<unsigned char> header);
    void append(Piece piece) { m_pieces.push_back(piece); }
    void keep(unsigned char* buffer) { m_buffers.emplace_back(buffer); }
    void clear();
    // Forgets the pieces but keeps their memory until this object goes (or is cleared): for a failed
    // encode whose pieces a reader on another thread may still be writing out.
    void dropPieces() { m_pieces.clear(); }

private:
    struct Free {
        void operator()(unsigned char* buffer) const noexcept { std::free(buffer); }
    };
    std::vector<unsigned char> m_header;
    std::vector<std::unique_ptr<unsigned char, Free>> m_buffers;
    std::vector<Piece> m_pieces;
};

}  // namespace jpegcodec
