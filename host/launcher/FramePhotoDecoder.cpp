#include "FramePhotoDecoder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The whole file, or nothing: only regular files are read (a pipe or device would block or never end).
bool readFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
}  // namespace

std::optional<PrefetchedPhoto> FramePhotoDecoder::decode(const std::string& path, int longSide)
{
    std::string bytes;
    // Other formats, and JPEGs this decoder leaves to the ordinary reader, are not touched here.
    if (!readFile(path, bytes) || bytes.size() < 3 || bytes.compare(0, 3, "\xFF\xD8\xFF") != 0)
        return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(data, bytes.size());
    if (!header || header->width < 1 || header->height < 1 ||
        (header->colorModel != jpegcodec::ColorModel::Gray && header->colorModel != jpegcodec::ColorModel::RGB &&
         header->colorModel != jpegcodec::ColorModel::YCbCr))
        return std::nullopt;
    const int longer = std::max(header->width, header->height);
    jpegcodec::DecodeOptions options;
    options.eighths = longSide > 0 && longSide < longer ? jpegcodec::scaleInEighthsFor(header->width, header->height, longSide)
                                                       : 8;
    PrefetchedPhoto photo;
    photo.fullWidth = header->width;
    photo.fullHeight = header->height;
    photo.image = jpegcodec::decode(data, bytes.size(), options);
    if (!photo.image.ok())
        return std::nullopt;
    return photo;
}
