// `handheld run` without --headless: where the session has no display it can use, one notice and
// the device runs on as if --headless had been given; with the window open, a server that dies
// ends the window at once, with the reason, and a non-zero exit code.
#include <gtest/gtest.h>

#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

class RunDisplay : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
    void TearDown() override { Run({"stop"}); }
    handheldtest::Result Run(const std::vector<std::string>& words,
                             const std::string& environment = kNoDisplay) {
        return handheldtest::RunHandheld(root_, work_, words, environment);
    }
    // How often text occurs in said.
    static int Count(const std::string& said, const std::string& text) {
        int count = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
            ++count;
        return count;
    }
    handheldtest::ScratchFolder scratch_{"display-run"};
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

TEST_F(RunDisplay, FallsBackToHeadlessWithOneNotice) {
    const std::string notice = "handheld: no display (";
    handheldtest::Result started = Run({"run", "--bare"});
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.out, "{\"running\":true,\"started\":true}\n");
    EXPECT_EQ(Count(started.err, notice), 1) << started.err;
    EXPECT_NE(started.err.find("; running headless\n"), std::string::npos) << started.err;
    EXPECT_TRUE(fs::exists(root_ / "device.sock"));
    EXPECT_EQ(Run({"ps"}).exitCode, 0);  // the device answers after run has returned

    // Asking again for a running device: the same notice, the device left running.
    handheldtest::Result again = Run({"run", "--bare"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "{\"running\":true,\"started\":false}\n");
    EXPECT_EQ(Count(again.err, notice), 1) << again.err;

    // --headless says nothing about displays.
    handheldtest::Result headless = Run({"run", "--headless", "--bare"});
    EXPECT_EQ(headless.exitCode, 0);
    EXPECT_EQ(Count(headless.err, "no display"), 0) << headless.err;
}

// A display named but not there, or a Wayland display that cannot be found: the window is not
// waited for, and nothing but the notice is said about it.
TEST_F(RunDisplay, AnUnusableDisplayIsNoDisplay) {
    const std::string unusable[] = {
        std::string(kNoDisplay) + " DISPLAY=:97",
        std::string(kNoDisplay) + " -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-97",
    };
    for (const std::string& environment : unusable) {
        handheldtest::Result started = Run({"run", "--bare"}, environment);
        EXPECT_EQ(started.exitCode, 0) << environment << ": " << started.err;
        EXPECT_EQ(Count(started.err, "handheld: no display ("), 1) << environment << started.err;
        EXPECT_EQ(Count(started.err, "XDG_RUNTIME_DIR not set"), 0) << started.err;
        EXPECT_EQ(Run({"ps"}).exitCode, 0) << environment;
    }
}

TEST_F(RunDisplay, TheWindowEndsAtOnceWhenTheServerDies) {
    // The dummy video driver shows its window nowhere, but runs the window's loop.
    const std::string command = "exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " +
                                handheldtest::Quote(handheldtest::kHandheldBinary) + " --root " +
                                handheldtest::Quote(root_.string()) + " run --bare >" +
                                handheldtest::Quote((work_ / "run.out").string()) + " 2>" +
                                handheldtest::Quote((work_ / "run.err").string());
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The device runs once run has said so on standard output; the window opens right after,
    // and a server killed at any moment from then on ends it.
    const fs::path answer = work_ / "run.out";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (handheldtest::ReadFile(answer).find("\"started\":true") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int server = 0;
    ASSERT_EQ(std::sscanf(Run({"ps"}).out.c_str(), "{\"server\":{\"pid\":%d", &server), 1)
        << handheldtest::ReadFile(work_ / "run.err");
    ASSERT_GT(server, 0);
    ASSERT_EQ(kill(server, SIGKILL), 0);

    int status = 0;
    pid_t ended = 0;
    for (int attempt = 0; attempt < 1000 && ended == 0; ++attempt) {
        ended = waitpid(run, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(run, SIGKILL);
        waitpid(run, &status, 0);
        FAIL() << "the window stayed open after the server died";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    const std::string said = handheldtest::ReadFile(work_ / "run.err");
    EXPECT_NE(said.find("handheld: the device server ended (killed by signal 9 (SIGKILL)); the "
                        "window closes"),
              std::string::npos)
        << said;
}

}  // namespace
