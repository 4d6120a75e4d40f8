/*
 * Keeps a sliding window of renderings keyed by picture index. Taking a picture drops the older
 * entries, starts jobs up to `ahead` past the wanted index, then waits for that one and moves its
 * bytes out. A job shares only its Prepared record with this object and works on copies of its
 * other inputs; take() reads the record's data only after waiting for the job.
 */
#include "ExportDataPrefetch.h"

#include "ExportImageData.h"
#include "ExportSource.h"

ExportDataPrefetch::ExportDataPrefetch(ExportSource& source, QVariantMap preset, unsigned ahead)
    : m_source(source)
    , m_preset(std::move(preset))
    , m_ahead(ahead)
{
    startUpTo(ahead);
}

ExportDataPrefetch::~ExportDataPrefetch()
{
    stop();
    for (auto& [index, inFlight] : m_inFlight)
        inFlight.job.wait();
}

void ExportDataPrefetch::stop()
{
    m_stopped = true;
    for (auto& [index, inFlight] : m_inFlight)
        inFlight.prepared->wanted = false;
}

void ExportDataPrefetch::startUpTo(unsigned last)
{
    for (; !m_stopped && m_next <= last && m_next < m_source.count(); ++m_next) {
        InFlight inFlight;
        inFlight.prepared = std::make_shared<Prepared>();
        inFlight.job = foundation::ThreadPool::shared().startBlocking(
            [path = m_source.imagePath(m_next), orientation = m_source.orientation(m_next), preset = m_preset,
             prepared = inFlight.prepared] {
                // Looked at once, as the job begins: a rendering already under way runs to its end
                // even if it is no longer wanted.
                if (prepared->wanted)
                    prepared->data.bytes = ExportImageData::render(path, orientation, preset, &prepared->data.fileAsIs);
            });
        m_inFlight.emplace(m_next, std::move(inFlight));
    }
}

ExportDataPrefetch::Data ExportDataPrefetch::take(unsigned index)
{
    // Pictures skipped over are not prepared if they have not begun, and let go once they are.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end() && it->first < index;) {
        it->second.prepared->wanted = false;
        it = m_inFlight.erase(it);
    }
    // A jump past everything started moves the window: with 0 to 2 started and `ahead` 2, take(7)
    // drops those and starts 7, 8 and 9, if the source has them.
    if (index >= m_next)
        m_next = index;
    startUpTo(index + m_ahead);
    const auto found = m_inFlight.find(index);
    // Reached for an index past the end, one already taken or skipped, or one not started because
    // of stop().
    if (found == m_inFlight.end())
        return {};
    found->second.job.wait();
    Data data = std::move(found->second.prepared->data);
    m_inFlight.erase(found);
    return data;
}
