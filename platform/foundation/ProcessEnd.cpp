#include "foundation/ProcessEnd.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace foundation::ProcessEnd {

namespace {

// The helper runs on a stack of its own in the shared address space and makes raw system calls only:
// the process's other threads may hold any lock of the C library when it starts.
alignas(64) char helperStack[32 * 1024];

struct HelperStart {
    int readEnd = -1;
    long fileLimit = 0;
};
HelperStart helperStart;

int holdAddressSpace(void* argument)
{
    const HelperStart start = *static_cast<const HelperStart*>(argument);
    // No file of the process stays open here: a caller reading its output sees the end of it when the
    // process ends, and nothing it wrote is held.
    if (::syscall(SYS_close_range, 0U, unsigned(start.readEnd - 1), 0U) != 0 ||
        ::syscall(SYS_close_range, unsigned(start.readEnd + 1), ~0U, 0U) != 0) {
        for (long fd = 0; fd < start.fileLimit; ++fd)
            if (fd != start.readEnd)
                ::syscall(SYS_close, fd);
    }
    // Every signal is blocked (as it was in the thread that made the helper), so the read returns only
    // once no one holds the pipe's other end: when the process has ended and closed its files.
    char byte = 0;
    ::syscall(SYS_read, start.readEnd, &byte, 1);
    ::syscall(SYS_exit, 0);
    return 0;
}

}  // namespace

void endNow(int status)
{
    std::fflush(nullptr);
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    int ends[2];
    rlimit files{};
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        helperStart.readEnd = ends[0];
        helperStart.fileLimit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                                    ? long(files.rlim_cur)
                                    : 65536;
        // The process ends as soon as the helper exists; if it cannot be made, it ends the plain way.
        if (::clone(holdAddressSpace, helperStack + sizeof helperStack, CLONE_VM | SIGCHLD, &helperStart) >= 0)
            ::close(ends[0]);  // the write end stays open until the process has gone
    }
    ::_exit(status);
}

}  // namespace foundation::ProcessEnd
