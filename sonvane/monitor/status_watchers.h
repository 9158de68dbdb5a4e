// The three watcher threads: each waits for one of the Bluetooth stack's named change events.
// The connection and pairing watchers rebuild the menu on every change, so that the devices'
// range and the device list follow the stack; the hardware watcher logs the radio's state.
#pragma once

#include <ce/types.h>

// After each event a watcher waits this long, so it refreshes about once a second at most.
inline constexpr DWORD WATCHER_PAUSE_MS = 1000;

// The thread functions. Each runs until the monitor's quit flag is set (it notices the flag
// after its next event) and returns 0.
DWORD WINAPI HWStatusThread(LPVOID);
DWORD WINAPI ConStatusThread(LPVOID);
DWORD WINAPI PairingStatusThread(LPVOID);

// Starts the hardware, connection and pairing watchers, in this order; their handles are not
// kept, and they are neither stopped nor waited for: they end with the process.
void StartStatusWatchers();
