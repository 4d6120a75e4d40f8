#include "gfx/ParallelRows.h"

#include "foundation/ThreadPool.h"

#include <algorithm>

namespace gfx {

void ParallelRows::run(int count, const std::function<void(int begin, int end)>& body, int minRowsPerBand,
                       int bandsPerThread)
{
    if (count <= 0)
        return;
    foundation::ThreadPool& pool = foundation::ThreadPool::shared();
    const int threadCount = std::min(pool.threadCount(), 16);
    const int bands = std::clamp(count / std::max(1, minRowsPerBand), 1, threadCount * std::max(1, bandsPerThread));
    if (bands == 1) {
        body(0, count);
        return;
    }
    const int step = (count + bands - 1) / bands;
    // Bands are taken top to bottom by whichever thread is free.
    pool.run(
        bands,
        [&](int b) {
            const int begin = b * step;
            const int end = std::min(count, begin + step);
            if (begin < end)
                body(begin, end);
        },
        threadCount);
}

}  // namespace gfx
