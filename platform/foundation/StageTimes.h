#pragma once
// Where a run spends its time. With ORVELLE_STAGE_TIMES set in the environment, each mark prints the
// milliseconds since the process began and the stage's name on stderr; without it a mark costs one
// test. The executable's main records the beginning before anything else runs, so the marks of
// the program proper and the plug-ins (separate libraries, each with its own copy of this header) all
// count from the same moment.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace foundation::StageTimes {

inline double nowInMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Called first thing in main, before any other thread exists (it sets an environment variable).
inline void begin()
{
    if (std::getenv("ORVELLE_STAGE_TIMES"))
        setenv("ORVELLE_STAGE_ORIGIN", std::to_string(nowInMilliseconds()).c_str(), 1);
}

inline void mark(const char* stage)
{
    static const double origin = [] {
        const char* value = std::getenv("ORVELLE_STAGE_ORIGIN");
        return value ? std::atof(value) : -1.0;
    }();
    if (origin < 0)
        return;
    std::fprintf(stderr, "orvelle: %8.1f ms  %s\n", nowInMilliseconds() - origin, stage);
}

}  // namespace foundation::StageTimes
