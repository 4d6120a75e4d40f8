#pragma once
// How many processors this process may run on: the ones its affinity mask allows (a container or
// `taskset` may grant fewer than the machine has), so that work split across threads does not make
// more threads than can run at once. Header only and free of Qt, for the JPEG codec too.
#include <algorithm>
#include <sched.h>
#include <thread>

namespace foundation {

inline int usableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int allowed = CPU_COUNT(&set);
        if (allowed > 0)
            return allowed;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace foundation
