// The stack's change events reach a thread waiting in another device process: a change made
// from the command line (pairing, a headset connecting, the radio) or by a program (the SCO
// link, A2DP streaming) wakes the waiter on exactly the event of that change.
#include "tests/support/handheld_runner.h"
#include "tests/support/in_process_device.h"

#include <ce/bluetooth.h>
#include <ce/threads.h>
#include <ce/wave.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "automation/automation_client.h"

namespace {

namespace fs = std::filesystem;

const char16_t* const kEvents[] = {BTH_EVENT_HARDWARE_CHANGE, BTH_EVENT_PAIRING_CHANGE,
                                   BTH_EVENT_CONNECTIONS_CHANGE};
const char* const kHeadset = "00A0C61E2F3B";

// A device process waiting on the three events; its exit code is the index of the one that woke
// it (as WaitForMultipleObjects numbers them), 9 when none did within ten seconds.
pid_t StartWatcher() {
    pid_t pid = fork();
    if (pid == 0) {
        ce::ResetWindowClient();
        HANDLE events[3];
        for (int i = 0; i < 3; ++i) events[i] = OpenEventW(EVENT_ALL_ACCESS, FALSE, kEvents[i]);
        DWORD woke = WaitForMultipleObjects(3, events, FALSE, 10000);
        _exit(woke < 3 ? static_cast<int>(woke) : 9);
    }
    return pid;
}

int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class StackEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        scratch_ = fs::path(device_.root()) / "scratch";
        fs::create_directories(scratch_);
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
        // The events exist while a process holds them.
        for (int i = 0; i < 3; ++i) held_[i] = CreateEventW(nullptr, TRUE, FALSE, kEvents[i]);
    }
    void TearDown() override {
        for (HANDLE h : held_) CloseHandle(h);
    }
    size_t Waiters(const char16_t* name) {
        size_t count = 0;
        EXPECT_TRUE(automation_.EventWaiters(name, count));
        return count;
    }
    // Which event a change wakes the watcher of another process with.
    int EventOf(const std::function<void()>& change) {
        pid_t watcher = StartWatcher();
        while (Waiters(BTH_EVENT_CONNECTIONS_CHANGE) == 0) std::this_thread::yield();
        change();
        return ExitCode(watcher);
    }
    void Command(const std::vector<std::string>& words) {
        auto r = handheldtest::RunHandheld(device_.root(), scratch_, words);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
    fs::path scratch_;
    HANDLE held_[3] = {};
};

TEST_F(StackEvents, TheStacksEventsExistWithoutAnyProgramHoldingThem) {
    for (HANDLE& h : held_) {
        CloseHandle(h);
        h = nullptr;
    }
    for (const char16_t* name : kEvents) {
        HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, name);
        EXPECT_NE(event, nullptr) << ce::ToUtf8(name);
        // Opened and closed again, as the monitor's watchers do: still there for the next open.
        CloseHandle(event);
        event = OpenEventW(EVENT_ALL_ACCESS, FALSE, name);
        EXPECT_NE(event, nullptr) << ce::ToUtf8(name);
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(event);
    }
}

TEST_F(StackEvents, EachChangeWakesAWaiterOfAnotherProcessOnItsEvent) {
    Command({"bt", "add", kHeadset, "Stereo Headset", "--services", "hf,a2dp"});
    constexpr int kHardware = 0, kPairing = 1, kConnections = 2;
    EXPECT_EQ(EventOf([&] { Command({"bt", "pair", kHeadset}); }), kPairing);
    EXPECT_EQ(EventOf([&] { Command({"bt", "connect", kHeadset}); }), kConnections);
    EXPECT_EQ(EventOf([] {
                  ASSERT_EQ(
                      waveOutMessage(reinterpret_cast<HWAVEOUT>(1), WODM_BT_A2DP_STREAM, 1, 0),
                      static_cast<MMRESULT>(MMSYSERR_NOERROR));
              }),
              kConnections);
    EXPECT_EQ(EventOf([&] { Command({"bt", "disable-service", kHeadset, "hf"}); }), kPairing);
    EXPECT_EQ(EventOf([&] { Command({"bt", "radio", "off"}); }), kHardware);
}

}  // namespace
