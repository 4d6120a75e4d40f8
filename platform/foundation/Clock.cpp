/*
 * Supplies time in seconds from a monotonic timer, unless another clock has been installed in its
 * place.
 */
#include "foundation/Clock.h"

#include <QElapsedTimer>

#include <atomic>

namespace foundation {

namespace {

class SystemClock : public Clock {
public:
    SystemClock() { m_timer.start(); }
    double now() const override { return double(m_timer.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_timer;
};

// Borrowed, not owned: replacing the pointer deletes nothing.
std::atomic<Clock*> installedClock{nullptr};

}  // namespace

Clock::~Clock() = default;

Clock& Clock::system()
{
    // Made on the first call, so its seconds count from then.
    static SystemClock clock;
    return clock;
}

Clock& Clock::shared()
{
    Clock* clock = installedClock.load();
    return clock ? *clock : system();
}

void Clock::setShared(Clock* clock)
{
    installedClock.store(clock);
}

}  // namespace foundation
