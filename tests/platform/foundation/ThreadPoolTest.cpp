/*
 * Runs the thread pool on real threads and checks which pieces ran, how often, on which threads
 * and how many at once. Pieces write into atomics or mutex-guarded locals; the checks on finished
 * work come after `run`, `wait` or the end of the handle, which finish it. Where pieces must
 * overlap, they block on a condition variable until another thread gets there, and a ten second
 * limit turns a missing overlap into a failed check. Locals that started pieces capture are
 * declared before the handle, so they still exist when its end finishes those pieces.
 */
#include <gtest/gtest.h>

#include "foundation/ProcessorCount.h"
#include "foundation/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using foundation::ThreadPool;

namespace {

TEST(ThreadPool, SharedPoolHasOneThreadPerUsableProcessor)
{
    EXPECT_EQ(ThreadPool::shared().threadCount(), foundation::usableProcessorCount());
    EXPECT_EQ(&ThreadPool::shared(), &ThreadPool::shared());
}

TEST(ThreadPool, EveryPieceRunsOnceBeforeRunReturns)
{
    struct Case {
        int poolThreads, count, maxThreads;
    };
    // The edges: no pieces at all, fewer pieces than threads, a cap of one, a pool with no worker,
    // and a cap of 9 on a pool of 3. A `maxThreads` of 0 means no cap below the pool's own size.
    const Case cases[] = {{4, 0, 0}, {4, 1, 0}, {4, 3, 0}, {4, 1000, 0}, {4, 1000, 2}, {4, 1000, 1}, {1, 50, 0}, {3, 7, 9}};
    for (const Case& c : cases) {
        ThreadPool pool(c.poolThreads);
        std::vector<std::atomic<int>> calls(std::size_t(c.count));
        pool.run(c.count, [&](int i) { calls[std::size_t(i)]++; }, c.maxThreads);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(calls[std::size_t(i)].load(), 1) << "pool " << c.poolThreads << ", count " << c.count << ", piece " << i;
    }
}

TEST(ThreadPool, NeverRunsMorePiecesAtOnceThanAllowed)
{
    ThreadPool pool(6);
    for (const int maxThreads : {1, 2, 3, 0}) {
        std::atomic<int> active{0}, peak{0};
        pool.run(
            64,
            [&](int) {
                // Raises `peak` to at least `now`. A failed exchange reloads `seen`, so the loop
                // ends once this thread stored its value or another stored one as high: with `now`
                // 3 and `seen` 2, a rival's 4 fails the exchange and ends the loop.
                const int now = ++active;
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                // Keeps the piece active long enough for others to overlap it; instant pieces
                // would hardly ever test the upper bound.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --active;
            },
            maxThreads);
        // The limit counts the calling thread too. Only the upper bound is strict, because the
        // scheduler may run the pieces one after another, which is why the lower bound is just 1.
        EXPECT_LE(peak.load(), maxThreads == 0 ? 6 : maxThreads) << "maxThreads " << maxThreads;
        EXPECT_GE(peak.load(), 1);
    }
}

TEST(ThreadPool, PiecesRunSideBySideOnWorkers)
{
    // Piece 0 waits for piece 1 to have started: that only finishes when a worker took piece 1.
    ThreadPool pool(2);
    std::mutex mutex;
    std::condition_variable changed;
    bool secondStarted = false;
    bool sawSecond = false;
    std::set<std::thread::id> threads;
    pool.run(2, [&](int i) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        if (i == 1) {
            secondStarted = true;
            changed.notify_all();
        } else {
            // Waiting gives up the mutex, which piece 1 needs to set the flag. If piece 1 came
            // first, the predicate is already true and the wait returns at once.
            sawSecond = changed.wait_for(lock, std::chrono::seconds(10), [&] { return secondStarted; });
        }
    });
    EXPECT_TRUE(sawSecond);
    EXPECT_EQ(threads.size(), 2u);
}

TEST(ThreadPool, SingleThreadPoolRunsEverythingOnTheCaller)
{
    ThreadPool pool(1);
    EXPECT_EQ(pool.threadCount(), 1);
    std::set<std::thread::id> threads;
    // The set is filled without a lock, which holds only because a pool of one has no worker and
    // each piece runs on the calling thread.
    pool.run(20, [&](int) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ThreadPool, NestedRunsFinishWithoutDeadlock)
{
    // Every outer piece waits for inner pieces while all workers are busy with outer pieces.
    ThreadPool pool(3);
    std::atomic<int> total{0};
    // Three levels on three threads: a thread waiting for its inner run has to work on pieces
    // itself, or all three could end up waiting with nobody left to run anything.
    pool.run(12, [&](int) {
        pool.run(9, [&](int) {
            pool.run(2, [&](int) { total++; });
        });
    });
    EXPECT_EQ(total.load(), 12 * 9 * 2);
}

TEST(ThreadPool, SeveralCallersShareThePool)
{
    ThreadPool pool(4);
    std::atomic<long> sum{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            // Four callers make 20 runs each, and each run adds 0 to 49, which is 1225, so the
            // total is 98000. A piece lost, repeated or mixed up between overlapping runs changes
            // the sum.
            for (int round = 0; round < 20; ++round)
                pool.run(50, [&](int i) { sum += i; }, 3);
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(sum.load(), 4L * 20 * (49 * 50 / 2));
}

TEST(ThreadPool, StartedPiecesRunOnWorkersWhileTheCallerGoesOn)
{
    ThreadPool pool(3);
    std::mutex mutex;
    std::condition_variable changed;
    bool callerWentOn = false;
    std::set<std::thread::id> threads;
    std::atomic<int> calls{0};
    ThreadPool::Pending pending = pool.start(6, [&](int) {
        std::unique_lock lock(mutex);
        // Released only by the caller after `start` has returned: a start that ran pieces itself never returns.
        const bool released = changed.wait_for(lock, std::chrono::seconds(10), [&] { return callerWentOn; });
        EXPECT_TRUE(released);
        threads.insert(std::this_thread::get_id());
        ++calls;
    });
    // No piece can finish before `callerWentOn` is set below, so the work is certain to be pending
    // here.
    EXPECT_TRUE(pending.isRunning());
    {
        // The flag changes under the mutex so that a piece between testing it and going to sleep
        // can't miss the notification.
        std::lock_guard lock(mutex);
        callerWentOn = true;
    }
    changed.notify_all();
    pending.wait();
    EXPECT_FALSE(pending.isRunning());
    EXPECT_EQ(calls.load(), 6);
    EXPECT_FALSE(threads.empty());
}

TEST(ThreadPool, StartedWorkIsFinishedByItsHandle)
{
    struct Case {
        int poolThreads, count, maxWorkers;
        bool dropHandle;  // finished by the handle's end instead of `wait`
    };
    // With one pool thread nothing runs until the handle finishes the work, by `wait` in the first
    // case and by its end in the second. The others add workers, a cap of one worker and an empty
    // start.
    const Case cases[] = {{1, 20, 0, false}, {1, 5, 0, true}, {4, 300, 0, true}, {4, 300, 1, false}, {4, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.poolThreads << ", count " << c.count << ", workers " << c.maxWorkers);
        ThreadPool pool(c.poolThreads);
        std::vector<std::atomic<int>> calls(std::size_t(c.count));
        {
            // The inner block ends the handle before the counts are read, so a dropped handle has
            // to have finished its pieces by then.
            ThreadPool::Pending pending = pool.start(c.count, [&](int i) { calls[std::size_t(i)]++; }, c.maxWorkers);
            if (c.poolThreads == 1) {  // nobody to take them but the caller, in `wait`
                for (int i = 0; i < c.count; ++i)
                    EXPECT_EQ(calls[std::size_t(i)].load(), 0);
            }
            if (!c.dropHandle)
                pending.wait();
        }
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(calls[std::size_t(i)].load(), 1) << "piece " << i;
    }
}

}  // namespace

TEST(ThreadPool, BlockingJobsRunOnTheirLaneBesideThePixelWork)
{
    // Two pixel threads (the caller and one worker) and a lane of two: two jobs that block until told
    // leave the pixel work free, and a third waits for a lane thread.
    ThreadPool pool(2, 2);
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int running = 0, ran = 0;
    const auto blocker = [&] {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        // The wait releases the mutex, so a second job can enter and be counted in `running` while
        // the first is still blocked.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        --running;
        ++ran;
    };
    ThreadPool::Pending first = pool.startBlocking(blocker);
    ThreadPool::Pending second = pool.startBlocking(blocker);
    ThreadPool::Pending third = pool.startBlocking(blocker);
    {
        std::unique_lock lock(mutex);
        // Both lane threads must be inside a job before the pixel work starts, otherwise the run
        // below would prove nothing about blocked jobs.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 2; }));
    }
    // Each of two pieces waits for the other to start: both pixel threads must be free for that.
    std::mutex pixelMutex;
    std::condition_variable pixelChanged;
    int started = 0;
    bool bothRan = true;
    pool.run(2, [&](int) {
        std::unique_lock lock(pixelMutex);
        ++started;
        pixelChanged.notify_all();
        if (!pixelChanged.wait_for(lock, std::chrono::seconds(10), [&] { return started == 2; }))
            bothRan = false;
    });
    EXPECT_TRUE(bothRan) << "the caller and its worker, none of them held by the blocked jobs";
    {
        std::lock_guard lock(mutex);
        // All three jobs were started, but the third can't count itself until a lane thread is
        // free; had it run elsewhere, `running` would be 3.
        EXPECT_EQ(running, 2) << "the lane runs no more jobs at once than it has threads";
        release = true;
    }
    changed.notify_all();
    first.wait();
    second.wait();
    third.wait();
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, 3);
}

TEST(ThreadPool, WaitingForABlockingJobNoLaneThreadTookRunsItOnTheCaller)
{
    // With no lane thread the job stays queued, and `isRunning` is true for it although it has not
    // begun. `wait` then runs it on this thread, so `ranOn` needs no lock.
    ThreadPool pool(2, 0);
    std::thread::id ranOn;
    ThreadPool::Pending job = pool.startBlocking([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_TRUE(job.isRunning());
    job.wait();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(job.isRunning());
}
