// The monitor's life: the start-up order, the message loop of its hidden window and the
// shutdown.
#pragma once

#include <ce/types.h>

// The texts of the box shown when the telephony library cannot be bound (also its log line).
inline constexpr WCHAR TELEPHONY_MISSING_TEXT[] =
    u"Cannot load ParlinkDll.dll . You need to reinstall Sonvane.";
inline constexpr WCHAR TELEPHONY_MISSING_CAPTION[] = u"Sonvane";

// Runs the monitor on the calling thread until its window is destroyed; the program's exit
// code. Another monitor running, a window that cannot be made, or a telephony library that
// cannot be bound end it at once with 0. The statics of InitMonitorStatics must be set.
int RunMonitor(HINSTANCE instance);
