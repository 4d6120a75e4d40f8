/*
 * Cuts a row count into bands of equal height, the last ones possibly shorter or empty, and hands
 * them to the shared thread pool. run() blocks until the bands are done, while start() returns a
 * handle to wait on; both size their bands the same way.
 */
#include "gfx/ParallelRows.h"

#include <algorithm>

namespace gfx {

namespace {

// How many bands of `count` rows, and of how many rows each.
struct Bands {
    int count = 1;
    int step = 0;
};

Bands bandsFor(int count, int threadCount, int minRowsPerBand, int bandsPerThread)
{
    Bands b;
    // With 1000 rows, a minimum of 64 and 8 threads, 15 bands are cut to 8 of 125 rows.
    // threadCount must be at least 1, or the clamp's bounds cross.
    b.count = std::clamp(count / std::max(1, minRowsPerBand), 1, threadCount * std::max(1, bandsPerThread));
    b.step = (count + b.count - 1) / b.count;
    return b;
}

}  // namespace

void ParallelRows::run(int count, const std::function<void(int begin, int end)>& body, int minRowsPerBand,
                       int bandsPerThread)
{
    if (count <= 0)
        return;
    foundation::ThreadPool& pool = foundation::ThreadPool::shared();
    const int threadCount = std::min(pool.threadCount(), 16);
    const Bands bands = bandsFor(count, threadCount, minRowsPerBand, bandsPerThread);
    if (bands.count == 1) {
        body(0, count);
        return;
    }
    const int step = bands.step;
    // Bands are taken top to bottom by whichever thread is free.
    pool.run(
        bands.count,
        [&](int b) {
            const int begin = b * step;
            const int end = std::min(count, begin + step);
            // Rounding the step up can leave a band empty: 5 rows in 4 bands step by 2, so the
            // last would begin at 6.
            if (begin < end)
                body(begin, end);
        },
        threadCount);
}

foundation::ThreadPool::Pending ParallelRows::start(int count, std::function<void(int begin, int end)> body,
                                                    int minRowsPerBand, int bandsPerThread)
{
    if (count <= 0)
        return {};
    foundation::ThreadPool& pool = foundation::ThreadPool::shared();
    const Bands bands = bandsFor(count, std::min(pool.threadCount(), 16), minRowsPerBand, bandsPerThread);
    // The work outlives this call, so the lambda owns its captures, where run() can use
    // references.
    return pool.start(bands.count, [body = std::move(body), count, step = bands.step](int b) {
        const int begin = b * step;
        const int end = std::min(count, begin + step);
        if (begin < end)
            body(begin, end);
    });
}

}  // namespace gfx
