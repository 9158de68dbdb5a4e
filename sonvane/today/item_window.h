// The Today item's window: InitializeCustomItem, which the Today screen calls by ordinal 240,
// and the window procedure with every message the item answers (the Today screen's queries
// and selection notices, the stylus, and the monitor's document notice).
#pragma once

#include <ce/today.h>
#include <ce/types.h>

// Creates the item window as a child of parent, registers it with the monitor and loads the
// settings and the menu document; NULL (and no window) when the item is not enabled.
HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent);

LRESULT CALLBACK TodayItemWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The number of buttons that take taps and focus for the level shown: at the top level the
// icon, `main` and one per device group (groupCount - 1, or - 2 when group 3 is the
// no-device placeholder), with a group open the icon, back and its items; from 2 to 10. The
// count follows the open group on a reload too (the group stays open, and all its services must
// still take taps), and never drops below the icon and `main`, which an empty document (the
// monitor has not run yet) would otherwise leave without taps.
int CountButtons();
