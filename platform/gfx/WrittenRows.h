#pragma once
// The rows of a bitmap that a write running on the pool's workers (a photo resampled into it) has
// finished, as they become final: the writer reports bands of rows in any order, solid fills drawn
// over its area meanwhile are written after its rows there, row by row, and readers follow the
// bitmap's final rows from the top (progress()), so they can start before the write ends. Rows above
// the area are final from the start, those below once the write is done. A second reader may follow
// the same rows with some held back while drawing goes on there (holdFrom). Thread-safe.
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

    // The rows as progress() reports them, except that none from bitmap row `firstHeldRow` on is final
    // before releaseHeld: for a picture handed out while drawing goes on below that row. It finishes
    // once the write is done and the rows released, damaged when either was not whole. Once only.
    std::shared_ptr<const foundation::RowProgress> holdFrom(int firstHeldRow);
    // The drawing below the held row has ended; `whole` false: the rows are not to be used.
    void releaseHeld(bool whole);

private:
    void fillRows(int begin, int end);  // under the mutex: the fills over the write's rows [begin, end)
    void publishHeld();                 // under the mutex: tells the held reader where things stand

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
    int m_final = 0;           // the bitmap rows [0, m_final) are final as progress() reports them
    bool m_writeDone = false;  // every row of the write is in, `m_writeWhole` says whether whole
    bool m_writeWhole = true;
    std::shared_ptr<foundation::RowProgress> m_held;
    int m_heldFrom = 0;
    bool m_heldReleased = false;
    bool m_heldWhole = true;
};

}  // namespace gfx
