#include "jpeg/PhotoDecoder.h"

#include "jpeg/JpegCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jpegcodec {

namespace {
// Takes the decoder's rows into memory the photo shares, and passes their progress on.
class PhotoTarget final : public DecodeTarget {
public:
    PhotoTarget(DecodedPhoto& photo, const PhotoDecoder::Started& started,
                const std::function<bool()>& keepGoing)
        : m_photo(photo), m_started(started), m_keepGoing(keepGoing)
    {
    }

    void headerRead(const jpegcodec::Header& header) override
    {
        m_photo.fullWidth = header.width;
        m_photo.fullHeight = header.height;
    }

    unsigned char* pixelsFor(int width, int height, int channels, std::size_t bytesPerRow, const unsigned char* iccProfile,
                             std::size_t iccLength) override
    {
        const std::size_t size = bytesPerRow * std::size_t(height);
        unsigned char* memory = jpegcodec::allocatePixelMemory(size);
        if (!memory)
            return nullptr;
        m_photo.width = width;
        m_photo.height = height;
        m_photo.channels = channels;
        m_photo.bytesPerRow = bytesPerRow;
        m_photo.pixels = std::shared_ptr<unsigned char>(memory, [size](unsigned char* p) { jpegcodec::releasePixelMemory(p, size); });
        if (iccLength > 0)
            m_photo.iccProfile.assign(reinterpret_cast<const char*>(iccProfile), iccLength);
        m_photo.progress = std::make_shared<foundation::RowProgress>(height);
        if (m_started)
            m_started(m_photo);
        return memory;
    }

    void rowsDecoded(int rows) override { m_photo.progress->advance(rows); }
    bool keepGoing() override { return !m_keepGoing || m_keepGoing(); }

private:
    DecodedPhoto& m_photo;
    const PhotoDecoder::Started& m_started;
    const std::function<bool()>& m_keepGoing;
};

bool decodeWith(int longSide, const PhotoDecoder::Started& started,
                const std::function<bool()>& keepGoing,
                const std::function<bool(const jpegcodec::DecodeOptions&, jpegcodec::DecodeTarget&)>& decode)
{
    jpegcodec::DecodeOptions options;
    // The smallest decoder scale that still covers the long side, chosen once the header is read.
    options.minimumLongSide = std::max(longSide, 0);
    DecodedPhoto photo;
    PhotoTarget target(photo, started, keepGoing);
    const bool whole = decode(options, target);
    // Done writing: the picture is let go of before its holders hear that its rows are in, so a photo
    // framed and dropped at once is freed then, not when this thread gets round to returning.
    photo.pixels.reset();
    if (photo.progress)
        photo.progress->finish(whole);
    return whole;
}
}  // namespace

bool PhotoDecoder::decode(const std::string& path, int longSide,
                               const PhotoDecoder::Started& started,
                               const std::function<bool()>& keepGoing)
{
    // Only regular files are read (a pipe or device would block or never end; opening without blocking
    // keeps even the open of a named pipe from waiting for a writer). The file is read a block at a time
    // as the decoder needs it; other formats, and JPEGs this decoder leaves to the ordinary reader, fail
    // at their header.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    bool whole = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        whole = decodeWith(longSide, started, keepGoing, [fd](const jpegcodec::DecodeOptions& options, jpegcodec::DecodeTarget& target) {
            return jpegcodec::decodeFileInto(fd, options, target);
        });
    ::close(fd);
    return whole;
}

bool PhotoDecoder::decodeData(const unsigned char* data, std::size_t size, int longSide,
                                   const PhotoDecoder::Started& started,
                                   const std::function<bool()>& keepGoing)
{
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    return decodeWith(longSide, started, keepGoing, [&](const jpegcodec::DecodeOptions& options, jpegcodec::DecodeTarget& target) {
        return jpegcodec::decodeInto(data, size, options, target);
    });
}

std::optional<DecodedPhoto> PhotoDecoder::decode(const std::string& path, int longSide)
{
    std::optional<DecodedPhoto> decoded;
    if (!decode(path, longSide, [&decoded](const DecodedPhoto& photo) { decoded = photo; }) || !decoded)
        return std::nullopt;
    return decoded;
}

std::optional<DecodedPhoto> PhotoDecoder::decodeData(const unsigned char* data, std::size_t size, int longSide)
{
    std::optional<DecodedPhoto> decoded;
    if (!decodeData(data, size, longSide, [&decoded](const DecodedPhoto& photo) { decoded = photo; }) || !decoded)
        return std::nullopt;
    return decoded;
}

}  // namespace jpegcodec
