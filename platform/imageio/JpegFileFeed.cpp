#include "JpegFileFeed.h"

#include "foundation/Log.h"

namespace imageio {

namespace {
// One marker segment of a JPEG header: where it starts (at its 0xFF) and how long it is, length field
// included. Walks from just after SOI up to the start-of-scan marker; false on a malformed header.
struct Segment {
    qsizetype offset = 0;
    qsizetype size = 0;
    unsigned char marker = 0;
};

bool headerSegments(const char* jpeg, qsizetype size, std::vector<Segment>& segments, qsizetype& scanOffset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg);
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF)
            return false;
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xDA) {
            scanOffset = at;
            return true;
        }
        const qsizetype length = (qsizetype(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size)
            return false;
        segments.push_back({at, 2 + length, marker});
        at += 2 + length;
    }
    return false;
}

bool isMetadataSegment(unsigned char marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;  // APPn and comments
}

// The head of the file: the metadata segments (APPn and comments: JFIF, EXIF, XMP, ICC, IPTC) of
// `metadataSource`, then the frame segments and scan header of `pixelHeader` (the encoder's headers,
// which end where its scan data begins). Both come from the encoder with the same options, so their own
// JFIF and ICC segments are the same; only the metadata pass made the first one differ.
std::optional<QByteArray> joinHeader(const QByteArray& metadataSource, jpegcodec::EncodedJpeg::Piece pixelHeader)
{
    std::vector<Segment> metadataSegments, pixelSegments;
    qsizetype metadataScan = 0, pixelScan = 0;
    const auto* pixels = reinterpret_cast<const char*>(pixelHeader.data());
    const auto pixelsSize = qsizetype(pixelHeader.size());
    if (!headerSegments(metadataSource.constData(), metadataSource.size(), metadataSegments, metadataScan) ||
        !headerSegments(pixels, pixelsSize, pixelSegments, pixelScan))
        return std::nullopt;
    QByteArray joined;
    joined.reserve(pixelsSize + metadataSource.size());
    joined.append(pixels, 2);  // SOI
    for (const Segment& segment : metadataSegments)
        if (isMetadataSegment(segment.marker))
            joined.append(metadataSource.constData() + segment.offset, segment.size);
    for (const Segment& segment : pixelSegments)
        if (!isMetadataSegment(segment.marker))
            joined.append(pixels + segment.offset, segment.size);
    joined.append(pixels + pixelScan, pixelsSize - pixelScan);
    return joined;
}
}  // namespace

JpegFileFeed::JpegFileFeed(bool withMetadata, Writer write) : m_withMetadata(withMetadata), m_write(std::move(write)) {}

void JpegFileFeed::encoderPieces(std::span<const jpegcodec::EncodedJpeg::Piece> pieces)
{
    std::unique_lock lock(m_mutex);
    for (const jpegcodec::EncodedJpeg::Piece& piece : pieces) {
        // With metadata the encoder's headers are replaced by the joined head.
        if (!m_pixelHeader) {
            m_pixelHeader = piece;
            if (m_withMetadata)
                continue;
        }
        m_waiting.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
    }
    handOn(lock);
}

void JpegFileFeed::metadataReady(std::optional<QByteArray> source)
{
    std::unique_lock lock(m_mutex);
    m_metadataArrived = true;
    m_metadataSource = std::move(source);
    if (!m_metadataSource)
        m_failed = true;
    handOn(lock);
}

void JpegFileFeed::handOn(std::unique_lock<std::mutex>& lock)
{
    if (m_handingOn || m_failed)
        return;
    if (m_withMetadata && !m_headMade) {
        if (!m_metadataArrived || !m_pixelHeader)
            return;
        std::optional<QByteArray> head = joinHeader(*m_metadataSource, *m_pixelHeader);
        if (!head) {
            foundation::logMessage("Metadata could not be written: %@", {QStringLiteral("the encoded header is malformed")});
            m_failed = true;
            return;
        }
        m_head = std::move(*head);
        m_headMade = true;
        m_waiting.insert(m_waiting.begin(), std::span<const char>(m_head.constData(), std::size_t(m_head.size())));
    }
    // The lock is let go while writing, so the threads that compress never wait for the disk; what they
    // add meanwhile is taken along by this thread.
    m_handingOn = true;
    while (!m_waiting.empty()) {
        const std::vector<std::span<const char>> pieces = std::exchange(m_waiting, {});
        lock.unlock();
        if (m_write)
            m_write(pieces);
        lock.lock();
    }
    m_handingOn = false;
}

std::optional<QByteArray> JpegFileFeed::head()
{
    std::lock_guard lock(m_mutex);
    if (!m_withMetadata)
        return QByteArray();
    if (!m_headMade)
        return std::nullopt;
    return m_head;
}

}  // namespace imageio
