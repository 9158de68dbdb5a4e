// BthGetMode and BthSetMode on a device: the mode kept by the server across connections, the
// hardware event pulsed on a change, unknown modes refused by the client and by the server, the
// failure injected from the automation side, and the calls on a device without a server.
#include "automation/automation_client.h"
#include "server/device_server.h"
#include "tests/support/in_process_device.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/threads.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

constexpr const WCHAR* kHardware = u"system/events/bluetooth/HardwareChange";

DWORD Mode() {
    DWORD mode = 0xDEAD;
    EXPECT_EQ(BthGetMode(&mode), ERROR_SUCCESS);
    return mode;
}

class RadioOnDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }

    size_t Waiters() {
        size_t count = 0;
        EXPECT_TRUE(automation_.EventWaiters(kHardware, count));
        return count;
    }
    void AwaitWaiters(size_t count) {
        while (Waiters() < count) std::this_thread::yield();
    }
    void Fault(uint32_t error, uint32_t count) {
        EXPECT_EQ(error == 0 ? automation_.ClearFaults("bt")
                             : automation_.SetFault("bt", "radio", error, count),
                  0u);
    }
    proto::Result ServerSet(uint32_t mode) {
        proto::Result result{};
        EXPECT_TRUE(automation_.SetRadioMode(mode, result));
        return result;
    }

    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
};

TEST_F(RadioOnDevice, ModeIsTheDevicesAndOutlivesTheConnectionThatSetIt) {
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_CONNECTABLE));  // the qvga profile's radio is on
    // Each thread has a connection of its own, closed when the thread ends.
    std::thread([] { EXPECT_EQ(BthSetMode(BTH_DISCOVERABLE), ERROR_SUCCESS); }).join();
    std::thread([] { EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_DISCOVERABLE)); }).join();
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_DISCOVERABLE));
    proto::Result seen{};
    ASSERT_TRUE(automation_.RadioMode(seen));
    EXPECT_EQ(seen.value, BTH_DISCOVERABLE);
    // The caller's own connection closing changes nothing either.
    ce::ResetWindowClient();
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_DISCOVERABLE));
}

TEST_F(RadioOnDevice, ChangeWakesEveryWaiterAndLeavesTheEventNonSignalled) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kHardware);
    ASSERT_NE(event, nullptr);
    constexpr int kWatchers = 2;
    std::atomic<int> woken{0};
    std::vector<std::thread> watchers;
    for (int i = 0; i < kWatchers; ++i) {
        watchers.emplace_back([&] {
            HANDLE mine = OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware);
            if (WaitForSingleObject(mine, INFINITE) == WAIT_OBJECT_0) ++woken;
            CloseHandle(mine);
        });
    }
    AwaitWaiters(kWatchers);
    // Setting the mode the radio has pulses nothing: both still wait once it has answered.
    EXPECT_EQ(BthSetMode(BTH_CONNECTABLE), ERROR_SUCCESS);
    EXPECT_EQ(Waiters(), static_cast<size_t>(kWatchers));
    EXPECT_EQ(woken.load(), 0);

    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    for (auto& t : watchers) t.join();
    EXPECT_EQ(woken.load(), kWatchers);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_POWER_OFF));
    CloseHandle(event);
}

TEST_F(RadioOnDevice, ChangeWithNobodyHoldingTheEventIsStillMade) {
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_POWER_OFF));
    // The pulse was not kept for later: an event made now is not signalled.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kHardware);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(event);
}

TEST_F(RadioOnDevice, UnknownModesAreRefusedOnBothSides) {
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    for (DWORD mode : {3u, 17u, 0xFFFFFFFFu}) {
        EXPECT_EQ(BthSetMode(mode), ERROR_INVALID_PARAMETER) << mode;
        // The server checks for itself what a client sends, and keeps the caller connected.
        proto::Result answer = ServerSet(mode);
        EXPECT_EQ(answer.error, static_cast<uint32_t>(ERROR_INVALID_PARAMETER)) << mode;
        EXPECT_EQ(answer.value, 0);
    }
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_POWER_OFF));
    EXPECT_EQ(BthGetMode(nullptr), ERROR_INVALID_PARAMETER);
    // The server tells whether a switch changed the mode.
    EXPECT_EQ(ServerSet(BTH_CONNECTABLE).value, 1);
    EXPECT_EQ(ServerSet(BTH_CONNECTABLE).value, 0);
}

TEST_F(RadioOnDevice, InjectedFailureKeepsTheRadioAsItWas) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kHardware);
    ASSERT_NE(event, nullptr);
    std::atomic<int> woken{0};
    std::thread watcher([&] {
        HANDLE mine = OpenEventW(EVENT_ALL_ACCESS, FALSE, kHardware);
        if (WaitForSingleObject(mine, INFINITE) == WAIT_OBJECT_0) ++woken;
        CloseHandle(mine);
    });
    AwaitWaiters(1);

    Fault(ERROR_NOT_READY, 2);
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_NOT_READY);
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_NOT_READY);
    EXPECT_EQ(Mode(), static_cast<DWORD>(BTH_CONNECTABLE));  // reading still works
    EXPECT_EQ(Waiters(), 1u);                                // and nothing was pulsed

    Fault(ERROR_GEN_FAILURE, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_GEN_FAILURE) << i;
    Fault(0, 0);
    EXPECT_EQ(woken.load(), 0);

    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    watcher.join();
    EXPECT_EQ(woken.load(), 1);
    CloseHandle(event);
}

TEST_F(RadioOnDevice, ProgramsCannotBreakTheirOwnRadio) {
    // A connection announced as a device program, not as the automation side.
    handheld::AutomationClient intruder;
    std::string error;
    ASSERT_TRUE(intruder.ConnectAsProgram(device_.root(), u"\\Windows\\intruder.exe", error))
        << error;
    EXPECT_EQ(intruder.SetFault("bt", "radio", ERROR_NOT_READY, 0),
              static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
}

// ---- a device whose profile starts the radio off, served without the in-process helper ---------

TEST(RadioProfileOnDevice, ServerStartsTheRadioFromTheProfile) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "radio-device-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    std::ofstream(root / "device.ini")
        << "[screen]\nwidth=240\nheight=320\n[bluetooth]\nradio=off\n";
    {
        handheld::DeviceServer server(root.string(), 240, 320);
        std::string error;
        ASSERT_TRUE(server.Listen(error)) << error;
        std::thread running([&] { server.Run(); });
        handheld::AutomationClient client;
        ASSERT_TRUE(client.Connect(root.string(), error)) << error;
        proto::Result mode{};
        EXPECT_TRUE(client.RadioMode(mode));
        EXPECT_EQ(mode.error, 0u);
        EXPECT_EQ(mode.value, BTH_POWER_OFF);
        server.Stop();
        running.join();
    }
    fs::remove_all(root);
}

// ---- no server ----------------------------------------------------------------------------------

TEST(RadioWithoutServer, CallsReportTheStackAsNotActive) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "radio-none-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ce::SetDeviceRoot(pattern);
    ce::ResetWindowClient();
    SetLastError(ERROR_FILE_EXISTS);
    DWORD mode = 0xDEAD;
    EXPECT_EQ(BthGetMode(&mode), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(mode, 0xDEADu);  // untouched
    EXPECT_EQ(BthSetMode(BTH_CONNECTABLE), ERROR_SERVICE_NOT_ACTIVE);
    // Refused before any server is asked for.
    EXPECT_EQ(BthSetMode(5), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    fs::remove_all(pattern);
}

}  // namespace
