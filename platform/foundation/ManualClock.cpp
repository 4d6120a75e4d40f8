/*
 * Simulates time with a counter of whole nanoseconds and a map of timers sorted by due time.
 * Scheduling only adds to the map; callbacks run inside advance(), on the calling thread. With
 * timers due at 1 s and 2 s, advancing from 0 by 1.5 s runs the first with the time at 1 s and
 * ends at 1.5 s.
 */
#include "foundation/ManualClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace foundation {

qint64 ManualClock::nanoseconds(double seconds)
{
    // Negative and not-a-number amounts count as 0; huge ones as "never" rather than overflowing.
    if (!(seconds > 0))
        return 0;
    // A quarter of the range leaves room to add a delay to the current time.
    const double limit = double(std::numeric_limits<qint64>::max() / 4);
    const double scaled = seconds * 1e9;
    return scaled >= limit ? qint64(limit) : std::llround(scaled);
}

ManualClock::ManualClock(double start) : m_now(std::llround(start * 1e9)) {}

double ManualClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return double(m_now) / 1e9;
}

TimerService::Token ManualClock::schedule(double delaySeconds, std::function<void()> callback)
{
    const qint64 delay = nanoseconds(delaySeconds);
    QMutexLocker lock(&m_mutex);
    const Token token = m_nextToken++;
    // The token in the key keeps timers with equal due times apart and in the order they were
    // scheduled.
    m_timers.emplace(std::make_pair(m_now + delay, token), std::move(callback));
    return token;
}

void ManualClock::cancel(Token token)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->first.second == token) {
            m_timers.erase(it);
            return;
        }
    }
}

void ManualClock::advance(double seconds)
{
    const qint64 step = nanoseconds(seconds);
    qint64 target;
    {
        QMutexLocker lock(&m_mutex);
        target = m_now + step;
    }
    for (;;) {
        std::function<void()> callback;
        {
            QMutexLocker lock(&m_mutex);
            const auto first = m_timers.begin();
            if (first == m_timers.end() || first->first.first > target)
                break;
            // A callback may itself have advanced the clock further, so the time is never set
            // back.
            m_now = std::max(m_now, first->first.first);
            // The timer leaves the map before its callback runs, so it is no longer counted as
            // pending and cannot fire twice.
            callback = std::move(first->second);
            m_timers.erase(first);
        }
        // Called without the lock: callbacks schedule and cancel timers and read the time.
        if (callback)
            callback();
    }
    QMutexLocker lock(&m_mutex);
    m_now = std::max(m_now, target);
}

int ManualClock::pendingTimerCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_timers.size());
}

}  // namespace foundation
