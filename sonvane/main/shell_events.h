// The callback `main` registers with the grid library: executed items, group opening, focus
// changes and the monitor's refresh notice.
#pragma once

#include "zuro_host.h"

#include <ce/types.h>

// Handles one event of the grid library; 1 lets the library go on, 0 refuses (group opening).
// Payloads are checked against their size, and events naming a group or item outside the
// document are ignored.
int OnShellEvent(int code, void* data, int size);

// Whether the group may open (the group check of CE_OPENGROUP): menu groups open; device
// groups open when AutoBluetooth is on or the device is in range, else the out-of-range box;
// the no-device group offers to switch Bluetooth on and open its settings, and never opens.
bool CheckGroupOpen(int group);

// Reloads "shell.dat" into the document buffer, hands it to the grid library again and
// redraws it in place; hides the wait cursor.
void ReloadMenu();

// The wParam of the grid library's refresh message: 1 starts at the top level, 0 keeps the
// open group and the selection.
inline constexpr WPARAM SHELL_REFRESH_TOP = 1;
inline constexpr WPARAM SHELL_REFRESH_IN_PLACE = 0;
