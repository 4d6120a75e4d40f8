#include "gfx/ParallelRows.h"

#include "foundation/ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace gfx {

void ParallelRows::run(int count, const std::function<void(int begin, int end)>& body, int minRowsPerBand,
                       int bandsPerThread)
{
    if (count <= 0)
        return;
    const int hardware = foundation::usableProcessorCount();
    const int threadCount = std::min(hardware, 16);
    const int bands = std::clamp(count / std::max(1, minRowsPerBand), 1, threadCount * std::max(1, bandsPerThread));
    if (bands == 1) {
        body(0, count);
        return;
    }
    const int step = (count + bands - 1) / bands;
    // Bands are taken top to bottom by whichever thread is free.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int b = next++; b < bands; b = next++) {
            const int begin = b * step;
            const int end = std::min(count, begin + step);
            if (begin < end)
                body(begin, end);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::min(threadCount, bands) - 1));
    for (int t = 1; t < std::min(threadCount, bands); ++t)
        threads.emplace_back(work);
    work();
    for (auto& t : threads)
        t.join();
}

}  // namespace gfx
