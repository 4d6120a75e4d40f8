#pragma once
// The process's one set of worker threads for pixel work: row-parallel drawing, blurs, resampling and
// the JPEG encoder all split their work into numbered pieces and hand them to `shared()`, so the
// process never runs more threads for pixels than it has processors. Beside them a small lane of
// threads takes the long jobs that block (decoding photos ahead, reading files, start-up work), so
// they never hold a pixel worker. Free of Qt, for the JPEG codec too; built as a small library of its
// own so that every module of the process shares one pool.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace foundation {

class ThreadPool {
    struct Job;

public:
    // Pieces handed to the workers by `start`, running while their starter does something else.
    // `wait` (or the destructor) takes the pieces no worker has taken yet and returns when every piece
    // has returned: the work never outlives its handle.
    class Pending {
    public:
        Pending() = default;
        Pending(Pending&&) noexcept = default;
        Pending& operator=(Pending&& other) noexcept;
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending() { wait(); }

        void wait();
        bool isRunning() const { return m_job != nullptr; }

    private:
        friend class ThreadPool;
        ThreadPool* m_pool = nullptr;
        std::shared_ptr<Job> m_job;
    };

    // The threads of the blocking lane: jobs started there beyond them wait for one to be free.
    static constexpr int kBlockingThreads = 8;

    // The process's pool: one thread per processor the process may run on (ProcessorCount.h), the
    // calling thread counted, and the blocking lane. Started on first use and kept until the process ends.
    static ThreadPool& shared();

    // A pool of `threadCount` threads, the caller of `run` counted: threadCount − 1 workers; and a
    // blocking lane of `blockingThreads`.
    explicit ThreadPool(int threadCount, int blockingThreads = kBlockingThreads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The threads a `run` may use at once, the calling thread among them.
    int threadCount() const { return int(m_workers.size()) + 1; }

    // Calls task(i) once for each i in [0, count) and returns when every call has returned. Indices
    // are taken in order by the calling thread and by free workers, at most `maxThreads` threads at
    // once (0: the whole pool). A task may itself call `run`: a waiting thread only ever waits for
    // pieces another thread is already working on, so nesting cannot deadlock.
    void run(int count, const std::function<void(int index)>& task, int maxThreads = 0);

    // The same pieces taken by the workers alone, at most `maxWorkers` at once (0: all of them), while
    // the caller goes on; its `wait` runs what they have not taken. The task is kept until then.
    Pending start(int count, std::function<void(int index)> task, int maxWorkers = 0);

    // A job that blocks for long stretches (a file read, a photo decoded ahead, a module linked), run on
    // the blocking lane in the order started, never on a pixel worker. Its handle's `wait` runs it on the
    // caller when no lane thread has taken it yet, so waiting never depends on the lane being free.
    Pending startBlocking(std::function<void()> job);

private:
    void work();
    void blockingWork();
    // Makes a job's pieces available to up to its helper limit of workers.
    void offer(const std::shared_ptr<Job>& job);
    // Runs the pieces nobody has taken, then waits for the others to return.
    void finish(const std::shared_ptr<Job>& job);
    std::shared_ptr<Job> nextJob();  // under m_mutex

    std::vector<std::thread> m_workers;
    std::vector<std::shared_ptr<Job>> m_jobs;  // oldest first
    std::vector<std::thread> m_blockingWorkers;
    std::vector<std::shared_ptr<Job>> m_blockingJobs;  // oldest first
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_blockingWake;
};

}  // namespace foundation
