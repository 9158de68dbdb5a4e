// The monitor's hidden window and its procedure: the stereo and mono set and get requests of
// `main` and the Today item, the settings request, the Today item's registration, and the
// window's own life (creation, activation, destruction ending the monitor).
#pragma once

#include <ce/types.h>

// The window's class and the refresh rule after a switch: a switch that succeeds refreshes the
// menu only when more than this many milliseconds passed since the last refresh.
inline constexpr DWORD FORCED_REFRESH_AFTER_MS = 1500;

LRESULT CALLBACK MonitorWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A set request: stereo (WM_A2DP_SET) or mono (WM_MONO_SET). wParam 1 switches on, any other
// value off; lParam names the service item (group in the low, item in the high 16 bits). The
// result is 1 when the switch succeeded.
LRESULT HandleSetRequest(bool stereo, WPARAM wParam, LPARAM lParam);
