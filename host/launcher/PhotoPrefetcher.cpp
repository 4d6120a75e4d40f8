#include "PhotoPrefetcher.h"

#include "FramePhotoDecoder.h"
#include "foundation/StageTimes.h"

PhotoPrefetcher::PhotoPrefetcher(std::vector<std::string> paths, int longSide) : m_longSide(longSide)
{
    m_slots.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        m_slots[i].path = std::move(paths[i]);
    if (!m_slots.empty())
        m_worker = std::thread([this] { run(); });
}

PhotoPrefetcher::~PhotoPrefetcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void PhotoPrefetcher::run()
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        std::string path;
        {
            std::unique_lock lock(m_mutex);
            // One photo ahead of the one being framed, never more.
            m_changed.wait(lock, [&] { return m_stopping || i <= m_taken; });
            if (m_stopping)
                return;
            if (i < m_taken)
                continue;  // skipped by the host
            path = m_slots[i].path;
        }
        // The photo is handed out as soon as its memory exists; its rows follow while it is framed.
        foundation::StageTimes::mark("photo decoding begins");
        FramePhotoDecoder::decode(path, m_longSide, [this, i](const PrefetchedPhoto& photo) {
            {
                std::lock_guard lock(m_mutex);
                if (i >= m_taken)  // not skipped meanwhile
                    m_slots[i].photo = photo;
                m_slots[i].started = true;
            }
            m_changed.notify_all();
        });
        foundation::StageTimes::mark("photo decoded");
        {
            std::lock_guard lock(m_mutex);
            m_slots[i].started = true;
        }
        m_changed.notify_all();
    }
}

std::optional<PrefetchedPhoto> PhotoPrefetcher::take(const std::string& path, int longSide)
{
    std::unique_lock lock(m_mutex);
    if (longSide != m_longSide)
        return std::nullopt;
    std::size_t index = m_taken;
    while (index < m_slots.size() && m_slots[index].path != path)
        ++index;
    if (index == m_slots.size())
        return std::nullopt;
    for (std::size_t skipped = m_taken; skipped < index; ++skipped)
        m_slots[skipped].photo.reset();
    // The worker may start on this photo now if it had not yet; the next one waits for this take.
    m_taken = index;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_slots[index].started; });
    std::optional<PrefetchedPhoto> photo = std::move(m_slots[index].photo);
    m_slots[index].photo.reset();
    m_taken = index + 1;
    m_changed.notify_all();
    return photo;
}
