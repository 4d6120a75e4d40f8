#pragma once
// Ending the process once its work is done.
#include <cstdio>
#include <unistd.h>

namespace foundation::ProcessEnd {

// Flushes the standard streams and ends the process at once with `status`, without running static
// destructors or exit handlers: everything the program writes must be written, closed and synced by
// then. Destroying the static objects of a hundred-odd libraries and joining their idle threads only
// delays the end for whoever waits for the process.
[[noreturn]] inline void endNow(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace foundation::ProcessEnd
