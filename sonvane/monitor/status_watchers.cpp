// The watcher threads and their common cycle: open the event by name, wait for it without a
// time-out, close it; act when it was signalled; log the waiting line; pause; again while the
// monitor runs. An event that does not exist (no stack) skips the wait, so the watcher only
// logs its waiting line once per pause.
#include "status_watchers.h"

#include "debug_log.h"
#include "link_control.h"
#include "menu_builder.h"
#include "monitor_sleep.h"
#include "monitor_state.h"

#include <ce/bluetooth.h>
#include <ce/threads.h>

namespace {

bool WaitForEvent(const WCHAR* name) {
    HANDLE event = OpenEventW(EVENT_ALL_ACCESS, FALSE, name);
    if (event == nullptr) return false;
    const bool signalled = WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0;
    CloseHandle(event);
    return signalled;
}

template <typename Action, typename TopOfCycle>
void WatchCycles(const WCHAR* event, const WCHAR* waitingLine, TopOfCycle atTop, Action onEvent) {
    do {
        atTop();
        if (WaitForEvent(event)) onEvent();
        DebugLog(u"%s", waitingLine);
        MonitorSleep(WATCHER_PAUSE_MS);
    } while (g_Monitor.quit.load() == 0);
}

// The stack counts as up when the radio mode can be read and is not off.
int ReadStackState() {
    DWORD mode = 0;
    const int up = BthGetMode(&mode) == ERROR_SUCCESS && mode != 0 ? 1 : 0;
    if (up) {
        DebugLog(u"--- EVENT OnBTStackUp ---------------");
    } else {
        DebugLog(u"--- EVENT OnBTStackDown ---------------");
    }
    return up;
}

void OnConnectionsChanged() {
    DebugLog(u"--- EVENT OnBTConChanged ---------------");
    CheckSCOStatus();
    RefreshContent();
}

void StartThread(LPTHREAD_START_ROUTINE function) {
    HANDLE thread = CreateThread(nullptr, 0, function, nullptr, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

}  // namespace

DWORD WINAPI HWStatusThread(LPVOID) {
    DebugLog(u"HWStatusThread call.");
    // Kept for the log only: the menu takes each device's range from its own probes.
    int stackUp = ReadStackState();
    WatchCycles(
        BTH_EVENT_HARDWARE_CHANGE, u"HWStatusThread: Waiting for the next hardware change event.",
        [&] { DebugLog(u"HWStatusThread: Bluetooth Status = %d", stackUp); },
        [&] { stackUp = ReadStackState(); });
    DebugLog(u"HWStatusThread Closing");
    return 0;
}

DWORD WINAPI ConStatusThread(LPVOID) {
    DebugLog(u"ConStatusThread call.");
    OnConnectionsChanged();
    WatchCycles(
        BTH_EVENT_CONNECTIONS_CHANGE, u"ConStatusThread: Waiting for the next conn change event.",
        [] {}, OnConnectionsChanged);
    DebugLog(u"ConStatusThread Closing");
    return 0;
}

DWORD WINAPI PairingStatusThread(LPVOID) {
    DebugLog(u"PairingStatusThread call.");
    WatchCycles(
        BTH_EVENT_PAIRING_CHANGE,
        u"PairingStatusThread: Waiting for the next pairing change event.", [] {},
        [] {
            DebugLog(u"--- EVENT OnPairingChanged ---------------");
            RefreshContent();
        });
    DebugLog(u"PairingStatusThread Closing");
    return 0;
}

void StartStatusWatchers() {
    StartThread(HWStatusThread);
    StartThread(ConStatusThread);
    StartThread(PairingStatusThread);
}
