#include "foundation/ThreadPool.h"

#include "foundation/ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace foundation {

struct ThreadPool::Job {
    const std::function<void(int)>* task = nullptr;  // valid until every piece has returned
    std::function<void(int)> ownTask;                 // a started job's task, which `task` points to
    int count = 0;
    int helperLimit = 0;  // workers that may join besides the caller
    int helpers = 0;      // workers that joined (under the pool's mutex)
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::mutex doneMutex;
    std::condition_variable done;

    bool exhausted() const { return next.load(std::memory_order_relaxed) >= count; }

    // Takes pieces until none is left to take.
    void runPieces()
    {
        for (int i = next++; i < count; i = next++) {
            (*task)(i);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard lock(doneMutex);
                done.notify_all();
            }
        }
    }
};

ThreadPool& ThreadPool::shared()
{
    // Never destroyed: a worker may still be asleep in it while the process exits.
    static ThreadPool* const pool = new ThreadPool(usableProcessorCount());
    return *pool;
}

ThreadPool::ThreadPool(int threadCount, int blockingThreads)
{
    const int workers = std::max(0, threadCount - 1);
    m_workers.reserve(std::size_t(workers));
    for (int w = 0; w < workers; ++w) {
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers: the callers take more pieces themselves
        }
    }
    // The lane's threads are made with the pool, not when a job arrives: a thread made while a module
    // is being linked would only start once the linking ends.
    for (int w = 0; w < blockingThreads; ++w) {
        try {
            m_blockingWorkers.emplace_back([this] { blockingWork(); });
        } catch (const std::system_error&) {
            break;  // a shorter lane: the waiting callers run the jobs left
        }
    }
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_blockingWake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    for (std::thread& worker : m_blockingWorkers)
        worker.join();
}

std::shared_ptr<ThreadPool::Job> ThreadPool::nextJob()
{
    std::erase_if(m_jobs, [](const std::shared_ptr<Job>& job) { return job->exhausted(); });
    for (const std::shared_ptr<Job>& job : m_jobs) {
        if (job->helpers < job->helperLimit) {
            ++job->helpers;
            return job;
        }
    }
    return nullptr;
}

void ThreadPool::work()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || (job = nextJob()) != nullptr; });
            if (!job)
                return;
        }
        job->runPieces();
    }
}

void ThreadPool::blockingWork()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_blockingWake.wait(lock, [&] {
                std::erase_if(m_blockingJobs, [](const std::shared_ptr<Job>& j) { return j->exhausted(); });
                return m_stopping || !m_blockingJobs.empty();
            });
            if (m_blockingJobs.empty())
                return;
            job = m_blockingJobs.front();
            m_blockingJobs.erase(m_blockingJobs.begin());
        }
        job->runPieces();
    }
}

ThreadPool::Pending ThreadPool::startBlocking(std::function<void()> job)
{
    Pending pending;
    if (!job)
        return pending;
    auto blocking = std::make_shared<Job>();
    blocking->ownTask = [job = std::move(job)](int) { job(); };
    blocking->task = &blocking->ownTask;
    blocking->count = 1;
    if (!m_blockingWorkers.empty()) {
        {
            std::lock_guard lock(m_mutex);
            m_blockingJobs.push_back(blocking);
        }
        m_blockingWake.notify_one();
    }
    pending.m_pool = this;
    pending.m_job = std::move(blocking);
    return pending;
}

void ThreadPool::run(int count, const std::function<void(int index)>& task, int maxThreads)
{
    if (count <= 0)
        return;
    const int threads = std::min({maxThreads > 0 ? maxThreads : threadCount(), threadCount(), count});
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->task = &task;
    job->count = count;
    job->helperLimit = threads - 1;
    offer(job);
    finish(job);
}

void ThreadPool::offer(const std::shared_ptr<Job>& job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
    }
    if (job->helperLimit >= int(m_workers.size()))
        m_wake.notify_all();
    else
        for (int h = 0; h < job->helperLimit; ++h)
            m_wake.notify_one();
}

void ThreadPool::finish(const std::shared_ptr<Job>& job)
{
    job->runPieces();
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_jobs, job);
        std::erase(m_blockingJobs, job);
    }
    // The pieces other threads took may still be running.
    std::unique_lock lock(job->doneMutex);
    job->done.wait(lock, [&] { return job->finished.load(std::memory_order_acquire) == job->count; });
}

ThreadPool::Pending ThreadPool::start(int count, std::function<void(int index)> task, int maxWorkers)
{
    Pending pending;
    if (count <= 0)
        return pending;
    auto job = std::make_shared<Job>();
    job->ownTask = std::move(task);
    job->task = &job->ownTask;
    job->count = count;
    job->helperLimit = std::min({maxWorkers > 0 ? maxWorkers : int(m_workers.size()), int(m_workers.size()), count});
    // Without workers every piece waits for `wait`, run there by the caller.
    if (job->helperLimit > 0)
        offer(job);
    pending.m_pool = this;
    pending.m_job = std::move(job);
    return pending;
}

ThreadPool::Pending& ThreadPool::Pending::operator=(Pending&& other) noexcept
{
    if (this != &other) {
        wait();
        m_pool = other.m_pool;
        m_job = std::move(other.m_job);
    }
    return *this;
}

void ThreadPool::Pending::wait()
{
    if (!m_job)
        return;
    const std::shared_ptr<Job> job = std::move(m_job);
    m_job.reset();
    m_pool->finish(job);
}

}  // namespace foundation
