// What `handheld ps` reads of a process: its CPU time and resident memory, also for a process
// whose name holds blanks and parentheses, and nothing for a process that is gone.
#include "process_figures.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using handheld::ProcessFigures;
using handheld::ReadProcessFigures;

TEST(ProcessFigures, ReadsAProcessNamedToMisleadAndNotOneThatIsGone) {
    int release[2];
    int named[2];
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(named), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(release[1]);
        prctl(PR_SET_NAME, "a) R 1 (b", 0, 0, 0);
        const char done = 1;
        if (write(named[1], &done, 1) != 1) _exit(1);
        char byte;
        while (read(release[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(release[0]);
    close(named[1]);
    char done = 0;
    ASSERT_EQ(read(named[0], &done, 1), 1);

    ProcessFigures figures;
    ASSERT_TRUE(ReadProcessFigures(child, figures));
    EXPECT_GT(figures.residentKilobytes, 0);
    // A child that has only waited has used next to no time; fields read from the wrong place
    // in its status line would not be.
    EXPECT_GE(figures.cpuMilliseconds, 0);
    EXPECT_LT(figures.cpuMilliseconds, 1000);

    close(release[1]);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(ReadProcessFigures(child, figures));
    close(named[0]);
}

}  // namespace
