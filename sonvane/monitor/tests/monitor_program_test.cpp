// The monitor as a program of the device: it starts once, loads its sounds, binds the telephony
// library, refreshes the menu, answers requests from other processes and ends when its window
// closes; without the library it shows its box and ends; a second monitor ends at once.
#include "monitor_fixture.h"

#include "debug_log.h"
#include "monitor_entry.h"
#include "registry_values.h"

#include "tests/support/wave_images.h"

#include <ce/controls.h>
#include <ce/registry.h>
#include <ce/window.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace monitortest;

namespace {

class MonitorProgram : public MonitorTest {
  protected:
    void SetUp() override {
        MonitorTest::SetUp();
        const DWORD on = 1;
        ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, DEBUG_LOG_SWITCH_VALUE,
                                  REG_DWORD, &on, sizeof(on)));
    }
    void TearDown() override {
        unsetenv("FAKE_PARLINK_INIT_RESULT");
        for (int pid : started_) {
            if (WaitForExit(pid) < 0) ADD_FAILURE() << "a monitor had to be killed";
        }
        MonitorTest::TearDown();
    }
    int Start() {
        const int pid = StartDeviceProgram(MONITOR_PROGRAM_FILE, MONITOR_PROGRAM);
        EXPECT_GT(pid, 0);
        return pid;
    }
    // The window of a class once it is there (about ten seconds at most).
    static HWND WaitForWindow(const WCHAR* windowClass, const WCHAR* title) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (HWND window = FindWindowW(windowClass, title)) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }
    // Whether `expected` appears in the log in this order (other lines may come between).
    static bool InOrder(const std::vector<std::string>& log,
                        const std::vector<std::string>& expected) {
        size_t next = 0;
        for (const std::string& line : log) {
            if (next < expected.size() && line == expected[next]) ++next;
        }
        return next == expected.size();
    }
    // A request sent while the monitor still starts is answered as soon as it waits on the
    // device: the log would show it among the start-up lines. Tests ask once the watchers run.
    void WaitForTheWatchers() const {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (ReadHostFile(DEBUG_LOG_FILE_MONITOR).find("HWStatusThread call.") !=
                std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static bool Contains(const std::vector<std::string>& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::vector<int> started_;
};

TEST_F(MonitorProgram, StartsAnswersOtherProcessesAndEndsWithItsWindow) {
    LayTelephonyLibrary(FAKE_PARLINK);
    const wavetest::Bytes sound = wavetest::PcmImage(1, 8000, 8, 64);
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\sounds\\acr.wav",
                  std::string(sound.begin(), sound.end()));
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\sounds\\spka.wav",
                  std::string(sound.begin(), sound.end()));

    const int pid = Start();
    HWND monitor = WaitForWindow(MONITOR_WND_CLASS, MONITOR_WND_TITLE);
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(IsWindowVisible(monitor));
    WaitForTheWatchers();
    EXPECT_EQ(SendMessageW(monitor, g_Messages.a2dpGet, 0, 0), 0);
    EXPECT_EQ(SendMessageW(monitor, g_Messages.settings, 0, 0), 1);
    EXPECT_EQ(ShellFileBytes().size(), SHELL_DOCUMENT_SIZE);

    ASSERT_TRUE(PostMessageW(monitor, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForExit(pid), 0);
    const std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().rfind("Monitor window created [0x", 0), 0u) << log.front();
    EXPECT_TRUE(InOrder(
        log, {"Loading resources.", "acr.wav 1", "asms.wav 0", "icc.wav 0", "icr.wav 0",
              "spka.wav 1", "HWStatusThread call.", "--- RefreshContent ----------------",
              "--- WM Client->Monitor WM_A2DP_GET(return 0)", "--- WM Client->Monitor WM_SETTINGs",
              "Phone component terminated.", "Monitor terminated."}));
    EXPECT_FALSE(Contains(log, "Error using the network, does this device have a phone module?"));
}

TEST_F(MonitorProgram, ASecondMonitorEndsAtOnceAndTheFirstRunsOn) {
    LayTelephonyLibrary(FAKE_PARLINK);
    const int first = Start();
    HWND monitor = WaitForWindow(MONITOR_WND_CLASS, MONITOR_WND_TITLE);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(WaitForExit(Start()), 0);
    EXPECT_EQ(FindWindowW(MONITOR_WND_CLASS, MONITOR_WND_TITLE), monitor);
    EXPECT_EQ(SendMessageW(monitor, g_Messages.monoGet, 0, 0), 0);
    PostMessageW(monitor, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(first), 0);
}

TEST_F(MonitorProgram, WithoutThePhoneLineItStillSwitches) {
    LayTelephonyLibrary(FAKE_PARLINK);
    setenv("FAKE_PARLINK_INIT_RESULT", "-1", 1);
    AddHeadset(0x00A0C61E2F3B, u"Stereo", {ce::kAudioSinkServiceId});
    const int pid = Start();
    HWND monitor = WaitForWindow(MONITOR_WND_CLASS, MONITOR_WND_TITLE);
    ASSERT_NE(monitor, nullptr);
    WaitForTheWatchers();
    EXPECT_EQ(SendMessageW(monitor, g_Messages.a2dpSet, 1, 3), 1);
    EXPECT_EQ(Stack().streamingTo, std::optional<uint64_t>(0x00A0C61E2F3B));
    PostMessageW(monitor, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(pid), 0);
    const std::vector<std::string> log = TakeLog();
    EXPECT_TRUE(InOrder(
        log, {"spka.wav 0", "Error using the network, does this device have a phone module?",
              "HWStatusThread call.", "A2DP_Status updated: 1", "Phone component terminated.",
              "Monitor terminated."}));
}

TEST_F(MonitorProgram, WithoutTheTelephonyLibraryItShowsItsBoxAndEnds) {
    const int pid = Start();
    HWND box = WaitForWindow(u"ce.MessageBox", nullptr);
    ASSERT_NE(box, nullptr);
    WCHAR caption[64] = {};
    GetWindowTextW(box, caption, 64);
    EXPECT_EQ(std::u16string(caption), TELEPHONY_MISSING_CAPTION);
    const UINT query = RegisterWindowMessageW(u"ce.MessageBox.Query");
    EXPECT_EQ(SendMessageW(box, query, 1, 0), static_cast<LRESULT>(MB_ICONSTOP | MB_TOPMOST));
    // The monitor's window exists while the box is up; the box has no owner.
    EXPECT_EQ(SendMessageW(box, query, 0, 0), 0);
    EXPECT_EQ(SendMessageW(box, RegisterWindowMessageW(u"ce.MessageBox.Answer"), IDOK, 0), 1);
    EXPECT_EQ(WaitForExit(pid), 0);
    const std::vector<std::string> log = TakeLog();
    EXPECT_TRUE(InOrder(
        log, {"spka.wav 0", "Cannot load ParlinkDll.dll . You need to reinstall Sonvane."}));
    EXPECT_FALSE(Contains(log, "HWStatusThread call."));
}

}  // namespace
