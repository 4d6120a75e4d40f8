#pragma once
// How far a producer has come writing a picture's rows, top to bottom (a decoder filling its memory),
// for readers that may start on the top rows before the bottom ones are there. Header only and free of
// Qt, so the JPEG codec shares it with the pictures drawn from its rows.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace foundation {

class RowProgress {
public:
    explicit RowProgress(int rows) : m_rows(rows) {}
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;

    int rows() const { return m_rows; }

    // Producer: rows [0, rowsDone) are final. Their pixels are published to readers that then wait.
    // Only the readers whose rows are now all there are woken: a decoder reports every few rows while
    // a reader per band waits further down, and waking them all each time would take processors from
    // the decoder for nothing.
    void advance(int rowsDone)
    {
        std::lock_guard lock(m_mutex);
        const int done = std::clamp(rowsDone, 0, m_rows);
        m_done.store(done, std::memory_order_release);
        for (Waiter* w = m_waiters; w; w = w->next)
            if (w->wanted <= done)
                w->woken.notify_one();
    }

    // Producer: no more rows will come; `whole` says whether every row was written.
    void finish(bool whole)
    {
        std::lock_guard lock(m_mutex);
        m_damaged = !whole;
        if (whole)
            m_done.store(m_rows, std::memory_order_release);
        m_finished.store(true, std::memory_order_release);
        for (Waiter* w = m_waiters; w; w = w->next)
            w->woken.notify_one();
    }

    // Waits until the first `rows` rows are final or the producer has stopped; the number of final rows.
    int waitForRows(int rows) const
    {
        const int wanted = std::min(rows, m_rows);
        const int done = m_done.load(std::memory_order_acquire);
        if (done >= wanted)
            return done;
        std::unique_lock lock(m_mutex);
        wait(lock, wanted);
        return m_done.load(std::memory_order_acquire);
    }

    // Waits until the producer has stopped, whether with every row or not.
    void waitUntilFinished() const
    {
        if (m_finished.load(std::memory_order_acquire))
            return;
        std::unique_lock lock(m_mutex);
        wait(lock, m_rows + 1);  // more rows than there are: only the end wakes it
    }

    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // Finished without every row: the picture is not to be used.
    bool damaged() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished.load() && m_damaged;
    }

private:
    // A reader waiting for the first `wanted` rows, listed (under the mutex) while it waits.
    struct Waiter {
        int wanted;
        std::condition_variable woken;
        Waiter* next;
    };

    // Under `lock`: until `wanted` rows are final or the producer has stopped.
    void wait(std::unique_lock<std::mutex>& lock, int wanted) const
    {
        Waiter self{wanted, {}, m_waiters};
        m_waiters = &self;
        self.woken.wait(lock, [&] { return m_done.load(std::memory_order_relaxed) >= wanted || m_finished.load(); });
        Waiter** link = &m_waiters;
        while (*link != &self)
            link = &(*link)->next;
        *link = self.next;
    }

    const int m_rows;
    std::atomic<int> m_done{0};
    std::atomic<bool> m_finished{false};
    bool m_damaged = false;
    mutable std::mutex m_mutex;
    mutable Waiter* m_waiters = nullptr;  // under the mutex
};

}  // namespace foundation
