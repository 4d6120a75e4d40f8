#pragma once
// A clock and timer service that move only when told to: advance() fires the timers that fall due,
// in time order, each seeing now() at its own due time. Time is kept in whole nanoseconds, so ten
// advances of 0.1 s reach a timer due after 1 s exactly.
#include "foundation/Clock.h"

#include <QMutex>

#include <functional>
#include <map>
#include <utility>

namespace foundation {

class ManualClock : public Clock, public TimerService {
public:
    explicit ManualClock(double start = 0);

    double now() const override;
    Token schedule(double delaySeconds, std::function<void()> callback) override;
    void cancel(Token token) override;

    // Moves time forward (a negative amount counts as 0) and fires every timer due by the new time,
    // earliest first and, at the same time, in the order they were scheduled. Timers that callbacks
    // schedule are fired in the same advance when they fall due within it.
    void advance(double seconds);
    int pendingTimerCount() const;

private:
    static qint64 nanoseconds(double seconds);

    mutable QMutex m_mutex;
    qint64 m_now;
    Token m_nextToken = 1;
    std::map<std::pair<qint64, Token>, std::function<void()>> m_timers;
};

}  // namespace foundation
