// The handheld command against a real background device server: run, start, ps, windows,
// input and wait errors, and stop ending every device program and the server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode;
    std::string out;
};

class HandheldCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        tool_ = std::string(SONVANE_BINARY_DIR) + "/handheld/cli/handheld";
        // The test program depends on the command's target: a missing one is a broken build.
        ASSERT_TRUE(fs::exists(tool_)) << "the handheld command is not built: " << tool_;
        char pattern[] = "/tmp/handheld-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        if (!root_.empty()) {
            Run("stop");
            fs::remove_all(root_);
        }
    }
    Outcome Run(const std::string& arguments) {
        std::string line = tool_ + " --root " + root_ + " " + arguments + " 2>/dev/null";
        FILE* pipe = popen(line.c_str(), "r");
        Outcome outcome{-1, ""};
        if (pipe == nullptr) return outcome;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
        int status = pclose(pipe);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
    std::string tool_;
    std::string root_;
};

TEST_F(HandheldCommand, DrivesADeviceAndStopEndsEverything) {
    Outcome run = Run("run --headless --bare");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "{\"running\":true,\"started\":true}\n");
    EXPECT_EQ(Run("run --headless").out, "{\"running\":true,\"started\":false}\n");

    fs::create_directories(root_ + "/fs/Windows");
    std::string program = root_ + "/fs/Windows/waiter.exe";
    std::ofstream(program) << "#!/bin/sh\nexec sleep 60\n";
    chmod(program.c_str(), 0755);

    // A word with a blank travels quoted and is listed as the program was started.
    Outcome start = Run("start '\\Windows\\waiter.exe' one 'two words'");
    ASSERT_EQ(start.exitCode, 0);
    int pid = 0;
    ASSERT_EQ(std::sscanf(start.out.c_str(), "{\"pid\":%d}", &pid), 1);
    EXPECT_EQ(Run("ps").out, "{\"processes\":[{\"pid\":" + std::to_string(pid) +
                                 ",\"program\":\"\\\\Windows\\\\waiter.exe\",\"arguments\":"
                                 "\"one \\\"two words\\\"\",\"started\":true}]}\n");
    EXPECT_EQ(Run("windows").out, "{\"windows\":[]}\n");

    struct Case {
        const char* arguments;
        int exitCode;
    } cases[] = {
        {"tap 10 20", 0},
        {"tap 10", 2},
        {"tap x 20", 2},
        {"key F1", 0},
        {"key left", 0},
        {"key a", 0},
        {"key nosuchkey", 2},
        {"type hello", 0},
        {"wait window None --timeout 30", 2},
        {"wait gone None", 0},
        {"wait file '\\Windows\\waiter.exe'", 0},
        {"wait file '\\none' --timeout 30", 2},
        {"start '\\Windows\\none.exe'", 2},
        {"wait window C --timeout -5", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.arguments).exitCode, c.exitCode) << c.arguments;

    EXPECT_EQ(Run("stop").exitCode, 0);
    EXPECT_FALSE(fs::exists(root_ + "/device.sock"));
    EXPECT_EQ(kill(pid, 0), -1);  // the program ended with the device
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(Run("ps").exitCode, 2);  // nothing answers any more
}

}  // namespace
