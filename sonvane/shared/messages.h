// The window classes, registered message names and fixed message numbers by which the
// monitor, `main` (with its grid window) and the Today item talk to each other. Each
// deliverable registers the names with RegisterWindowMessageW at start-up and keeps the
// numbers the platform gives it.
#pragma once

#include <ce/types.h>

// ---- window classes and titles ----------------------------------------------------------------
// The monitor's hidden window, found by class and the empty title before every request.
inline constexpr WCHAR MONITOR_WND_CLASS[] = u"Sonvane.monitorWND";
inline constexpr WCHAR MONITOR_WND_TITLE[] = u"";
// The grid window the grid library creates for `main`.
inline constexpr WCHAR MAIN_WND_CLASS[] = u"Sonvane.mainWND";
inline constexpr WCHAR MAIN_WND_TITLE[] = u"Sonvane";
// The Today item's window; it registers its handle with the monitor instead of being looked up.
inline constexpr WCHAR TPLUGIN_WND_CLASS[] = u"Sonvane.tpluginWND";

// ---- registered message names (the log names are the variables' names in each deliverable) ---
inline constexpr WCHAR MSG_A2DP_SET[] = u"Sonvane.A2DP.SET";  // WM_A2DP_SET: stereo on/off
inline constexpr WCHAR MSG_MONO_SET[] = u"Sonvane.MONO.SET";  // WM_MONO_SET: mono on/off
inline constexpr WCHAR MSG_A2DP_GET[] = u"Sonvane.A2DP.GET";  // WM_A2DP_GET: stereo status
inline constexpr WCHAR MSG_MONO_GET[] = u"Sonvane.MONO.GET";  // WM_MONO_GET: mono status
inline constexpr WCHAR MSG_SETTINGS[] = u"Sonvane.SETTINGS";  // WM_SETTINGs: reload settings
inline constexpr WCHAR MSG_PLUG_SET[] = u"Sonvane.PLUG.SET";  // WMM_PLUGINWND_SET: Today window

// The numbers the platform gave the registered names in this process. Every deliverable that
// takes part registers all six during its static initialisation, before any window exists.
struct MonitorMessages {
    UINT a2dpSet;   // "Sonvane.A2DP.SET"  (WM_A2DP_SET)
    UINT monoSet;   // "Sonvane.MONO.SET"  (WM_MONO_SET)
    UINT a2dpGet;   // "Sonvane.A2DP.GET"  (WM_A2DP_GET)
    UINT monoGet;   // "Sonvane.MONO.GET"  (WM_MONO_GET)
    UINT settings;  // "Sonvane.SETTINGS"  (WM_SETTINGs)
    UINT plugSet;   // "Sonvane.PLUG.SET"  (WMM_PLUGINWND_SET)
};
void RegisterMonitorMessages(MonitorMessages* messages);

// ---- fixed message numbers --------------------------------------------------------------------
// Monitor -> grid window and Today item: wParam 1 = "shell.dat" changed, reload it.
inline constexpr UINT CE_WNDEXTERNAL = 21225;
// `main` -> its own grid window: wParam 1 = show from the top level, 0 = redraw in place.
inline constexpr UINT WM_SHELL_REFRESH = 21224;
static_assert(CE_WNDEXTERNAL == 0x52E9 && WM_SHELL_REFRESH == 0x52E8);

// ---- parameters of the set requests -----------------------------------------------------------
// WM_A2DP_SET / WM_MONO_SET: wParam 1 switches on, any other value off.
constexpr bool RequestSwitchesOn(WPARAM wParam) {
    return wParam == 1;
}

// lParam carries the service item's group index in the low 16 bits and its item index in the
// high 16 bits, both 0-based.
constexpr LPARAM MakeServiceItemParam(int group, int item) {
    return static_cast<LPARAM>(static_cast<DWORD>(group & 0xFFFF) |
                               (static_cast<DWORD>(item & 0xFFFF) << 16));
}
constexpr int ServiceGroupOf(LPARAM lParam) {
    return static_cast<int>(lParam & 0xFFFF);
}
constexpr int ServiceItemOf(LPARAM lParam) {
    return static_cast<int>((lParam >> 16) & 0xFFFF);
}
