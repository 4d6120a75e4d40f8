#pragma once
// An injectable clock: seconds from an arbitrary start, never going backwards. Code that measures
// time asks Clock::shared() (or a Clock it is given); tests install a ManualClock.
#include "foundation/TimerService.h"

namespace foundation {

class Clock {
public:
    virtual ~Clock();
    virtual double now() const = 0;

    // The monotonic system clock.
    static Clock& system();
    // The clock code uses unless it is given one: system() until a test installs another.
    static Clock& shared();
    // nullptr restores system(). The clock must outlive its installation.
    static void setShared(Clock* clock);
};

}  // namespace foundation
