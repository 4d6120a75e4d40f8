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
    for (auto& [index, data] : m_inFlight)
        data.wait();
}

void ExportDataPrefetch::startUpTo(unsigned last)
{
    for (; m_next <= last && m_next < m_source.count(); ++m_next) {
        const QString path = m_source.imagePath(m_next);
        const int orientation = m_source.orientation(m_next);
        m_inFlight.emplace(m_next, std::async(std::launch::async, [path, orientation, preset = m_preset] {
                               Data data;
                               data.bytes = ExportImageData::render(path, orientation, preset, &data.fileAsIs);
                               return data;
                           }));
    }
}

ExportDataPrefetch::Data ExportDataPrefetch::take(unsigned index)
{
    // Pictures skipped over are dropped once they are ready (their futures wait as they go).
    m_inFlight.erase(m_inFlight.begin(), m_inFlight.lower_bound(index));
    if (index >= m_next)
        m_next = index;
    startUpTo(index + m_ahead);
    const auto found = m_inFlight.find(index);
    if (found == m_inFlight.end())
        return {};
    Data data = found->second.get();
    m_inFlight.erase(found);
    return data;
}
