#include "gfx/ParallelRows.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace gfx {

void ParallelRows::run(int count, const std::function<void(int begin, int end)>& body, int minRowsPerBand)
{
    if (count <= 0)
        return;
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = std::clamp(count / std::max(1, minRowsPerBand), 1, std::min(hardware, 16));
    if (bands == 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(bands - 1));
    const int step = (count + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int begin = b * step;
        const int end = std::min(count, begin + step);
        if (begin < end)
            threads.emplace_back(body, begin, end);
    }
    body(0, std::min(count, step));
    for (auto& t : threads)
        t.join();
}

}  // namespace gfx
