// The watcher threads against the device's named events: what each logs and does for a
// signalled event, for an event that does not exist, and for the radio's state. Each run lets
// one cycle pass: the quit flag is set first, so the watcher ends after its first event.
#include "monitor_fixture.h"

#include "status_watchers.h"

#include <ce/bluetooth.h>
#include <ce/threads.h>

using namespace monitortest;

namespace {

class StatusWatchers : public MonitorTest {
  protected:
    void TearDown() override {
        for (HANDLE event : events_) CloseHandle(event);
        MonitorTest::TearDown();
    }

    // An event of the watched name that stays signalled until one waiter took it, so the
    // watcher finds it set whenever it comes to wait.
    // The device keeps the stack's events (manual-reset); set, one stays so for the one cycle.
    void SignalOnce(const WCHAR* name) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name);
        ASSERT_NE(event, nullptr);
        events_.push_back(event);
        ASSERT_TRUE(SetEvent(event));
    }

    // Runs one watcher for one cycle and returns its log.
    std::vector<std::string> RunOneCycle(LPTHREAD_START_ROUTINE watcher) {
        TakeLog();
        g_Monitor.quit = 1;
        HANDLE thread = CreateThread(nullptr, 0, watcher, nullptr, 0, nullptr);
        EXPECT_NE(thread, nullptr);
        // A safety net against a watcher that never ends, not a measure of its speed.
        EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        CloseHandle(thread);
        return TakeLog();
    }

    std::vector<HANDLE> events_;
};

// The lines a refresh writes with no paired device, from the settings to the notice.
std::vector<std::string> RefreshLines(const std::string& documentAddress) {
    return {"--- RefreshContent ----------------",
            "+Loading settings",
            "+Creating SHELL structure",
            documentAddress,
            "\tCO_AddItems: BTRRParse found 0 Audio BT Devices",
            "+Saving g_Shell structure",
            "+Informing client to refresh, if ready"};
}

std::string CoAddItemsLine(const std::vector<std::string>& log) {
    for (const std::string& line : log) {
        if (line.starts_with("\tCO_AddItems(0x")) return line;
    }
    return "";
}

TEST_F(StatusWatchers, ConnectionWatcherChecksAndRefreshesAtStartAndOnEachChange) {
    StandInGrid grid;
    SignalOnce(BTH_EVENT_CONNECTIONS_CHANGE);
    const std::vector<std::string> log = RunOneCycle(ConStatusThread);

    const std::vector<std::string> refresh = RefreshLines(CoAddItemsLine(log));
    std::vector<std::string> expected = {
        "ConStatusThread call.", "--- EVENT OnBTConChanged ---------------",
        "CheckSCOStatus: OnBTConChanged event.", "CheckSCOStatus no SCO connection found."};
    expected.insert(expected.end(), refresh.begin(), refresh.end());
    expected.push_back("--- EVENT OnBTConChanged ---------------");
    expected.push_back("CheckSCOStatus: OnBTConChanged event.");
    expected.push_back("CheckSCOStatus no SCO connection found.");
    expected.insert(expected.end(), refresh.begin(), refresh.end());
    expected.push_back("ConStatusThread: Waiting for the next conn change event.");
    expected.push_back("ConStatusThread Closing");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(grid.TakeNotices(), (std::vector<WPARAM>{1, 1}));
    EXPECT_EQ(TakeSleeps(), (std::vector<DWORD>{WATCHER_PAUSE_MS}));
}

TEST_F(StatusWatchers, PairingWatcherRefreshesOnEachChange) {
    StandInGrid grid;
    SignalOnce(BTH_EVENT_PAIRING_CHANGE);
    const std::vector<std::string> log = RunOneCycle(PairingStatusThread);

    const std::vector<std::string> refresh = RefreshLines(CoAddItemsLine(log));
    std::vector<std::string> expected = {"PairingStatusThread call.",
                                         "--- EVENT OnPairingChanged ---------------"};
    expected.insert(expected.end(), refresh.begin(), refresh.end());
    expected.push_back("PairingStatusThread: Waiting for the next pairing change event.");
    expected.push_back("PairingStatusThread Closing");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(grid.TakeNotices(), (std::vector<WPARAM>{1}));
}

TEST_F(StatusWatchers, HardwareWatcherLogsTheRadioState) {
    SignalOnce(BTH_EVENT_HARDWARE_CHANGE);
    const std::vector<std::string> up = {
        "HWStatusThread call.",
        "--- EVENT OnBTStackUp ---------------",
        "HWStatusThread: Bluetooth Status = 1",
        "--- EVENT OnBTStackUp ---------------",
        "HWStatusThread: Waiting for the next hardware change event.",
        "HWStatusThread Closing"};
    EXPECT_EQ(RunOneCycle(HWStatusThread), up);

    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    SignalOnce(BTH_EVENT_HARDWARE_CHANGE);
    const std::vector<std::string> down = {
        "HWStatusThread call.",
        "--- EVENT OnBTStackDown ---------------",
        "HWStatusThread: Bluetooth Status = 0",
        "--- EVENT OnBTStackDown ---------------",
        "HWStatusThread: Waiting for the next hardware change event.",
        "HWStatusThread Closing"};
    EXPECT_EQ(RunOneCycle(HWStatusThread), down);
}

}  // namespace
