// Building the menu document: RefreshContent reloads the settings, rebuilds g_Shell from the
// three fixed groups and one group per paired audio device, writes "shell.dat" and tells `main`
// and the Today item to reload it.
#pragma once

#include "shell_document.h"

#include <ce/types.h>

// The fixed groups, and the most device groups and items the document has room for.
inline constexpr int MENU_FIXED_GROUPS = 3;
inline constexpr int MENU_MAX_DEVICE_GROUPS = SHELL_MAX_GROUPS - MENU_FIXED_GROUPS;

// Rebuilds and saves the menu and notifies the clients. Runs under the refresh lock, so calls
// from the main thread and the watchers take turns.
void RefreshContent();

// Fills a zero-filled document: the fixed groups, then the paired audio devices (the device
// table is walked again and each device probed for range). Returns 1. Call it under the
// refresh lock: it rewrites the device table.
int CO_AddItems(ShellDocument* document);
