// The process-wide state of the monitor: the menu document g_Shell, the stereo and mono status
// flags, the settings record as the latest refresh loaded it, the window handles, the quit flag
// and the statics that are set before the entry point runs.
//
// Threads: the main thread (window procedure and loop), three watcher threads and the
// telephony event thread share this state. g_Shell and the device table belong to the refresh
// lock (RefreshLock below); the flags and handles are atomics, so a watcher or the event
// thread reads them whole without a lock; the settings record is published under a lock of
// its own and read as a copy, so a reader never sees half of a reload.
#pragma once

#include "install_folder.h"
#include "messages.h"
#include "settings_record.h"
#include "shell_document.h"
#include "string_table.h"

#include <ce/threads.h>
#include <ce/types.h>

#include <atomic>

struct MonitorState {
    HINSTANCE instance{};                    // kept for the window, the sounds and the library
    HWND window{};                           // the hidden window of class "Sonvane.monitorWND"
    DWORD debugSwitch{};                     // "EnableDebug", read at the start of the entry
    std::atomic<BYTE> quit{0};               // set when the window is destroyed; ends every loop
    std::atomic<HWND> todayWindow{nullptr};  // the Today item's window, as it last registered
    std::atomic<DWORD> lastRefreshTime{0};   // tick count at the start of the latest refresh
};

extern MonitorState g_Monitor;
// The menu document; rebuilt by every refresh, read by the set requests. Refresh lock only.
extern ShellDocument g_Shell;
// What the monitor last switched on (1) or off (0); written only by the set requests.
extern std::atomic<BYTE> A2DP_Status;
extern std::atomic<BYTE> MONO_Status;

extern InstallFolder g_InstallFolder;
extern CStrings g_Strings;
extern MonitorMessages g_Messages;

// The static initialisation of the program, in its fixed order: the program folder, the string
// table from the install folder, the registered message numbers. The program runs it before
// its entry point; tests run it once their device exists.
void InitMonitorStatics();

// Puts the monitor's state back to what it is at process start. Tests use it between cases.
void ResetMonitorState();

// ---- the refresh lock -------------------------------------------------------------------------
// Held for a whole refresh and while a request reads g_Shell. It is recursive: a refresh sends
// its notice to `main` synchronously, and while it waits the main thread may handle a request
// that reads g_Shell or refreshes again.
void EnterRefreshLock();
void LeaveRefreshLock();

class RefreshLockGuard {
  public:
    RefreshLockGuard() { EnterRefreshLock(); }
    ~RefreshLockGuard() { LeaveRefreshLock(); }
    RefreshLockGuard(const RefreshLockGuard&) = delete;
    RefreshLockGuard& operator=(const RefreshLockGuard&) = delete;
};

// ---- the settings record ----------------------------------------------------------------------
// A copy of the record as the latest refresh loaded it (all zero before the first refresh).
SettingsRecord CurrentSettings();
// Publishes a newly loaded record.
void PublishSettings(const SettingsRecord& record);
