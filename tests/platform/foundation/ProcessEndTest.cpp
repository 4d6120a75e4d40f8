// Ending a process at once: its status and everything it wrote arrive, nothing of its teardown runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/ProcessEnd.h"

namespace {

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

TEST(ProcessEnd, TheStatusAndUnflushedOutputArriveAndNoExitHandlerRuns)
{
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    std::fflush(nullptr);
    const pid_t ending = ::fork();
    ASSERT_GE(ending, 0);
    if (ending == 0) {
        ::close(output[0]);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[1]);
        // Written after the end would start: an ordinary exit would add it to the output.
        std::atexit([] { std::fputs(" and torn down", stdout); });
        // Buffered (a pipe is not a terminal) and never flushed by the caller: the end flushes it.
        std::printf("framed 3 photos");
        foundation::ProcessEnd::endNow(3);
    }
    ::close(output[1]);
    // The output ends when the process has ended.
    const std::string written = readAll(output[0]);
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(ending, &status, 0), ending);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(written, "framed 3 photos");
}

}  // namespace
