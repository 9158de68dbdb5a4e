// The handheld command against a real background device server: run, start, ps, windows,
// input and wait errors, and stop closing every device program, killing what does not close,
// and ending the server; and a device program whose server dies.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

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
    // Each process with its CPU time and resident memory, the server first.
    const std::string ps = Run("ps").out;
    EXPECT_EQ(ps.rfind("{\"server\":{\"pid\":", 0), 0u) << ps;
    EXPECT_NE(ps.find("},\"processes\":[{\"pid\":" + std::to_string(pid) +
                      ",\"program\":\"\\\\Windows\\\\waiter.exe\",\"arguments\":"
                      "\"one \\\"two words\\\"\",\"started\":true,\"cpu_ms\":"),
              std::string::npos)
        << ps;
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

    // The waiter has no window to close: with no time to close it is killed, and said to be.
    Outcome stop = Run("stop --timeout 0");
    EXPECT_EQ(stop.exitCode, 0);
    EXPECT_EQ(stop.out,
              "{\"stopped\":true,\"closed\":[],\"killed\":[{\"pid\":" + std::to_string(pid) +
                  ",\"program\":\"\\\\Windows\\\\waiter.exe\"}]}\n");
    EXPECT_FALSE(fs::exists(root_ + "/device.sock"));
    EXPECT_EQ(kill(pid, 0), -1);  // the program ended with the device
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(Run("ps").exitCode, 2);  // nothing answers any more
}

// Every program connected to the device is asked to close, the ones the server started and the
// ones started some other way; programs that close are said to have closed, and they exited by
// themselves.
TEST_F(HandheldCommand, StopClosesEveryConnectedProgram) {
    ASSERT_EQ(Run("run --headless --bare").exitCode, 0);
    const std::string programs = std::string(SONVANE_BINARY_DIR) + "/handheld/programs/";
    fs::create_directories(root_ + "/fs/Windows");
    for (const char* name : {"iexplore.exe", "ctlpnl.exe"}) {
        fs::copy_file(programs + name, root_ + "/fs/Windows/" + name);
    }
    Outcome started = Run("start '\\Windows\\iexplore.exe'");
    int browser = 0;
    ASSERT_EQ(std::sscanf(started.out.c_str(), "{\"pid\":%d}", &browser), 1) << started.out;

    // The control panel is started here, not by the device, and connects by itself.
    std::string path = root_ + "/fs/Windows/ctlpnl.exe";
    std::string rootVariable = "HANDHELD_ROOT=" + root_;
    std::string programVariable = "HANDHELD_PROGRAM=\\Windows\\ctlpnl.exe";
    char* argv[] = {path.data(), nullptr};
    // The test's own environment too (the sanitizers' options among it).
    std::vector<char*> envp{rootVariable.data(), programVariable.data()};
    for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
    envp.push_back(nullptr);
    pid_t settings = 0;
    ASSERT_EQ(posix_spawn(&settings, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    ASSERT_EQ(Run("wait window ce.Browser --timeout 30000").exitCode, 0);
    ASSERT_EQ(Run("wait window ce.Settings --timeout 30000").exitCode, 0);

    Outcome stop = Run("stop --timeout 30000");
    EXPECT_EQ(stop.exitCode, 0);
    const std::string browserEntry =
        "{\"pid\":" + std::to_string(browser) + ",\"program\":\"\\\\Windows\\\\iexplore.exe\"}";
    const std::string settingsEntry =
        "{\"pid\":" + std::to_string(settings) + ",\"program\":\"\\\\Windows\\\\ctlpnl.exe\"}";
    const size_t closed = stop.out.find("\"closed\":[");
    const size_t killed = stop.out.find("\"killed\":[]");
    ASSERT_NE(closed, std::string::npos) << stop.out;
    EXPECT_NE(killed, std::string::npos) << stop.out;
    EXPECT_NE(stop.out.find(browserEntry, closed), std::string::npos) << stop.out;
    EXPECT_NE(stop.out.find(settingsEntry, closed), std::string::npos) << stop.out;
    int status = -1;
    ASSERT_EQ(waitpid(settings, &status, 0), settings);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// What stop says where there is nothing to stop.
TEST_F(HandheldCommand, StopSaysWhatItFound) {
    EXPECT_EQ(Run("stop").exitCode, 2);  // no device in the folder
    ASSERT_EQ(Run("create").exitCode, 0);
    Outcome notRunning = Run("stop");
    EXPECT_EQ(notRunning.exitCode, 0);
    EXPECT_EQ(notRunning.out, "{\"stopped\":false,\"running\":false}\n");
}

// The value of a field of /proc/<pid>/status ("PPid"), or -1.
int StatusField(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stoi(line.substr(field.size() + 1));
    }
    return -1;
}

TEST_F(HandheldCommand, AProgramEndsWhenItsServerDies) {
    ASSERT_EQ(Run("run --headless --bare").exitCode, 0);
    fs::create_directories(root_ + "/fs/Windows");
    fs::copy_file(KERNEL_PROBE, root_ + "/fs/Windows/probe.exe");
    // The probe waits in GetMessageW and on events, each thread on its own connection.
    Outcome start = Run("start '\\Windows\\probe.exe' idle probe.idle");
    ASSERT_EQ(start.exitCode, 0) << start.out;
    int pid = 0;
    ASSERT_EQ(std::sscanf(start.out.c_str(), "{\"pid\":%d}", &pid), 1);
    ASSERT_EQ(Run("wait window probe.Idle").exitCode, 0);
    int probe = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(probe, 0);
    int server = StatusField(pid, "PPid");  // the server started it
    ASSERT_GT(server, 1);
    ASSERT_EQ(kill(server, SIGKILL), 0);

    // The program ends instead of reconnecting (patience only for a loaded machine).
    pollfd ended{probe, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 20000), 1);
    close(probe);
    std::ifstream log(root_ + "/server.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\\Windows\\probe.exe: the device server is gone; the program ends\n"),
              std::string::npos)
        << text;
}

}  // namespace
