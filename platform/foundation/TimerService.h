#pragma once
// One-shot timers behind an interface, so code with timing rules (a preview delay, the end of a
// scroll burst) can be tested with ManualClock instead of by sleeping.
#include <QtGlobal>

#include <functional>

namespace foundation {

class TimerService {
public:
    using Token = quint64;

    virtual ~TimerService();

    // Calls `callback` once, `delaySeconds` from now (negative counts as 0). Answers a token for
    // cancel; never 0.
    virtual Token schedule(double delaySeconds, std::function<void()> callback) = 0;
    // Forgets a timer that has not fired; unknown or fired tokens are ignored.
    virtual void cancel(Token token) = 0;

    // Real timers on Qt's event loop: the callback runs on the thread that scheduled it, which must
    // run an event loop. Cancel from any thread.
    static TimerService& system();
    // The service code uses unless it is given one: system() until a test installs another.
    static TimerService& shared();
    // nullptr restores system(). The service must outlive its installation.
    static void setShared(TimerService* service);
};

}  // namespace foundation
