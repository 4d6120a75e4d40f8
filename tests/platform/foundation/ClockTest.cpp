/*
 * Exercises time and thread dispatch, first with a clock moved by hand and then with the system
 * services. Manual tests schedule callbacks, advance the clock and compare the recorded firing
 * times, so they need no event loop. System timers and work queued for the main thread run only
 * while the event loop turns, which spinUntil does for them. The shared clock and timer service
 * are process-wide, so the test that replaces them puts the defaults back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include "foundation/Clock.h"
#include "foundation/MainThread.h"
#include "foundation/ManualClock.h"

using namespace foundation;

namespace {

// During one advance the clock stands at each timer's own due time while its callback runs: from
// 100, the 0.5 timer sees 100.5 and the 0.75 timer 100.75, and the clock ends at 101. Equal due
// times fire in scheduling order, and a negative delay counts as zero.
TEST(ManualClock, FiresDueTimersInOrderAtTheirOwnTimes)
{
    ManualClock clock(100);
    QStringList fired;
    const auto record = [&](const char* name) { return [&fired, &clock, name] { fired << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(clock.now()); }; };
    clock.schedule(0.75, record("burstEnd"));
    clock.schedule(0.5, record("preview"));
    clock.schedule(0.5, record("sameTimeLater"));
    const auto cancelled = clock.schedule(0.6, record("cancelled"));
    clock.schedule(-1, record("negativeIsNow"));
    clock.schedule(5, record("notYet"));
    clock.cancel(cancelled);
    // A token that was never handed out is ignored.
    clock.cancel(9999);

    clock.advance(1);
    EXPECT_EQ(fired, (QStringList{"negativeIsNow@100", "preview@100.5", "sameTimeLater@100.5", "burstEnd@100.75"}));
    EXPECT_EQ(clock.now(), 101);
    EXPECT_EQ(clock.pendingTimerCount(), 1);
    fired.clear();
    // Time never runs backwards: a negative advance leaves the clock at 101 and fires nothing.
    clock.advance(-3);
    EXPECT_EQ(clock.now(), 101);
    EXPECT_TRUE(fired.isEmpty());
}

// Adding 0.1 ten times in plain doubles gives 0.9999999999999999, which would leave the 1.0 timer
// pending. The clock must reach exactly 1.0.
TEST(ManualClock, SmallStepsAddUpExactly)
{
    ManualClock clock;
    bool fired = false;
    clock.schedule(1.0, [&] { fired = true; });
    clock.schedule(1e300, [] {});  // far beyond any advance, without overflowing
    for (int i = 0; i < 10; ++i)
        clock.advance(0.1);
    EXPECT_TRUE(fired);
    EXPECT_EQ(clock.now(), 1.0);
    EXPECT_EQ(clock.pendingTimerCount(), 1);
}

TEST(ManualClock, CallbacksRescheduleAndCancelDuringAdvance)
{
    // The pattern of a restartable delay: each step cancels the pending timer and schedules again.
    ManualClock clock;
    QStringList fired;
    // The first restart cancels token 0 before anything was scheduled, so that must be harmless.
    TimerService::Token pending = 0;
    const auto restart = [&] {
        clock.cancel(pending);
        pending = clock.schedule(0.75, [&] { fired << QStringLiteral("end@%1").arg(clock.now()); });
    };
    // The first timer is due at 0.75, but the restart at 0.5 moves the end to 0.5 + 0.75 = 1.25.
    restart();
    clock.advance(0.5);
    restart();  // a new step before the end: the end moves
    clock.advance(0.5);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(0.25);
    EXPECT_EQ(fired, QStringList{"end@1.25"});

    // A timer scheduled from a callback fires within the same advance when it falls due in it.
    fired.clear();
    // The clock stands at 1.25, so the outer timer fires at 1.35 and the inner one, counted from
    // that moment, at 1.45.
    clock.schedule(0.1, [&] { clock.schedule(0.1, [&] { fired << QStringLiteral("chained@%1").arg(clock.now()); }); });
    clock.advance(1);
    EXPECT_EQ(fired, QStringList{"chained@1.45"});
}

TEST(Clock, SharedClockAndServiceCanBeReplaced)
{
    ManualClock manual(42);
    Clock::setShared(&manual);
    TimerService::setShared(&manual);
    EXPECT_EQ(Clock::shared().now(), 42);
    bool fired = false;
    TimerService::shared().schedule(1, [&] { fired = true; });
    manual.advance(1);
    EXPECT_TRUE(fired);
    // The manual clock lives on this stack frame, so the shared pointers must be reset before it
    // goes away.
    Clock::setShared(nullptr);
    TimerService::setShared(nullptr);
    EXPECT_EQ(&Clock::shared(), &Clock::system());
    EXPECT_EQ(&TimerService::shared(), &TimerService::system());

    const double before = Clock::system().now();
    QThread::msleep(2);
    EXPECT_GT(Clock::system().now(), before);
}

// Runs the event loop until `done` or a generous limit (the limit only guards against a hang).
template<typename Done>
void spinUntil(Done done)
{
    // Returns in silence when the limit passes, so callers must check their condition again
    // afterwards.
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(TimerService, SystemTimersFireOnTheEventLoopAndCancel)
{
    TimerService& timers = TimerService::system();
    QStringList fired;
    timers.schedule(0.02, [&] { fired << QStringLiteral("later"); });
    timers.schedule(0, [&] { fired << QStringLiteral("soon"); });
    const auto cancelled = timers.schedule(0.01, [&] { fired << QStringLiteral("cancelled"); });
    timers.cancel(cancelled);
    spinUntil([&] { return fired.size() == 2; });
    // The cancelled timer was due before the later one; this extra turn gives it a last chance to
    // show up wrongly.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, (QStringList{QStringLiteral("soon"), QStringLiteral("later")}));
}

TEST(MainThread, WorkersReachTheMainThread)
{
    EXPECT_TRUE(isMainThread());
    QThread* mainThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    performOnMainThreadAndWait([&] { ranOn = QThread::currentThread(); });  // inline on the main thread
    EXPECT_EQ(ranOn, mainThread);

    bool workerWasMain = true;
    QThread* blockingRanOn = nullptr;
    QThread* queuedRanOn = nullptr;
    bool returnedAfterBlockingWork = false;
    QThread* worker = QThread::create([&] {
        workerWasMain = isMainThread();
        performOnMainThreadAndWait([&] { blockingRanOn = QThread::currentThread(); });
        returnedAfterBlockingWork = blockingRanOn != nullptr;
        performOnMainThread([&] { queuedRanOn = QThread::currentThread(); });
    });
    worker->start();
    // The loop must turn before the wait below: the worker blocks until the main thread has run
    // its first task, so waiting at once would deadlock. Waiting for the queued task as well keeps
    // the captured locals alive until it has run.
    spinUntil([&] { return worker->isFinished() && queuedRanOn; });
    worker->wait();
    delete worker;
    EXPECT_FALSE(workerWasMain);
    EXPECT_EQ(blockingRanOn, mainThread);
    EXPECT_TRUE(returnedAfterBlockingWork);
    EXPECT_EQ(queuedRanOn, mainThread);

    bool queuedOnMain = false;
    performOnMainThread([&] { queuedOnMain = true; });
    EXPECT_FALSE(queuedOnMain) << "queued work waits for the event loop";
    spinUntil([&] { return queuedOnMain; });
    EXPECT_TRUE(queuedOnMain);
}

}  // namespace
