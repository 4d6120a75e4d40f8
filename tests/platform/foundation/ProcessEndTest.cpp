// Ending a process at once while a helper holds its address space until it has gone.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/ProcessEnd.h"

namespace {

// What a process ending through `endNow` leaves, seen from its parent.
struct Ending {
    int status = -1;
    std::string output;
    bool helperFound = false;
    bool helperEnded = false;
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            return text;
    }
}

// Runs in a process of its own, which takes in the orphans of its descendants (so the helper comes to
// it once the ending process has gone) and reports what it saw through `report`.
[[noreturn]] void observe(int report)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int output[2];
    if (::pipe(output) != 0)
        ::_exit(100);
    const pid_t ending = ::fork();
    if (ending == 0) {
        ::close(output[0]);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[1]);
        // Buffered and never flushed by the caller: the end flushes it.
        std::printf("framed 3 photos");
        foundation::ProcessEnd::endNow(3);
    }
    ::close(output[1]);
    Ending seen;
    // The output ends when the process has ended, whatever the helper still holds.
    seen.output = readAll(output[0]);
    int status = 0;
    if (::waitpid(ending, &status, 0) == ending && WIFEXITED(status))
        seen.status = WEXITSTATUS(status);
    // The helper, an orphan now, comes to this process and ends by itself.
    int helperStatus = 0;
    const pid_t helper = ::waitpid(-1, &helperStatus, 0);
    seen.helperFound = helper > 0 && helper != ending;
    seen.helperEnded = seen.helperFound && WIFEXITED(helperStatus) && WEXITSTATUS(helperStatus) == 0;
    const std::string line = std::to_string(seen.status) + " " + std::to_string(int(seen.helperFound)) + " " +
                             std::to_string(int(seen.helperEnded)) + " " + seen.output;
    (void)!::write(report, line.data(), line.size());
    ::_exit(0);
}

TEST(ProcessEnd, TheProcessEndsWithItsStatusAndOutputWhileAHelperTakesDownItsMemoryAfterIt)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    std::fflush(nullptr);
    const pid_t observer = ::fork();
    ASSERT_GE(observer, 0);
    if (observer == 0) {
        ::close(report[0]);
        observe(report[1]);
    }
    ::close(report[1]);
    const std::string line = readAll(report[0]);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(observer, &status, 0), observer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // status, helper found, helper ended, output
    EXPECT_EQ(line, "3 1 1 framed 3 photos");
}

}  // namespace
