// The exports that need no line: the log and its switch, the version text, the platform's major
// version and ending a process by its program name.
#include "parlink_fixture.h"

#include <ce/process.h>
#include <ce/threads.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace parlinktest {
namespace {

using Utilities = ParlinkTest;

// Checks exports called before the line is started, straight after the fixture has loaded the
// library. NetworkDeinit doubles as a cheap way to produce one known log line, which shows whether
// logging is on and how a line is stamped. The process tests run real programs in the device and
// watch them through their handles, so that an ending is seen apart from what KillProcess returns.
TEST_F(Utilities, DebugModeKeepsOnlyTheLowByteAndReturnsItsArgument) {
    ClearLog();
    EXPECT_EQ(lib.DebugMode(0x100), 0x100u);  // low byte 0: off
    lib.NetworkDeinit();
    EXPECT_EQ(LogText(), "");
    EXPECT_FALSE(std::filesystem::exists(device_.HostPath("parlinkdll.txt")));

    EXPECT_EQ(lib.DebugMode(0x101), 0x101u);
    lib.NetworkDeinit();
    EXPECT_EQ(LogLines(), std::vector<std::string>{"TAPI: ++NetworkDeinit"});
}

TEST_F(Utilities, LogLinesCarryTheTimeWithBlanksForLeadingZeros) {
    ClearLog();
    const struct {
        WORD hour, minute, second;
        const char* stamp;
    } cases[] = {{9, 5, 3, "[ 9: 5: 3] "}, {23, 59, 10, "[23:59:10] "}, {0, 0, 0, "[ 0: 0: 0] "}};
    std::string expected;
    for (const auto& c : cases) {
        SetLocalTime(c.hour, c.minute, c.second);
        lib.NetworkDeinit();
        // LogText keeps the stamps that LogLines cuts off. The log is not cleared between rounds,
        // so the expected text grows with it; 9:05:03 adds a line stamped "[ 9: 5: 3] ".
        expected += std::string(c.stamp) + "TAPI: ++NetworkDeinit\n";
    }
    EXPECT_EQ(LogText(), expected);
}

TEST_F(Utilities, ALongMessageIsCutTo10239Characters) {
    ClearLog();
    const std::u16string number(12000, u'7');
    lib.NetworkDialNumber(number.c_str());  // before start-up: refused, but logged
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 1u);
    // The text up to and including the bracket takes 27 characters, so 10212 of the 12000 sevens
    // remain and the rest is cut. The time stamp is not counted, as LogLines has removed it.
    EXPECT_EQ(lines[0].size(), 10239u);
    EXPECT_EQ(lines[0].substr(0, 29), "TAPI: ++NetworkDialNumber [77");
}

TEST_F(Utilities, GetLibVersionCopiesAtMostSizeUnits) {
    WCHAR buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(lib.GetLibVersion(buffer, 80), buffer);
    const std::u16string text(buffer);
    EXPECT_EQ(text.rfind(u"Parlink v1.0 ", 0), 0u) << ce::ToUtf8(text);
    EXPECT_TRUE(std::all_of(buffer + text.size(), buffer + 80, [](WCHAR c) { return c == 0; }));

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    lib.GetLibVersion(buffer, 5);
    // The length is given because the five copied units have no zero after them; the sixth still
    // holds the filler, so the copy stopped at the size.
    EXPECT_EQ(std::u16string(buffer, 6), u"Parli#");  // no terminating zero

    EXPECT_EQ(lib.GetLibVersion(nullptr, 10), nullptr);
}

TEST_F(Utilities, GetOSMajorVersionIsTheDevicesMajorVersion) {
    EXPECT_EQ(lib.GetOSMajorVersion(), 4u);
}

class KillProcessTest : public ParlinkTest {
  protected:
    // A device program that stays until it is ended.
    HANDLE StartWaiter(const std::string& name) {
        const std::string path = device_.HostPath("Windows/" + name);
        // The exec makes sleep take over the shell's process, so the handle stands for the
        // sleeping program itself. The temporary stream closes at the end of this statement,
        // before the file is run.
        std::ofstream(path) << "#!/bin/sh\nexec sleep 30\n";
        chmod(path.c_str(), 0755);
        PROCESS_INFORMATION info{};
        const std::u16string device = u"\\Windows\\" + ce::FromUtf8(name);
        EXPECT_TRUE(CreateProcessW(device.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, nullptr, &info));
        return info.hProcess;
    }
    static bool Running(HANDLE process) {
        DWORD code = 0;
        // A failed query also counts as not running.
        return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    }
    // Waits (a few seconds at most) until the device reports the process ended.
    static bool AwaitEnd(HANDLE process) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Running(process)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(KillProcessTest, EndsTheProgramWhoseNameMatchesWithoutRegardToCase) {
    HANDLE waiter = StartWaiter("Waiter.exe");
    HANDLE other = StartWaiter("Other.exe");
    ASSERT_TRUE(Running(waiter));
    EXPECT_EQ(lib.KillProcess(u"WAITER.EXE"), 0);
    EXPECT_TRUE(AwaitEnd(waiter));
    EXPECT_TRUE(Running(other));
    // This relies on the AwaitEnd above: until the program has ended, a second search could still
    // find it.
    EXPECT_EQ(lib.KillProcess(u"Waiter.exe"), -1);  // gone now
    EXPECT_EQ(lib.KillProcess(u"Other"), -1);       // the whole file name must match
    EXPECT_EQ(lib.KillProcess(u""), -1);
    EXPECT_EQ(lib.KillProcess(nullptr), -1);
    EXPECT_EQ(lib.KillProcess(u"other.exe"), 0);
    EXPECT_TRUE(AwaitEnd(other));
    CloseHandle(waiter);
    CloseHandle(other);
}

}  // namespace
}  // namespace parlinktest
