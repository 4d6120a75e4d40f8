#pragma once
// The rows of a bitmap that a write running on the pool's workers (a photo resampled into it) has
// finished, as they become final: the writer reports bands of rows in any order, solid fills drawn
// over its area meanwhile are written after its rows there, row by row, and readers follow the
// bitmap's final rows from the top (progress()), so they can start before the write ends. Rows above
// the area are final from the start, those below once the write is done. Thread-safe.
#include <QImage>
#include <QRect>

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/RowProgress.h"

namespace gfx {

class WrittenRows {
public:
    // The bitmap's memory (`bitmap` must stay alive and undetached while the write runs), the area the
    // write covers, and the bitmap row its row 0 falls on (rows outside the area are written nowhere).
    // `source`, when given, is what the write reads: the rows are damaged when it turns out damaged.
    WrittenRows(QImage& bitmap, const QRect& area, int firstRow, int rows,
                std::shared_ptr<const foundation::RowProgress> source = nullptr);
    WrittenRows(const WrittenRows&) = delete;
    WrittenRows& operator=(const WrittenRows&) = delete;

    std::shared_ptr<const foundation::RowProgress> progress() const { return m_progress; }

    // Writer: its rows [begin, end) are written.
    void written(int begin, int end);
    // Drawing: `pixel` over `rect` (within the area), after the write's own pixels there: now for the
    // rows written already, the others as they are.
    void fillAfter(const QRect& rect, quint64 pixel);

private:
    void fillRows(int begin, int end);  // under the mutex: the fills over the write's rows [begin, end)

    struct Fill {
        QRect rect;
        quint64 pixel;
    };
    QImage m_pixels;  // the bitmap's memory, not owned
    QRect m_area;
    int m_firstRow;
    std::shared_ptr<const foundation::RowProgress> m_source;
    std::shared_ptr<foundation::RowProgress> m_progress;
    std::mutex m_mutex;
    std::vector<char> m_done;  // per row of the write
    size_t m_prefix = 0;       // the write's rows [0, m_prefix) are written
    std::vector<Fill> m_fills;
};

}  // namespace gfx
