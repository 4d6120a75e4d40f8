#include "foundation/ManualClock.h"

#include <algorithm>
#include <cmath>

namespace foundation {

ManualClock::ManualClock(double start) : m_now(start) {}

double ManualClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

TimerService::Token ManualClock::schedule(double delaySeconds, std::function<void()> callback)
{
    QMutexLocker lock(&m_mutex);
    const double delay = std::isfinite(delaySeconds) || delaySeconds > 0 ? std::max(0.0, delaySeconds) : 0.0;
    const Token token = m_nextToken++;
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
    double target;
    {
        QMutexLocker lock(&m_mutex);
        target = m_now + (seconds > 0 ? seconds : 0.0);
    }
    for (;;) {
        std::function<void()> callback;
        {
            QMutexLocker lock(&m_mutex);
            const auto first = m_timers.begin();
            if (first == m_timers.end() || first->first.first > target)
                break;
            m_now = std::max(m_now, first->first.first);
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
