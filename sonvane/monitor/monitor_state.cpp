// The static storage of the monitor, its initialisation order and its two locks.
#include "monitor_state.h"

#include "registry_values.h"

#include <cstring>

constinit MonitorState g_Monitor;
constinit ShellDocument g_Shell = {};
constinit std::atomic<BYTE> A2DP_Status{0};
constinit std::atomic<BYTE> MONO_Status{0};
constinit InstallFolder g_InstallFolder = {};
constinit CStrings g_Strings;
constinit MonitorMessages g_Messages = {};

namespace {

// Both locks exist from static initialisation on and are never deleted: the watcher threads
// are not stopped at shutdown and may still be inside a refresh when the process ends.
struct Locks {
    CRITICAL_SECTION refresh;
    CRITICAL_SECTION settings;
    Locks() {
        InitializeCriticalSection(&refresh);
        InitializeCriticalSection(&settings);
    }
};
Locks& TheLocks() {
    static Locks* locks = new Locks;
    return *locks;
}

SettingsRecord g_Settings = {};  // settings lock only

}  // namespace

void InitMonitorStatics() {
    InitInstallFolder(&g_InstallFolder);
    g_Strings.Load(MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", u""));
    RegisterMonitorMessages(&g_Messages);
}

void ResetMonitorState() {
    g_Monitor.instance = nullptr;
    g_Monitor.window = nullptr;
    g_Monitor.debugSwitch = 0;
    g_Monitor.quit = 0;
    g_Monitor.todayWindow = nullptr;
    g_Monitor.lastRefreshTime = 0;
    A2DP_Status = 0;
    MONO_Status = 0;
    {
        RefreshLockGuard guard;
        std::memset(&g_Shell, 0, sizeof(g_Shell));
    }
    PublishSettings(SettingsRecord{});
}

void EnterRefreshLock() {
    EnterCriticalSection(&TheLocks().refresh);
}

void LeaveRefreshLock() {
    LeaveCriticalSection(&TheLocks().refresh);
}

SettingsRecord CurrentSettings() {
    EnterCriticalSection(&TheLocks().settings);
    SettingsRecord copy = g_Settings;
    LeaveCriticalSection(&TheLocks().settings);
    return copy;
}

void PublishSettings(const SettingsRecord& record) {
    EnterCriticalSection(&TheLocks().settings);
    g_Settings = record;
    LeaveCriticalSection(&TheLocks().settings);
}
