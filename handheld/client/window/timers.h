// Timers of the calling thread (SetTimer/KillTimer). WM_TIMER is made up when a message is
// retrieved and a timer is due, never queued; time comes from GetTickCount's source.
#pragma once

#include <ce/window.h>

#include <cstdint>

namespace ce::window {

// The first due timer matching the filter; with remove, it starts a new period.
bool TakeDueTimer(MSG& msg, HWND filter, bool remove);
// Milliseconds until the next timer of this thread is due; -1 when there is none.
int MillisecondsToNextTimer();
void KillTimersOf(uint32_t hwnd);
// Forgets every timer of the calling thread.
void ClearTimers();

}  // namespace ce::window
