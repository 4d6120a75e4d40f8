#pragma once
// A repeat that fires while something is held (a stepper arrow, a key), on the injectable timer
// service, so a control's press/move/release state machine replaces the platform's modal tracking
// loop and tests drive the repeats with ManualClock. Widget-free.
#include "foundation/TimerService.h"

#include <functional>

namespace appkit {

class PeriodicRepeater {
public:
    // Timers come from `timers`, or TimerService::shared() when null, taken at construction.
    explicit PeriodicRepeater(foundation::TimerService* timers = nullptr);
    ~PeriodicRepeater();
    PeriodicRepeater(const PeriodicRepeater&) = delete;
    PeriodicRepeater& operator=(const PeriodicRepeater&) = delete;

    // Calls `tick` after `firstDelay` seconds and then every `interval` seconds until stop(); a
    // running repeat is stopped first. A non-positive interval fires once.
    void start(double firstDelay, double interval, std::function<void()> tick);
    void stop();
    bool isRunning() const { return m_token != 0; }

private:
    void fire();

    foundation::TimerService& m_timers;
    foundation::TimerService::Token m_token = 0;
    double m_interval = 0;
    std::function<void()> m_tick;
};

}  // namespace appkit
