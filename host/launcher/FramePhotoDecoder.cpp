#include "FramePhotoDecoder.h"

#include "jpeg/JpegCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The whole file, or nothing: only regular files are read (a pipe or device would block or never end;
// opening without blocking keeps even the open of a named pipe from waiting for a writer).
bool readFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    if (ok) {
        bytes.resize(std::size_t(status.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += std::size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

// Takes the decoder's rows into memory the photo shares, and passes their progress on.
class PhotoTarget final : public jpegcodec::DecodeTarget {
public:
    PhotoTarget(PrefetchedPhoto& photo, const std::function<void(const PrefetchedPhoto&)>& started,
                const std::function<bool()>& keepGoing)
        : m_photo(photo), m_started(started), m_keepGoing(keepGoing)
    {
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
    PrefetchedPhoto& m_photo;
    const std::function<void(const PrefetchedPhoto&)>& m_started;
    const std::function<bool()>& m_keepGoing;
};
}  // namespace

bool FramePhotoDecoder::decode(const std::string& path, int longSide,
                               const std::function<void(const PrefetchedPhoto&)>& started,
                               const std::function<bool()>& keepGoing)
{
    std::string bytes;
    // Other formats, and JPEGs this decoder leaves to the ordinary reader, are not touched here.
    if (!readFile(path, bytes))
        return false;
    return decodeData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), longSide, started, keepGoing);
}

bool FramePhotoDecoder::decodeData(const unsigned char* data, std::size_t size, int longSide,
                                   const std::function<void(const PrefetchedPhoto&)>& started,
                                   const std::function<bool()>& keepGoing)
{
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(data, size);
    if (!header || header->width < 1 || header->height < 1 || !header->decodable())
        return false;
    const int longer = std::max(header->width, header->height);
    jpegcodec::DecodeOptions options;
    options.eighths = longSide > 0 && longSide < longer ? jpegcodec::scaleInEighthsFor(header->width, header->height, longSide)
                                                       : 8;
    PrefetchedPhoto photo;
    photo.fullWidth = header->width;
    photo.fullHeight = header->height;
    PhotoTarget target(photo, started, keepGoing);
    const bool whole = jpegcodec::decodeInto(data, size, options, target);
    // Done writing: the picture is let go of before its holders hear that its rows are in, so a photo
    // framed and dropped at once is freed then, not when this thread gets round to returning.
    photo.pixels.reset();
    if (photo.progress)
        photo.progress->finish(whole);
    return whole;
}

std::optional<PrefetchedPhoto> FramePhotoDecoder::decode(const std::string& path, int longSide)
{
    std::optional<PrefetchedPhoto> decoded;
    if (!decode(path, longSide, [&decoded](const PrefetchedPhoto& photo) { decoded = photo; }) || !decoded)
        return std::nullopt;
    return decoded;
}
