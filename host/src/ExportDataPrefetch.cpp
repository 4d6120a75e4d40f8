#include "ExportDataPrefetch.h"

#include <algorithm>

#include "ApertureExportKeys.h"
#include "ExportImageData.h"
#include "ExportSource.h"
#include "FramePhotoDecoder.h"
#include "jpeg/JpegCodec.h"

namespace {
// The memory a JPEG's picture takes decoded for `longSide` as the decoder does it; 0 when it is not one
// the decoder reads.
std::size_t decodedSize(const QByteArray& bytes, int longSide)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(data, std::size_t(bytes.size()));
    if (!header || !header->decodable() || header->width < 1 || header->height < 1)
        return 0;
    const int eighths = longSide > 0 && longSide < std::max(header->width, header->height)
                            ? jpegcodec::scaleInEighthsFor(header->width, header->height, longSide)
                            : 8;
    int width = 0, height = 0;
    jpegcodec::scaledSize(header->width, header->height, eighths, width, height);
    return (std::size_t(width) * 4 + 3) / 4 * 4 * std::size_t(height);
}

// Takes `size` bytes out of `budget` when it has them, or when none are taken.
bool reserve(std::atomic<std::size_t>& taken, std::size_t size, std::size_t budget)
{
    std::size_t now = taken.load();
    do {
        if (now > 0 && now + size > budget)
            return false;
    } while (!taken.compare_exchange_weak(now, now + size));
    return true;
}
}  // namespace

ExportDataPrefetch::ExportDataPrefetch(ExportSource& source, QVariantMap preset, unsigned ahead)
    : m_source(source)
    , m_preset(std::move(preset))
    , m_ahead(ahead)
    , m_decodes(!source.decodesPicturesItself())
    , m_longSide(int(std::max<qint64>(0, m_preset.value(QLatin1String(kExportPresetMaximumLongSide)).toLongLong())))
    , m_decodedBytes(std::make_shared<std::atomic<std::size_t>>(0))
{
    startUpTo(ahead);
}

ExportDataPrefetch::~ExportDataPrefetch()
{
    stop();
    for (auto& [index, inFlight] : m_inFlight)
        inFlight.work.wait();
    for (InFlight& inFlight : m_finishing)
        inFlight.work.wait();
}

void ExportDataPrefetch::stop()
{
    m_stopped = true;
    for (auto& [index, inFlight] : m_inFlight)
        inFlight.wanted->store(false);
    for (InFlight& inFlight : m_finishing)
        inFlight.wanted->store(false);
}

void ExportDataPrefetch::startUpTo(unsigned last)
{
    for (; !m_stopped && m_next <= last && m_next < m_source.count(); ++m_next) {
        const QString path = m_source.imagePath(m_next);
        const int orientation = m_source.orientation(m_next);
        auto promise = std::make_shared<std::promise<Data>>();
        InFlight inFlight;
        inFlight.data = promise->get_future();
        inFlight.wanted = std::make_shared<std::atomic<bool>>(true);
        inFlight.work = std::async(std::launch::async, [path, orientation, preset = m_preset, decodes = m_decodes,
                                                        longSide = m_longSide, wanted = inFlight.wanted, promise,
                                                        decodedBytes = m_decodedBytes] {
            Data data;
            data.bytes = ExportImageData::render(path, orientation, preset, &data.fileAsIs);
            const std::size_t size = decodes && data.fileAsIs && wanted->load() ? decodedSize(data.bytes, longSide) : 0;
            if (size == 0 || !reserve(*decodedBytes, size, kDecodedBytes)) {
                promise->set_value(std::move(data));
                return;
            }
            // The reservation goes when the last holder of the picture (the decoder, the plug-in) lets go.
            const std::shared_ptr<void> reservation(nullptr, [decodedBytes, size](void*) { *decodedBytes -= size; });
            // Handed over as soon as the picture's memory exists; the bytes it is decoded from stay with
            // this thread until the decoding ends.
            const QByteArray bytes = data.bytes;
            bool handed = false;
            FramePhotoDecoder::decodeData(
                reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), longSide,
                [&](const PrefetchedPhoto& picture) {
                    Data withPicture = data;
                    withPicture.picture = picture;
                    struct Held {
                        std::shared_ptr<unsigned char> pixels;
                        std::shared_ptr<void> reservation;
                    };
                    auto held = std::make_shared<Held>(Held{picture.pixels, reservation});
                    withPicture.picture->pixels = std::shared_ptr<unsigned char>(held, held->pixels.get());
                    withPicture.pictureLongSide = longSide;
                    promise->set_value(std::move(withPicture));
                    handed = true;
                },
                [&wanted] { return wanted->load(); });
            if (!handed)
                promise->set_value(std::move(data));
        });
        m_inFlight.emplace(m_next, std::move(inFlight));
    }
}

void ExportDataPrefetch::drop(InFlight& inFlight)
{
    inFlight.wanted->store(false);
    m_finishing.push_back(std::move(inFlight));
}

ExportDataPrefetch::Data ExportDataPrefetch::take(unsigned index)
{
    // Threads that have finished are let go; pictures skipped over stop decoding and go the same way.
    std::erase_if(m_finishing, [](const InFlight& inFlight) {
        return inFlight.work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (auto it = m_inFlight.begin(); it != m_inFlight.end() && it->first < index;) {
        drop(it->second);
        it = m_inFlight.erase(it);
    }
    if (index >= m_next)
        m_next = index;
    startUpTo(index + m_ahead);
    const auto found = m_inFlight.find(index);
    if (found == m_inFlight.end())
        return {};
    Data data = found->second.data.get();
    // Its thread may go on decoding the rows the plug-in is reading.
    m_finishing.push_back(std::move(found->second));
    m_inFlight.erase(found);
    return data;
}
