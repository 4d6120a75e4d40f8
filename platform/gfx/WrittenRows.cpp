#include "gfx/WrittenRows.h"

#include <algorithm>

#include "gfx/PixelBlit.h"

namespace gfx {

WrittenRows::WrittenRows(QImage& bitmap, const QRect& area, int firstRow, int rows,
                         std::shared_ptr<const foundation::RowProgress> source)
    // A view of the same memory: writing through it never copies the bitmap, whoever else shares it.
    : m_pixels(bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine(), bitmap.format()),
      m_area(area.intersected(bitmap.rect())), m_firstRow(firstRow), m_source(std::move(source)),
      m_progress(std::make_shared<foundation::RowProgress>(bitmap.height())), m_done(size_t(std::max(rows, 0)), 0)
{
    if (m_done.empty())
        m_progress->finish(true);
    else
        m_progress->advance(m_area.isEmpty() ? 0 : m_area.top());
}

void WrittenRows::fillRows(int begin, int end)
{
    const QRect rows(m_area.left(), m_firstRow + begin, m_area.width(), end - begin);
    for (const Fill& fill : m_fills) {
        const QRect part = fill.rect.intersected(rows);
        if (!part.isEmpty())
            PixelBlit::fill(m_pixels, part, fill.pixel);
    }
}

void WrittenRows::fillAfter(const QRect& rect, quint64 pixel)
{
    std::lock_guard lock(m_mutex);
    m_fills.push_back({rect.intersected(m_area), pixel});
    // Over rows written already, at once, a run of written rows at a time.
    const int rows = int(m_done.size());
    for (int r = 0; r < rows;) {
        if (!m_done[size_t(r)]) {
            ++r;
            continue;
        }
        int end = r;
        while (end < rows && m_done[size_t(end)])
            ++end;
        const QRect part = m_fills.back().rect.intersected(QRect(m_area.left(), m_firstRow + r, m_area.width(), end - r));
        if (!part.isEmpty())
            PixelBlit::fill(m_pixels, part, pixel);
        r = end;
    }
}

void WrittenRows::written(int begin, int end)
{
    begin = std::clamp(begin, 0, int(m_done.size()));
    end = std::clamp(end, begin, int(m_done.size()));
    int final = -1;
    {
        std::lock_guard lock(m_mutex);
        // The fills drawn meanwhile go over these rows before anyone may read them.
        fillRows(begin, end);
        std::fill(m_done.begin() + begin, m_done.begin() + end, 1);
        const size_t before = m_prefix;
        while (m_prefix < m_done.size() && m_done[m_prefix])
            ++m_prefix;
        if (m_prefix == before)
            return;
        if (m_prefix < m_done.size())
            final = std::clamp(m_firstRow + int(m_prefix), m_area.top(), m_area.bottom() + 1);
    }
    if (final >= 0) {
        m_progress->advance(final);
        return;
    }
    // Every row is in; what the write read says whether they are all it should have been.
    bool whole = true;
    if (m_source) {
        m_source->waitUntilFinished();
        whole = !m_source->damaged();
    }
    m_progress->finish(whole);
}

}  // namespace gfx
