// What the `handheld` command says to a person who gets something wrong, as a table of command
// lines and the exit code and words they give, on a device that exists but does not run; and
// the help, which comes from the registered commands.
#include <gtest/gtest.h>

#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using handheldtest::Quote;
using Result = handheldtest::Result;

class CommandMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        ASSERT_EQ(Run({"create"}).exitCode, 0);
    }

    Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, work_, words);
    }

    // The command without the --root the runner gives.
    Result RunWithoutRoot(const std::vector<std::string>& words) {
        std::string command =
            "cd " + Quote(work_.string()) + " && " + Quote(handheldtest::kHandheldBinary);
        for (const auto& word : words) command += " " + Quote(word);
        command += " >stdout 2>stderr";
        Result result;
        const int status = std::system(command.c_str());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = handheldtest::ReadFile(work_ / "stdout");
        result.err = handheldtest::ReadFile(work_ / "stderr");
        return result;
    }

    handheldtest::ScratchFolder scratch_{"cli-messages"};
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

struct Case {
    std::vector<std::string> words;
    int exitCode;
    std::string said;  // on standard error, or on standard output for a command that succeeds
};

TEST_F(CommandMessages, EachMistakeIsNamed) {
    const std::string root = root_.string();
    const std::vector<Case> cases = {
        // The stylus touches the screen (240 x 320 on this device) or nothing.
        {{"tap", "240", "10"}, 2, "the point 240,10 is outside the screen (0,0 to 239,319)"},
        {{"press", "-1", "0"}, 2, "outside the screen"},
        {{"move", "0", "320"}, 2, "outside the screen"},
        {{"release", "5", "99999"}, 2, "outside the screen"},
        // wait file takes device paths only, and says at once when one cannot exist.
        {{"wait", "file", ""}, 2, "is not a device path"},
        {{"wait", "file", "/etc/passwd"}, 2, "is not a device path; one begins with \\"},
        {{"wait", "file", "\\..\\..\\secret"},
         2,
         "lies outside the device: ERROR_ACCESS_DENIED (5)"},
        // A device keeps the profile it was made with; --demo has no tour behind it yet.
        {{"run", "--headless", "--profile", "vga"},
         2,
         "was made with another profile (PocketPC 240x320), not 'vga'"},
        {{"run", "--headless", "--profile", "nosuch"}, 2, "unknown profile 'nosuch'"},
        {{"run", "--demo"}, 2, "there is no scripted tour yet"},
        // A device that does not run says so, with the line that starts it, --root kept.
        {{"ps"}, 2, "no device is running at " + root},
        {{"ps"}, 2, "--root " + root + " run --headless"},
        {{"start", "\\Windows\\x.exe"}, 2, "no device is running"},
        {{"stop"}, 0, "{\"stopped\":false,\"running\":false}"},
        {{"stop", "--timeout", "soon"}, 2, "--timeout needs milliseconds (0 to 60000)"},
        {{"stop", "--timeout", "60001"}, 2, "--timeout needs milliseconds (0 to 60000)"},
        {{"wait", "window", "C", "--timeout", "-5"}, 2, "--timeout needs milliseconds"},
        {{"bt", "fail", "radio", "ERROR_NOPE"}, 2, "is no error number"},
        // Commands and groups of them.
        {{"nosuch"}, 2, "unknown command 'nosuch'"},
        {{"bt"}, 2, "  bt status"},
        {{"help", "nosuch"}, 2, "no command or group of commands 'nosuch'"},
        {{"key", "--help"}, 0, "pageup pagedown"},
        {{"key", "--help"}, 0, "F1 and F2 are the left and right soft keys"},
        {{"help", "log"}, 0, "SV_Monitor.txt"},
        {{"help", "log"},
         0,
         "--root " + root + " reg set 'HKLM\\Software\\Kavrel\\Sonvane' EnableDebug dword 1"},
        {{"help", "wait"}, 0, "  wait file PATH [--timeout MS]"},
        {{"reg", "get", "--help"}, 0, "usage: handheld [--root DIR] reg get KEY [VALUE]"},
        {{"help"}, 0, "F1 and F2 are the left and right soft keys"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& w : c.words) shown += " [" + w + "]";
        const Result result = Run(c.words);
        EXPECT_EQ(result.exitCode, c.exitCode) << shown << ": " << result.err;
        const std::string& said = c.exitCode == 0 ? result.out : result.err;
        EXPECT_NE(said.find(c.said), std::string::npos) << shown << " said: " << said;
    }
}

TEST_F(CommandMessages, TheDeviceFolderIsCheckedBeforeAnything) {
    const std::string longRoot = (work_ / std::string(100, 'd')).string();
    const std::vector<Case> cases = {
        {{"--root", "", "ps"}, 2, "--root needs a folder, not an empty text"},
        {{"ps", "--root"}, 2, "--root needs a folder"},
        {{"--root", longRoot, "create"}, 2, "is too long a path for its socket"},
        {{"--root", longRoot, "run", "--headless"}, 2, "is too long a path for its socket"},
        {{"--root", (work_ / "nothing").string(), "stop"}, 2, "there is no device at"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& w : c.words) shown += " [" + w + "]";
        const Result result = RunWithoutRoot(c.words);
        EXPECT_EQ(result.exitCode, c.exitCode) << shown << ": " << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << shown << " said: " << result.err;
    }
    EXPECT_FALSE(fs::exists(longRoot));
    EXPECT_FALSE(fs::exists(work_ / "device" / "device.sock"));
}

// Every line of the help names its command once: a usage never repeats the command's words.
TEST_F(CommandMessages, TheHelpSaysEachCommandOnce) {
    const Result help = Run({"help"});
    ASSERT_EQ(help.exitCode, 0);
    std::istringstream lines(help.out);
    int commands = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.rfind("      ", 0) == 0) continue;
        ++commands;
        const std::string usage = line.substr(2, line.find("  ", 2) - 2);
        std::istringstream words(usage);
        std::string first, word;
        words >> first;
        while (words >> word) EXPECT_NE(word, first) << line;
    }
    EXPECT_GT(commands, 20);
    // Without a command, the same list goes to standard error with the exit code of a mistake.
    const Result bare = Run({});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err, help.out);
}

}  // namespace
