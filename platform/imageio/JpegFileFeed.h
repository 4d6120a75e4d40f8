#pragma once
// Hands a JPEG file's pieces on in file order while the file is still being made: the banded encoder's
// pieces as its bands are done (jpegcodec::EncodeOptions::piecesReady) and, for a file with metadata,
// the metadata segments the metadata pass makes beside the compression. The head of such a file is the
// metadata segments in front of the encoder's frame segments and scan header, so nothing is handed on
// until both are there; after that every piece goes on as soon as everything before it has.
#include "jpeg/EncodedJpeg.h"

#include <QByteArray>

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace imageio {

class JpegFileFeed {
public:
    // Takes pieces in file order, never two calls at once; they stay valid as long as the encoder's output.
    using Writer = std::function<void(std::span<const std::span<const char>> pieces)>;

    // `withMetadata`: the head waits for metadataReady. Without a writer the head is still made.
    JpegFileFeed(bool withMetadata, Writer write);
    JpegFileFeed(const JpegFileFeed&) = delete;
    JpegFileFeed& operator=(const JpegFileFeed&) = delete;

    // The encoder's pieces, in file order, its headers first; never two calls at once.
    void encoderPieces(std::span<const jpegcodec::EncodedJpeg::Piece> pieces);
    // The metadata pass's picture: a small JPEG encoded with the same options, whose metadata segments
    // (APPn and comments) go in front of the encoder's frame. Nullopt when the metadata could not be
    // made: nothing more is handed on.
    void metadataReady(std::optional<QByteArray> source);

    // Once the encoder and the metadata pass are done: the file's head to put in front of the encoder's
    // pieces after its headers (empty without metadata), or nullopt when it could not be made (logged).
    std::optional<QByteArray> head();

private:
    // Hands on what is waiting unless another thread is at it; called with the lock held.
    void handOn(std::unique_lock<std::mutex>& lock);

    const bool m_withMetadata;
    const Writer m_write;
    std::mutex m_mutex;
    std::optional<jpegcodec::EncodedJpeg::Piece> m_pixelHeader;
    bool m_metadataArrived = false;
    std::optional<QByteArray> m_metadataSource;
    bool m_headMade = false;
    bool m_failed = false;
    QByteArray m_head;
    std::vector<std::span<const char>> m_waiting;
    bool m_handingOn = false;
};

}  // namespace imageio
