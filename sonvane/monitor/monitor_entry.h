// The monitor's start-up, message loop and shutdown.
#pragma once

#include <ce/types.h>

inline constexpr WCHAR MONITOR_MISSING_LIBRARY_TEXT[] =
    u"Cannot load ParlinkDll.dll . You need to reinstall Sonvane.";
inline constexpr WCHAR MONITOR_BOX_CAPTION[] = u"Sonvane";
// The missing-library box: the stop icon, topmost.
inline constexpr UINT MONITOR_BOX_FLAGS = 0x40010;

// Runs the monitor: single instance, hidden window, sounds, the telephony library and its line,
// the call handler, the three watchers, the first refresh, then the message loop until the
// window is destroyed. Returns the exit code (always 0).
int RunMonitor(HINSTANCE instance);
