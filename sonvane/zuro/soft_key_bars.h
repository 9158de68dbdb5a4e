// The soft-key bars at the bottom of the grid window, made from the host's menus: "Today" and
// "Exit" at the top level, "Back" and "Next" inside a group when a later page exists, "Back"
// alone on the last page. Exactly one bar is shown at a time.
#pragma once

#include <ce/types.h>

// Makes a bar from the host module's menu; null when it cannot be made.
HWND CreateSoftKeyBar(int menuId);
// Destroys the two bars of a group page, where they exist.
void DestroyGroupBars();
// Destroys every bar and shows the top-level bar.
void ShowTopLevelBar();
// Destroys the group bars and shows the one that fits the page: "Back"/"Next" while a later
// page exists, else "Back" alone.
void ShowGroupPageBar();
