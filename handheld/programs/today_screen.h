// The Today screen, the home screen of the handheld: the full-screen desktop window below the
// taskbar (class "DesktopExplorerWindow", the window GetDesktopWindow names) with the soft-key
// bar of the Today keys, a date row at the top and the library items (today_items.h) below it,
// one above the other, each as high as it answered in its refresh query.
//
// The screen asks every item WM_TODAYCUSTOM_QUERYREFRESHCACHE when it has loaded them and then
// every 2 seconds (a window timer, which follows GetTickCount), and lays them out again when one
// answers TRUE. The up and down keys move the selection between the rows (an item first gets
// WM_TODAYCUSTOM_USERNAVIGATION and keeps the key when it answers TRUE; an item that answers
// WM_TODAYCUSTOM_RECEIVEDSELECTION with FALSE is passed over), Enter sends
// WM_TODAYCUSTOM_ACTION to the selected item, and an item that posts TODAYM_TOOKSELECTION after
// a tap becomes the selected row (it is told with WM_TODAYCUSTOM_RECEIVEDSELECTION, wParam 0).
// WM_SETTINGCHANGE (WM_WININICHANGE) with 0xF2 loads the items again; the reload waits until the
// message loop is back at its top, so that no item's code is on the stack when its library goes.
#pragma once

#include "today_items.h"

#include <ce/types.h>
#include <ce/window.h>

namespace handheld::programs {

inline constexpr UINT kTodayRefreshMs = 2000;
inline constexpr const char16_t* kTodayWindowTitle = u"Desktop";

// Makes the desktop window with its bar and loads the items; null when the window cannot be
// made. One screen per process.
HWND CreateTodayScreen(HINSTANCE instance);

// One turn of the screen's message loop: keys meant for an item's window go to the screen
// (which hands navigation to the selected item), the window of a stylus press is noted (an item
// that then takes the selection is the one tapped), and a pending reload runs afterwards.
void DispatchTodayMessage(const MSG& msg);

// The program: the screen and its message loop until WM_QUIT; the exit code.
int RunTodayScreen(HINSTANCE instance);

// Destroys the window and its bar and unloads the items.
void CloseTodayScreen();

// What the screen shows: the items in order, and the selected row (-1: none, 0: the date row,
// i + 1: item i).
const TodayItems& TodayScreenItems();
int TodayScreenSelection();

}  // namespace handheld::programs
