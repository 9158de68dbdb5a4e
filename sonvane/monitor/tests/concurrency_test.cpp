// Refreshes from the two refreshing watchers and the clients' requests at the same time: the
// refreshes take turns, a request never reads a half-built document, and "shell.dat" is always
// a whole document. Run under the thread sanitizer.
#include "monitor_fixture.h"

#include "client_requests.h"
#include "menu_builder.h"
#include "monitor_sleep.h"
#include "status_watchers.h"

#include <ce/bluetooth.h>
#include <ce/threads.h>
#include <ce/window.h>

using namespace monitortest;

namespace {

// After this many watcher pauses in all, the watchers are told to stop.
constexpr int kWatcherCycles = 16;
std::atomic<int> g_Pauses{0};

void CountPause(DWORD) {
    if (++g_Pauses >= kWatcherCycles) g_Monitor.quit = 1;
}

class Concurrency : public MonitorTest {
  protected:
    void SetUp() override {
        MonitorTest::SetUp();
        g_Pauses = 0;
        SetMonitorSleep(CountPause);
        PairDevice(u"00A0C61E2F3B", u"Stereo Headset", COD_HEADSET,
                   {{HANDSFREE_ID, u"Handsfree"}, {AUDIO_SINK_ID, u"Stereo"}});
        PairDevice(u"00A0C61E2F3C", u"Car Kit", COD_HEADSET, {{HANDSFREE_ID, u"Handsfree"}});
    }

    // An event that stays signalled, so the watcher finds it set at every wait. The device
    // keeps the stack's events (manual-reset), so it is set rather than created set.
    HANDLE AlwaysSignalled(const WCHAR* name) {
        HANDLE event = CreateEventW(nullptr, TRUE, TRUE, name);
        EXPECT_NE(event, nullptr);
        EXPECT_TRUE(SetEvent(event));
        return event;
    }
};

TEST_F(Concurrency, TwoWatchersAndRequestsRefreshAtOnce) {
    StandInGrid grid;
    HANDLE connections = AlwaysSignalled(BTH_EVENT_CONNECTIONS_CHANGE);
    HANDLE pairing = AlwaysSignalled(BTH_EVENT_PAIRING_CHANGE);
    HANDLE watchers[] = {CreateThread(nullptr, 0, ConStatusThread, nullptr, 0, nullptr),
                         CreateThread(nullptr, 0, PairingStatusThread, nullptr, 0, nullptr)};

    // Meanwhile the clients ask: settings reloads, switches for items of every group, and
    // indexes that lie outside the document.
    int requests = 0;
    while (g_Monitor.quit.load() == 0 && requests < 2000) {
        const LPARAM item = MakeServiceItemParam(requests % 12, requests % 21);
        EXPECT_EQ(MonitorWndProc(nullptr, g_Messages.settings, 0, 0), 1);
        HandleSetRequest(requests % 2 == 0, requests % 3, item);
        MonitorWndProc(nullptr, g_Messages.a2dpGet, 0, 0);
        ++requests;
    }
    g_Monitor.quit = 1;
    for (HANDLE thread : watchers) {
        EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    CloseHandle(connections);
    CloseHandle(pairing);

    EXPECT_GE(g_Pauses.load(), kWatcherCycles);
    EXPECT_FALSE(grid.TakeNotices().empty());
    RefreshLockGuard guard;
    EXPECT_EQ(g_Shell.groupCount, 5);
    EXPECT_TRUE(ShellFileBytes() == DocumentBytes(g_Shell));
}

}  // namespace
