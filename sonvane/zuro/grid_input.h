// Input of the grid window: the stylus (press, drag, release and the horizontal swipe), the
// arrow and Enter keys, the soft-key commands, and the steps they lead to (opening a group,
// paging Back and Next). Every step asks the host first and reports after (codes 16 and 17).
#pragma once

#include <ce/types.h>

// Arrow keys closer together than this many ms, divided by (level + 1), are ignored.
inline constexpr DWORD KEY_RATE_LIMIT_MS = 50;

void OnPress(LPARAM lParam);
void OnDrag(LPARAM lParam);
void OnRelease(LPARAM lParam);
void OnKey(WORD key);
void OnCommand(WORD command);

// Moves the selection to `selection`; when it changed, restarts the pulse and repaints the old
// and the new cell.
void ChangeSelection(int selection);
