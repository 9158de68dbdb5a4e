// The stop of a device: the processes that end when asked count as closed, the ones still
// running at the deadline are killed, whatever the clock says in between; a process that was
// gone before the stop began counts as closed.
#include "server/device_stop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

using handheld::DeviceStop;
using namespace std::chrono_literals;

// A child that waits for its pipe to close and then exits, or never does.
struct Child {
    pid_t pid = -1;
    int release = -1;  // closing it lets the child end

    static Child Start() {
        int fds[2];
        if (pipe(fds) != 0) return {};
        Child child;
        child.pid = fork();
        if (child.pid == 0) {
            // Only its own read end: a write end of another child's pipe kept here would keep
            // that child from ever seeing its pipe close.
            dup2(fds[0], 0);
            close_range(3, ~0U, 0);
            char byte;
            while (read(0, &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(fds[0]);
        child.release = fds[1];
        return child;
    }
    // Lets the child end and waits until it has, leaving it to be reaped.
    void EndNow() {
        close(release);
        release = -1;
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
    // The child's end: 0 when it exited by itself, the signal that ended it otherwise.
    int Reap() {
        if (release >= 0) close(release);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
};

TEST(DeviceStop, ClosedWhenEndedAndKilledAtTheDeadline) {
    Child closing = Child::Start();
    Child staying = Child::Start();
    ASSERT_GT(closing.pid, 0);
    ASSERT_GT(staying.pid, 0);
    const auto began = DeviceStop::Clock::time_point{} + 1h;
    const auto deadline = began + 2s;
    DeviceStop stop;
    stop.Begin({closing.pid, staying.pid}, deadline);
    EXPECT_TRUE(stop.active());

    EXPECT_FALSE(stop.Advance(began));
    EXPECT_TRUE(stop.closed().empty());

    closing.EndNow();
    EXPECT_FALSE(stop.Advance(deadline - 1ms));
    EXPECT_EQ(stop.closed(), std::vector<pid_t>{closing.pid});
    EXPECT_TRUE(stop.killed().empty());

    EXPECT_TRUE(stop.Advance(deadline));
    EXPECT_EQ(stop.closed(), std::vector<pid_t>{closing.pid});
    EXPECT_EQ(stop.killed(), std::vector<pid_t>{staying.pid});
    EXPECT_EQ(closing.Reap(), 0);
    EXPECT_EQ(staying.Reap(), SIGKILL);
}

TEST(DeviceStop, AProcessAlreadyGoneCountsAsClosed) {
    Child gone = Child::Start();
    ASSERT_GT(gone.pid, 0);
    gone.Reap();
    DeviceStop stop;
    stop.Begin({gone.pid}, DeviceStop::Clock::time_point{});
    EXPECT_TRUE(stop.Advance(DeviceStop::Clock::time_point{}));
    EXPECT_EQ(stop.closed(), std::vector<pid_t>{gone.pid});
    EXPECT_TRUE(stop.killed().empty());
}

TEST(DeviceStop, EachAskerIsAnsweredOnce) {
    DeviceStop stop;
    stop.Begin({}, DeviceStop::Clock::time_point{});
    stop.AddAsker(3, 7);
    stop.AddAsker(4, 1);
    EXPECT_TRUE(stop.Advance(DeviceStop::Clock::time_point{}));
    const auto askers = stop.TakeAskers();
    ASSERT_EQ(askers.size(), 2u);
    EXPECT_EQ(askers[0].connection, 3u);
    EXPECT_EQ(askers[1].seq, 1u);
    EXPECT_TRUE(stop.TakeAskers().empty());
}

}  // namespace
