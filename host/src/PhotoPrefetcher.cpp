#include "PhotoPrefetcher.h"

#include "jpeg/PhotoDecoder.h"
#include "foundation/PixelBufferCache.h"
#include "foundation/ProcessorCount.h"
#include "foundation/StageTimes.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {
std::size_t photoBytes(const PrefetchedPhoto& photo)
{
    return photo.bytesPerRow * std::size_t(std::max(photo.height, 0));
}
}  // namespace

PhotoPrefetcher::Limits PhotoPrefetcher::Limits::forThisMachine()
{
    Limits limits;
    // Three processors in eight, at most four: the photo being framed is rendered and encoded on the
    // others, and a decoder needs about twice as long for a photo as the framing does, so more would
    // only hold more memory ahead.
    limits.threads = std::clamp((foundation::usableProcessorCount() * 3 + 4) / 8, 1, 4);
    // Each decoder a photo of its own: a photo more would be one more in memory, seldom sooner.
    limits.photosAhead = std::size_t(limits.threads);
    constexpr std::size_t kMostBytes = std::size_t(256) << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    limits.bytesAhead = pages > 0 && pageSize > 0 ? std::min(kMostBytes, std::size_t(pages) * std::size_t(pageSize) / 8)
                                                  : kMostBytes;
    return limits;
}

PhotoPrefetcher::PhotoPrefetcher(std::vector<std::string> paths, int longSide)
    : PhotoPrefetcher(std::move(paths), longSide, Limits::forThisMachine(),
                      [](const std::string& path, int side, const std::function<void(const PrefetchedPhoto&)>& started,
                         const std::function<bool()>& keepGoing) {
                          return jpegcodec::PhotoDecoder::decode(path, side, started, keepGoing);
                      })
{
}

PhotoPrefetcher::PhotoPrefetcher(std::vector<std::string> paths, int longSide, Limits limits, Decoder decoder)
    : m_slots(paths.size())
    , m_longSide(longSide)
    , m_limits(limits)
    , m_decoder(std::move(decoder))
{
    for (std::size_t i = 0; i < paths.size(); ++i)
        m_slots[i].path = std::move(paths[i]);
    std::lock_guard lock(m_mutex);
    startDecodes();
}

PhotoPrefetcher::~PhotoPrefetcher()
{
    stop();
}

void PhotoPrefetcher::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            drop(i);
    }
    m_changed.notify_all();
    // Decoders stop at their next batch of rows and free their memory as they go. No decode starts any
    // more, so the list of them stays as it is.
    std::vector<foundation::ThreadPool::Pending> decodes;
    {
        std::lock_guard lock(m_mutex);
        decodes.swap(m_decodes);
    }
    for (foundation::ThreadPool::Pending& decode : decodes)
        decode.wait();
}

void PhotoPrefetcher::drop(std::size_t index)
{
    m_slots[index].dropped.store(true, std::memory_order_relaxed);
    m_slots[index].photo.reset();
}

bool PhotoPrefetcher::mayStart(std::size_t index) const
{
    if (index >= m_slots.size() || index < m_taken)
        return false;
    if (index == m_taken)
        return true;  // the photo waited for, or the next one: never held back
    if (index - m_taken >= std::max<std::size_t>(m_limits.photosAhead, 1))
        return false;
    if (m_limits.bytesAhead == 0)
        return true;
    // The memory the photos ahead hold, and as much again as the last of them for this one.
    std::size_t held = 0, last = 0;
    for (std::size_t i = m_taken; i < index; ++i)
        if (m_slots[i].photo) {
            last = photoBytes(*m_slots[i].photo);
            held += last;
        }
    return held + last <= m_limits.bytesAhead;
}

void PhotoPrefetcher::startDecodes()
{
    // In order of need: the first photo not yet claimed, while a decoder is free and the bounds allow.
    while (!m_stopping && m_decoding < std::max(m_limits.threads, 1) && m_nextStart < m_slots.size() &&
           mayStart(m_nextStart)) {
        const std::size_t index = m_nextStart++;
        ++m_decoding;
        m_decodes.push_back(foundation::ThreadPool::shared().startBlocking([this, index] { decode(index); }));
    }
}

void PhotoPrefetcher::decode(std::size_t index)
{
    Slot& slot = m_slots[index];
    // The photo is handed out as soon as its memory exists; its rows follow while it is framed.
    if (!slot.dropped.load(std::memory_order_relaxed)) {
        foundation::StageTimes::mark("photo decoding begins");
        m_decoder(
            slot.path, m_longSide,
            [this, &slot, index](const PrefetchedPhoto& photo) {
                if (index == 0)
                    prepareFramedPicture(photo);
                {
                    std::lock_guard lock(m_mutex);
                    if (!slot.dropped.load(std::memory_order_relaxed))
                        slot.photo = photo;
                    slot.started = true;
                }
                m_changed.notify_all();
            },
            [&slot] { return !slot.dropped.load(std::memory_order_relaxed); });
        foundation::StageTimes::mark("photo decoded");
    }
    {
        std::lock_guard lock(m_mutex);
        slot.started = true;
        --m_decoding;
        startDecodes();
    }
    m_changed.notify_all();
}

void PhotoPrefetcher::prepareFramedPicture(const PrefetchedPhoto& photo) const
{
    // The frame is drawn into a bitmap of the photo's size fitted to the long side, four bytes a pixel
    // for a colour photo; a look whose size differs leaves the block to a later picture of its size.
    // Of the program's start-up, most is spent loading libraries on one thread: the other processors
    // fault the block in meanwhile, instead of the render meeting fresh memory.
    if (photo.channels != 4 || photo.fullWidth < 1 || photo.fullHeight < 1)
        return;
    const double longer = std::max(photo.fullWidth, photo.fullHeight);
    const double f = m_longSide > 0 && m_longSide < longer ? m_longSide / longer : 1;
    const auto width = std::size_t(std::lround(photo.fullWidth * f));
    const auto height = std::size_t(std::lround(photo.fullHeight * f));
    foundation::PixelBufferCache::shared().prepare(width * 4 * height);
}

std::optional<PrefetchedPhoto> PhotoPrefetcher::take(const std::string& path, int longSide)
{
    std::unique_lock lock(m_mutex);
    if (longSide != m_longSide || m_stopping)
        return std::nullopt;
    std::size_t index = m_taken;
    while (index < m_slots.size() && m_slots[index].path != path)
        ++index;
    if (index == m_slots.size())
        return std::nullopt;
    for (std::size_t skipped = m_taken; skipped < index; ++skipped)
        drop(skipped);
    // Photos skipped before any decoder got to them are never decoded; this one may start now if it
    // had not yet.
    m_taken = index;
    m_nextStart = std::max(m_nextStart, index);
    startDecodes();
    m_changed.wait(lock, [&] { return m_slots[index].started || m_stopping; });
    std::optional<PrefetchedPhoto> photo = std::move(m_slots[index].photo);
    m_slots[index].photo.reset();
    m_taken = index + 1;
    m_nextStart = std::max(m_nextStart, m_taken);
    startDecodes();
    return photo;
}
