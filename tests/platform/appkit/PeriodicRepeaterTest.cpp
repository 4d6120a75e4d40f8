/*
 * Runs a PeriodicRepeater on a ManualClock, whose timers fire only as advance moves time, so tick
 * counts are exact.
 */
#include <gtest/gtest.h>

#include "appkit/PeriodicRepeater.h"
#include "foundation/ManualClock.h"

using namespace appkit;

TEST(PeriodicRepeater, FiresAfterTheFirstDelayThenEveryIntervalUntilStopped)
{
    foundation::ManualClock clock;
    PeriodicRepeater repeater(&clock);
    int ticks = 0;
    repeater.start(0.5, 0.1, [&] { ++ticks; });
    clock.advance(0.45);
    EXPECT_EQ(ticks, 0);
    clock.advance(0.05);
    EXPECT_EQ(ticks, 1);
    // Time is now 0.8: ticks came at 0.5, 0.6, 0.7 and 0.8.
    clock.advance(0.3);
    EXPECT_EQ(ticks, 4);
    repeater.stop();
    clock.advance(1);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(repeater.isRunning());
}

TEST(PeriodicRepeater, ATickMayStopItsOwnRepeat)
{
    foundation::ManualClock clock;
    PeriodicRepeater repeater(&clock);
    int ticks = 0;
    repeater.start(0, 0.1, [&] {
        if (++ticks == 2)
            repeater.stop();
    });
    clock.advance(1);
    EXPECT_EQ(ticks, 2);
    // Stopping inside the callback must also keep the repeater from scheduling the next tick.
    EXPECT_EQ(clock.pendingTimerCount(), 0);
}

TEST(PeriodicRepeater, GoingAwayCancelsThePendingTimer)
{
    foundation::ManualClock clock;
    int ticks = 0;
    {
        // Destroyed at the end of this block, before its first tick is due.
        PeriodicRepeater repeater(&clock);
        repeater.start(0.1, 0.1, [&] { ++ticks; });
    }
    clock.advance(1);
    EXPECT_EQ(ticks, 0);
}
