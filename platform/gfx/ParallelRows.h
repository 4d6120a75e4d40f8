#pragma once
// Splits a range of rows into bands run on several threads of the process's pool
// (foundation::ThreadPool) at once, for the per-pixel loops (blending, shadow blur, resampling) over
// full-size bitmaps; small ranges run on the calling thread.
#include <functional>

#include "foundation/ThreadPool.h"

namespace gfx {

class ParallelRows {
public:
    // Calls body(begin, end) for consecutive bands covering [0, count); returns when all are done.
    // Threads take the bands from the top down; more bands than threads (`bandsPerThread`) keep every
    // thread busy to the end when bands wait on something (rows still arriving) or take unequal time.
    static void run(int count, const std::function<void(int begin, int end)>& body, int minRowsPerBand = 64,
                    int bandsPerThread = 1);

    // The same bands taken by the pool's workers while the caller goes on; `body` is kept until the
    // returned work is waited for, which runs any band no worker has taken yet.
    static foundation::ThreadPool::Pending start(int count, std::function<void(int begin, int end)> body,
                                                 int minRowsPerBand = 64, int bandsPerThread = 1);
};

}  // namespace gfx
