#include "appkit/PeriodicRepeater.h"

namespace appkit {

PeriodicRepeater::PeriodicRepeater(foundation::TimerService* timers)
    : m_timers(timers ? *timers : foundation::TimerService::shared())
{
}

PeriodicRepeater::~PeriodicRepeater()
{
    stop();
}

void PeriodicRepeater::start(double firstDelay, double interval, std::function<void()> tick)
{
    stop();
    m_interval = interval;
    m_tick = std::move(tick);
    m_token = m_timers.schedule(firstDelay, [this] { fire(); });
}

void PeriodicRepeater::stop()
{
    if (m_token != 0)
        m_timers.cancel(m_token);
    m_token = 0;
}

void PeriodicRepeater::fire()
{
    // Scheduled before the tick runs, so a tick that stops the repeat cancels the next one.
    m_token = m_interval > 0 ? m_timers.schedule(m_interval, [this] { fire(); }) : 0;
    if (m_tick) {
        auto tick = m_tick;
        tick();
    }
}

}  // namespace appkit
